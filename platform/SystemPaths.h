#pragma once
#include <string>

// Every place the program reads the system from, in one spot so that tests can
// point each at a folder they made. Each comes from a QUOVANE_* variable (a test
// setting) when it is set, not empty and test settings are honoured, else from the
// system's own location.
namespace platform {

std::string SysfsRoot();      // QUOVANE_SYSFS, else /sys
std::string MountInfoPath();  // QUOVANE_MOUNTINFO, else /proc/self/mountinfo
std::string SwapsPath();      // QUOVANE_SWAPS, else /proc/swaps
std::string DevDirectory();   // QUOVANE_DEV, else /dev
std::string TempDirectory();  // TMPDIR, else /tmp
// QUOVANE_PRODUCT_DIR, else the executable's folder; no trailing "/".
std::string ProductDirectory();

// The value of a QUOVANE_* variable that points the program at a made-up system or
// a stand-in tool; "" when it is not set or test settings are ignored.
std::string TestSetting(const char* name);

// From here on every test setting is ignored and the system's own paths and tools
// are used. The helper programs, which run with rights their caller may lack, call
// it first thing unless they were built for the tests; a caller's environment then
// cannot point them at another device or another program.
void IgnoreTestSettings();
// Whether the test settings are honoured (they are, until IgnoreTestSettings()).
bool TestSettingsHonoured();

// The program that runs a helper as root for a user: /usr/bin/pkexec, a fixed path so that
// nothing in the user's environment chooses it. Builds with QUOVANE_TEST_SEAMS take
// QUOVANE_PKEXEC instead when it is set, so that tests stand a recording program in.
std::string PkexecProgram();

}  // namespace platform
