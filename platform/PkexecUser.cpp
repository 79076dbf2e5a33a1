/*
 * Reads the user id that pkexec left in PKEXEC_UID and looks up that user's primary group in the
 * user database.
 */
#include "platform/PkexecUser.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform {

bool PkexecUser(uint32_t& uid, uint32_t& gid) {
    const char* value = std::getenv("PKEXEC_UID");
    if (!value || !*value) return false;
    const std::string_view text(value);
    uint32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars stops at the first non-digit, so the end check refuses text such as "1000x"; a
    // sign or a value beyond 32 bits also fails.
    if (error != std::errc() || end != text.data() + text.size()) return false;

    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(static_cast<uid_t>(parsed), &entry, buffer.data(), buffer.size(), &found) !=
            0 ||
        !found)
        return false;
    uid = parsed;
    gid = static_cast<uint32_t>(found->pw_gid);
    return true;
}

}  // namespace platform
