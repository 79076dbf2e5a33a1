#pragma once
#include <string>

// Every place the program reads the system from, in one spot so that tests can
// point each at a folder they made. Each comes from an environment variable when
// it is set and not empty, else from the system's own location.
namespace platform {

std::string SysfsRoot();      // QUOVANE_SYSFS, else /sys
std::string MountInfoPath();  // QUOVANE_MOUNTINFO, else /proc/self/mountinfo
std::string DevDirectory();   // QUOVANE_DEV, else /dev
std::string TempDirectory();  // TMPDIR, else /tmp
std::string
ProductDirectory();  // QUOVANE_PRODUCT_DIR, else the executable's folder; no trailing "/"
// The program that runs a helper as root for a user: /usr/bin/pkexec, a fixed path so that
// nothing in the user's environment chooses it. Builds with QUOVANE_TEST_SEAMS take
// QUOVANE_PKEXEC instead when it is set, so that tests stand a recording program in.
std::string PkexecProgram();

}  // namespace platform
