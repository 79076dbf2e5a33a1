#pragma once
// The first thing every helper does. Included only by the helpers' main files, which
// are built twice: for the product, and with QUOVANE_HELPER_TEST_BUILD for the tests.
#include "platform/ProcessSignals.h"
#include "platform/SystemPaths.h"

// A helper runs with rights its caller may lack (through pkexec or sudo), so the
// product's helpers never let the caller's environment point them at another sysfs,
// mount table, device folder or tool: the QUOVANE_* test settings exist only in the
// helpers built for the tests, which never leave the build tree. Deciding this when
// the program is built rather than by looking at how it was started leaves nothing
// for a caller to fake. The helper also leaves its caller's process group, so that
// Ctrl-C in the caller's terminal stops the caller's job and not the helper's work.
inline void StartHelper() {
#ifndef QUOVANE_HELPER_TEST_BUILD
    platform::IgnoreTestSettings();
#endif
    platform::LeaveCallersProcessGroup();
}
