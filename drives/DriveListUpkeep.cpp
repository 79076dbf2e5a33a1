#include "drives/DriveListUpkeep.h"

#include <utility>

#include "drives/DriveItemText.h"

cDriveListUpkeep::cDriveListUpkeep(IDriveListView& view, IDriveSearchListener& notifier)
    : m_view(view) {
    m_job.drives = &m_drives;
    m_job.listener = &notifier;
}

cDriveListUpkeep::~cDriveListUpkeep() {
    m_searchThread.Join();
}

void cDriveListUpkeep::SetEnumerator(std::function<void(cVector<CRemovableDrive>&)> enumerate) {
    m_job.enumerate = std::move(enumerate);
}

void cDriveListUpkeep::StartDriveSearch() {
    if (!m_searching) {
        m_view.EnableDriveList(false);
        // The previous thread has notified already, so this returns at once.
        m_searchThread.Join();
        if (!m_searchThread.Start(&m_job)) {
            FillDriveList();  // shows what the last search found and ends idle
            return;
        }
        m_searching = true;
        m_changedWhileSearching = false;
    }
    m_view.ClearDriveItems();
    m_view.EnterSearchingState();
}

void cDriveListUpkeep::OnVolumesChanged() {
    // The running search may have read the mount table before this change: look
    // again once it is done, so that a stick that came meanwhile is not missed.
    if (m_searching) m_changedWhileSearching = true;
    StartDriveSearch();
}

void cDriveListUpkeep::OnSearchDone() {
    if (!m_searching) return;
    m_searchThread.Join();
    FillDriveList();
    if (std::exchange(m_changedWhileSearching, false)) StartDriveSearch();
}

size_t cDriveListUpkeep::DriveCount() const {
    return m_searching ? 0 : m_drives.size();
}

const CRemovableDrive* cDriveListUpkeep::DriveAt(int index) const {
    if (m_searching || index < 0 || static_cast<size_t>(index) >= m_drives.size()) return nullptr;
    return &m_drives[static_cast<size_t>(index)];
}

void cDriveListUpkeep::FillDriveList() {
    m_searching = false;
    m_view.ClearDriveItems();
    if (!m_drives.empty()) {
        for (const CRemovableDrive& drive : m_drives) m_view.AddDriveItem(DriveItemText(drive));
        m_view.EnableDriveList(true);
        m_view.SelectDriveItem(0);
    } else {
        m_view.AddNoDriveItem();
        m_view.SelectDriveItem(0);
    }
    m_view.EnterIdleState();
}
