/*
 * Watches the mount table on a thread: Start opens the watch before the thread exists, Run tells
 * the listener of each change until Wait returns anything else, and Stop stops the watch, then
 * joins.
 */
#include "drives/MountWatcher.h"

#include <system_error>

#include "common/Win32Error.h"

bool cMountWatcher::Start(uint32_t& error) {
    if (m_thread.joinable()) {
        error = win32::kSuccess;
        return true;
    }
    if (!m_watch.Open(error)) return false;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        error = win32::kGeneric;
        return false;
    }
    return true;
}

void cMountWatcher::Stop() {
    if (!m_thread.joinable()) return;
    m_watch.Stop();
    m_thread.join();
}

void cMountWatcher::Run() {
    while (m_watch.Wait() == platform::enMountWait::kChanged) m_listener.OnVolumesChanged();
}
