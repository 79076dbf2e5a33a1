#pragma once
#include <string>
#include <string_view>

namespace iso9660 {

// The primary hierarchy's identifier of a name: at most eight bytes of the base,
// then the last dot with at most three bytes after it, a to z made upper case.
// Nothing else is changed, so two names may share one identifier.
std::string MakePrimaryName(std::string_view name);

// The primary hierarchy's order: the identifiers' parts before their first dot
// compared as unsigned bytes, then the parts after it. Negative, 0 or positive.
int ComparePrimaryNames(std::string_view a, std::string_view b);

}  // namespace iso9660
