/*
 * Tests cDriveListUpkeep against a view that records every change and a listener that only counts
 * notifications. StartDriveSearch empties and disables the list and enters the searching state. A
 * search thread then enumerates and notifies the listener, and the test thread calls
 * upkeep.OnSearchDone itself to show the result, standing in for the dialog thread. cGate replaces
 * the enumerator so that a search can be held open while volume events arrive. The last test calls
 * DriveSearchThreadProc directly with missing parts and with a throwing enumerator.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "drives/DriveListUpkeep.h"
#include "drives/DriveSearch.h"
#include "tests/drives/FakeSystem.h"

namespace {

using namespace std::chrono_literals;

// The dialog's drive box and controls, written down as they change.
class cRecordingView : public IDriveListView {
public:
    // The view's state as last set; selected is -1 for no selection, and listEnabled starts true
    // so that a disable shows.
    std::vector<std::string> items;
    int selected = -1;
    bool listEnabled = true;
    std::string state = "none";

    // Emptying the list also drops the selection, as an emptied list box would.
    void ClearDriveItems() override {
        items.clear();
        selected = -1;
    }
    void AddDriveItem(const cStringObj& text) override { items.push_back(text); }
    void AddNoDriveItem() override { items.push_back("<please connect>"); }
    void SelectDriveItem(int index) override { selected = index; }
    void EnableDriveList(bool enable) override { listEnabled = enable; }
    void EnterSearchingState() override { state = "searching"; }
    void EnterIdleState() override { state = "idle"; }
};

// Stands in for the dialog's queued call: counts the notifications and lets the
// test thread (the "dialog thread") wait for the next one.
class cNotifier : public IDriveSearchListener {
public:
    void OnSearchDone() override {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    // Waits at most 10 s for the count to reach count and returns false on timeout, so an
    // ASSERT_TRUE fails instead of hanging.
    bool WaitFor(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_count >= count; });
    }
    int Count() {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// An enumeration that waits for the test's word, so that a search can be kept running.
class cGate {
public:
    void Open() {
        std::lock_guard lock(m_mutex);
        ++m_permits;
        m_changed.notify_all();
    }
    // Runs on the search thread: counts the entry and wakes WaitEntered, then blocks until Open
    // has granted a permit, and uses it up. Each Open lets exactly one Pass through, and found is
    // copied only after that, so changes made to found before Open are in the result.
    void Pass(cVector<CRemovableDrive>& list, const cVector<CRemovableDrive>& found) {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_permits > 0; });
        --m_permits;
        list = found;
    }
    int Entered() {
        std::lock_guard lock(m_mutex);
        return m_entered;
    }
    bool WaitEntered(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_entered >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_permits = 0;
    int m_entered = 0;
};

// E comes before G although G was mounted first, so the list is in root-path order. The vendor and
// product texts are joined by one blank, with their padding kept.
TEST(DriveListUpkeep, SearchFillsTheListAndSelectsTheFirstDrive) {
    cFakeSystem sys;
    sys.AddDisk({.name = "sdb", .sectors = 2000000, .partitions = {1999000}});
    sys.AddDisk(
        {.name = "sdc", .vendor = "", .model = "", .sectors = 2000000, .partitions = {1999000}});
    sys.Mount("sdc1", "/media/G");
    sys.Mount("sdb1", "/media/E");

    cRecordingView view;
    cNotifier notifier;
    cDriveListUpkeep upkeep(view, notifier);
    upkeep.StartDriveSearch();
    EXPECT_EQ(view.state, "searching");
    EXPECT_FALSE(view.listEnabled);
    // While a search runs, DriveAt gives nullptr even for index 0.
    EXPECT_EQ(upkeep.DriveAt(0), nullptr);  // the list belongs to the search now
    ASSERT_TRUE(notifier.WaitFor(1));
    // The notifier only counts, so the results reach the view only through this call.
    upkeep.OnSearchDone();

    EXPECT_EQ(view.items,
              (std::vector<std::string>{"/media/E/ (Generic  Flash Disk      ) (976 MB)",
                                        "/media/G/ ( ) (976 MB)"}));
    EXPECT_EQ(view.selected, 0);
    EXPECT_TRUE(view.listEnabled);
    EXPECT_EQ(view.state, "idle");
    ASSERT_EQ(upkeep.DriveCount(), 2u);
    EXPECT_EQ(upkeep.DriveAt(1)->rootPath, "/media/G/");
    // An index past the end gives nullptr, as index 0 did during the search.
    EXPECT_EQ(upkeep.DriveAt(2), nullptr);
}

// With no drive, the placeholder is the only item and is selected at index 0, but the list stays
// disabled.
TEST(DriveListUpkeep, NoDriveShowsThePlaceholderSelected) {
    cFakeSystem sys;
    cRecordingView view;
    cNotifier notifier;
    cDriveListUpkeep upkeep(view, notifier);
    upkeep.StartDriveSearch();
    ASSERT_TRUE(notifier.WaitFor(1));  // notified even when nothing was found
    upkeep.OnSearchDone();
    EXPECT_EQ(view.items, std::vector<std::string>{"<please connect>"});
    EXPECT_EQ(view.selected, 0);
    EXPECT_FALSE(view.listEnabled);
    EXPECT_EQ(view.state, "idle");
    EXPECT_EQ(upkeep.DriveCount(), 0u);
}

TEST(DriveListUpkeep, VolumeEventsDuringASearchStartNoSecondThreadButALaterSearch) {
    cRecordingView view;
    cNotifier notifier;
    cGate gate;
    // Fields in order: disk number, root path, vendor, product and size in bytes; 1024 bytes is
    // shown as "1 kB".
    cVector<CRemovableDrive> found = {{1, "/media/E/", "V", "P", 1024}};
    cDriveListUpkeep upkeep(view, notifier);
    upkeep.SetEnumerator([&](cVector<CRemovableDrive>& list) { gate.Pass(list, found); });

    upkeep.StartDriveSearch();
    ASSERT_TRUE(gate.WaitEntered(1));
    view.items = {"stale"};
    // Each event during a search only empties the list again: the state stays searching, and no
    // second enumeration enters the gate.
    upkeep.OnVolumesChanged();
    upkeep.OnVolumesChanged();
    EXPECT_TRUE(view.items.empty());  // emptied again, nothing else
    EXPECT_EQ(view.state, "searching");
    EXPECT_EQ(gate.Entered(), 1);

    // Pass copies found only after Open, so this second stick is in the first search's list as
    // well as the second's.
    found.push_back({2, "/media/G/", "V", "P", 2048});  // the stick that came meanwhile
    gate.Open();
    ASSERT_TRUE(notifier.WaitFor(1));
    upkeep.OnSearchDone();
    // The first search's list was shown, then the change it may have missed
    // started one more search.
    EXPECT_TRUE(upkeep.IsSearching());
    // The two events above lead to exactly one follow-up search, which enters the gate a second
    // time.
    ASSERT_TRUE(gate.WaitEntered(2));
    gate.Open();
    ASSERT_TRUE(notifier.WaitFor(2));
    upkeep.OnSearchDone();
    EXPECT_FALSE(upkeep.IsSearching());
    EXPECT_EQ(view.items,
              (std::vector<std::string>{"/media/E/ (V P) (1 kB)", "/media/G/ (V P) (2 kB)"}));
    EXPECT_EQ(view.state, "idle");
    // Two notifications in all: the first search and the single follow-up search.
    EXPECT_EQ(notifier.Count(), 2);
}

// DriveSearchThreadProc returns 1 for a null job and 2 for a job without a listener. A throwing
// enumerator still gives 0, leaves the list empty although one record had been pushed, and
// notifies the listener once.
TEST(DriveSearchThreadProc, NeedsAListAndSomeoneToTell) {
    cVector<CRemovableDrive> drives;
    cNotifier notifier;
    EXPECT_EQ(DriveSearchThreadProc(nullptr), 1);
    sDriveSearchJob noListener{&drives, nullptr, {}};
    EXPECT_EQ(DriveSearchThreadProc(&noListener), 2);
    sDriveSearchJob failing{&drives, &notifier, [](cVector<CRemovableDrive>& list) {
                                list.push_back({});
                                throw std::bad_alloc();
                            }};
    EXPECT_EQ(DriveSearchThreadProc(&failing), 0);
    EXPECT_TRUE(drives.empty());
    EXPECT_EQ(notifier.Count(), 1);
}

}  // namespace
