#pragma once
#include <cstdint>
#include <thread>

#include "platform/MountWatcher.h"

// Told on the watcher's thread whenever a file system is mounted or unmounted. The
// dialog passes it on to its own thread, which then calls
// cDriveListUpkeep::OnVolumesChanged.
class IVolumeChangeListener {
public:
    virtual ~IVolumeChangeListener() = default;
    virtual void OnVolumesChanged() = 0;
};

// Watches the mount table on a thread of its own: volumes coming and going.
class cMountWatcher {
public:
    explicit cMountWatcher(IVolumeChangeListener& listener) : m_listener(listener) {}
    cMountWatcher(const cMountWatcher&) = delete;
    cMountWatcher& operator=(const cMountWatcher&) = delete;
    ~cMountWatcher() { Stop(); }

    // Starts watching; false (error holds a Win32-style number) when the mount table
    // cannot be watched.
    bool Start(uint32_t& error);
    // Ends the watch; no notification comes after it returns.
    void Stop();

private:
    void Run();

    IVolumeChangeListener& m_listener;
    platform::cMountTableWatch m_watch;
    std::thread m_thread;
};
