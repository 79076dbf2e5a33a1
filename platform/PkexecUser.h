#pragma once
#include <cstdint>

namespace platform {

// The user for whom pkexec started this program, and that user's primary group. pkexec
// starts its program with a clean environment and sets PKEXEC_UID itself, so a user who
// runs a helper through it cannot name someone else. False when the program was not
// started through pkexec (no valid PKEXEC_UID) or the user database does not know the
// user; uid and gid are then untouched.
bool PkexecUser(uint32_t& uid, uint32_t& gid);

}  // namespace platform
