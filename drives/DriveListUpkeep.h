#pragma once
#include <cstddef>

#include "common/StringTypes.h"
#include "drives/DriveSearch.h"
#include "drives/RemovableDrive.h"

// The dialog's side of the drive list, as the dialog shows it. Every call comes on
// the dialog's thread.
class IDriveListView {
public:
    virtual ~IDriveListView() = default;
    virtual void ClearDriveItems() = 0;
    virtual void AddDriveItem(const cStringObj& text) = 0;
    // The one line shown when no drive was found ("Please connect a USB drive").
    virtual void AddNoDriveItem() = 0;
    virtual void SelectDriveItem(int index) = 0;
    virtual void EnableDriveList(bool enable) = 0;
    // Clears a pending stop request, disables the inputs and shows the busy picture
    // with the searching line.
    virtual void EnterSearchingState() = 0;
    // Enables the inputs and shows the selected drive's picture.
    virtual void EnterIdleState() = 0;
};

// Keeps the drive list current: one search at a time on its own thread, the list
// refilled and its first drive selected when the search ends. The dialog calls
// StartDriveSearch at start-up, OnVolumesChanged when the mount table changes and
// OnSearchDone when the search's notification reaches its thread.
class cDriveListUpkeep {
public:
    // notifier receives the search's end on the search thread and must pass it on to
    // the dialog's thread, which then calls OnSearchDone.
    cDriveListUpkeep(IDriveListView& view, IDriveSearchListener& notifier);
    cDriveListUpkeep(const cDriveListUpkeep&) = delete;
    cDriveListUpkeep& operator=(const cDriveListUpkeep&) = delete;
    ~cDriveListUpkeep();

    void StartDriveSearch();
    void OnVolumesChanged();
    void OnSearchDone();

    bool IsSearching() const { return m_searching; }
    // The drives of the last finished search; none while a search rewrites the list.
    size_t DriveCount() const;
    // The drive behind a line of the list; null while a search runs or out of range.
    const CRemovableDrive* DriveAt(int index) const;

    // Tests put in their own enumeration; by default the system's is used.
    void SetEnumerator(std::function<void(cVector<CRemovableDrive>&)> enumerate);

private:
    void FillDriveList();

    IDriveListView& m_view;
    cVector<CRemovableDrive> m_drives;
    sDriveSearchJob m_job;
    cDriveSearchThread m_searchThread;
    bool m_searching = false;
    bool m_changedWhileSearching = false;
};
