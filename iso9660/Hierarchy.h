#pragma once
#include <string>
#include <string_view>

#include "iso9660/MakeJolietName.h"
#include "iso9660/MakePrimaryName.h"

namespace iso9660 {

// The two directory hierarchies a written image carries over one copy of the data.
enum class enHierarchy { kPrimary, kJoliet };

inline std::string MakeIdentifier(enHierarchy hierarchy, std::string_view name) {
    return hierarchy == enHierarchy::kPrimary ? MakePrimaryName(name) : MakeJolietName(name);
}

}  // namespace iso9660
