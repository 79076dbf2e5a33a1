#pragma once
#include <functional>
#include <thread>

#include "common/StringTypes.h"
#include "drives/RemovableDrive.h"

// Told once at the end of every search, on the search thread. The dialog implements
// it with a queued call to its own thread ("search done"); it must not touch the
// list or wait on the dialog from here.
class IDriveSearchListener {
public:
    virtual ~IDriveSearchListener() = default;
    virtual void OnSearchDone() = 0;
};

// What one search works on. The list belongs to the search from its start until
// the listener's notification has been handled on the dialog's side.
struct sDriveSearchJob {
    cVector<CRemovableDrive>* drives = nullptr;
    IDriveSearchListener* listener = nullptr;
    // Fills the list; EnumerateRemovableDrives when empty (tests put in their own).
    std::function<void(cVector<CRemovableDrive>&)> enumerate;
};

// The search thread's work: returns 1 without a job or list, 2 without a listener to
// tell, else refills the list, notifies the listener once whatever was found, and
// returns 0.
int DriveSearchThreadProc(sDriveSearchJob* job);

// The one search thread of a dialog.
class cDriveSearchThread {
public:
    cDriveSearchThread() = default;
    cDriveSearchThread(const cDriveSearchThread&) = delete;
    cDriveSearchThread& operator=(const cDriveSearchThread&) = delete;
    ~cDriveSearchThread() { Join(); }

    // Starts DriveSearchThreadProc(job) on a new thread; false when no thread could
    // be started. The job must stay alive until Join().
    bool Start(sDriveSearchJob* job);
    bool Started() const { return m_thread.joinable(); }
    // Waits for the thread to end; after its notification that is at once.
    void Join();

private:
    std::thread m_thread;
};
