#pragma once
#include <cstdint>
#include <string>

#include "platform/cFd.h"

namespace platform {

enum class enMountWait { kChanged, kStopped, kFailed };

// Waits for changes of the mount table. The kernel marks its mountinfo file with
// POLLPRI | POLLERR whenever a file system is mounted or unmounted; an eventfd ends
// a wait from another thread.
class cMountTableWatch {
public:
    // Opens the mount table (MountInfoPath()) and the stop signal.
    bool Open(uint32_t& error);
    // Blocks until the table changes, Stop() is called, or waiting fails.
    enMountWait Wait();
    // Ends the current and every later Wait(); safe from any thread.
    void Stop();

private:
    cFd m_table;
    cFd m_stop;
};

}  // namespace platform
