/*
 * Adds uid= and gid= options naming the pkexec user to a mount option string, unless the string
 * names a uid already or no pkexec user is known.
 */
#include "app/helpers/JobOwner.h"

#include <cstdint>
#include <string_view>

#include "platform/PkexecUser.h"

namespace {

// Compares the whole key before any '=': "uid" matches "uid=1000" and a bare "uid", but not
// "uidx=1".
bool HasOption(std::string_view options, std::string_view key) {
    while (!options.empty()) {
        const size_t comma = options.find(',');
        const std::string_view option = options.substr(0, comma);
        if (option.substr(0, option.find('=')) == key) return true;
        if (comma == std::string_view::npos) break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

void Append(std::string& options, const std::string& option) {
    if (!options.empty()) options.push_back(',');
    options += option;
}

}  // namespace

std::string WithJobOwner(const std::string& options) {
    uint32_t uid = 0;
    uint32_t gid = 0;
    // A uid already present leaves the string as it is. A gid already given is kept and only the
    // uid is added, e.g. "fmask=022" becomes "fmask=022,uid=1000,gid=1000".
    if (HasOption(options, "uid") || !platform::PkexecUser(uid, gid)) return options;
    std::string owned = options;
    Append(owned, "uid=" + std::to_string(uid));
    if (!HasOption(options, "gid")) Append(owned, "gid=" + std::to_string(gid));
    return owned;
}
