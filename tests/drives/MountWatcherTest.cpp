/*
 * Checks that cMountWatcher tells its listener about a real mount and unmount, and that Stop
 * returns while nothing changes. The listener counts calls under a mutex. It lets the test wait,
 * with a time limit, for the count to pass a snapshot taken before the change.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>

#include "drives/MountWatcher.h"

namespace {

using namespace std::chrono_literals;

class cCountingListener : public IVolumeChangeListener {
public:
    void OnVolumesChanged() override {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    int Count() {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    bool WaitBeyond(int count, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        // The predicate also counts calls made before the wait began, and it ignores spurious
        // wakeups.
        return m_changed.wait_for(lock, limit, [&] { return m_count > count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

TEST(MountWatcher, ReportsAMountAndAnUnmount) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    ::unsetenv("QUOVANE_MOUNTINFO");
    std::filesystem::path point = std::filesystem::temp_directory_path() /
                                  ("quovane-watch-" + std::to_string(std::random_device()()));
    std::filesystem::create_directory(point);

    cCountingListener listener;
    cMountWatcher watcher(listener);
    uint32_t error = 0;
    ASSERT_TRUE(watcher.Start(error)) << error;

    // The snapshot is taken before mounting, so only a report that arrives after it passes
    // WaitBeyond.
    int before = listener.Count();
    if (::mount("none", point.c_str(), "tmpfs", 0, "size=1M") != 0) {
        std::filesystem::remove(point);
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    EXPECT_TRUE(listener.WaitBeyond(before, 1000ms)) << "no word of the mount";

    before = listener.Count();
    ASSERT_EQ(::umount(point.c_str()), 0);
    EXPECT_TRUE(listener.WaitBeyond(before, 1000ms)) << "no word of the unmount";
    watcher.Stop();
    std::filesystem::remove(point);
}

TEST(MountWatcher, StopsWhileNothingChanges) {
    cCountingListener listener;
    cMountWatcher watcher(listener);
    uint32_t error = 0;
    ASSERT_TRUE(watcher.Start(error)) << error;
    watcher.Stop();  // returns: the wait ends on the stop signal
    SUCCEED();
}

}  // namespace
