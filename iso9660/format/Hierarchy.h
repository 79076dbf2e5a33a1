#pragma once
#include <string>
#include <string_view>

#include "iso9660/format/MakeJolietName.h"
#include "iso9660/format/MakePrimaryName.h"

namespace iso9660 {

// The two directory hierarchies a written image carries over one copy of the data.
enum class enHierarchy { kPrimary, kJoliet };

// The identifier that a child's directory record and path table record carry. An
// empty identifier, or the one byte 0 or 1 (the records of a directory itself and of
// its parent), would mislead every reader, so such a name is written as "_".
inline std::string MakeIdentifier(enHierarchy hierarchy, std::string_view name) {
    std::string id =
        hierarchy == enHierarchy::kPrimary ? MakePrimaryName(name) : MakeJolietName(name);
    if (id.empty() || (id.size() == 1 && static_cast<unsigned char>(id[0]) <= 1)) id.assign(1, '_');
    return id;
}

}  // namespace iso9660
