/*
 * Runs one drive search on a thread of its own: the job's hook, or EnumerateRemovableDrives when
 * it has none, refills the list, then the listener is told once.
 */
#include "drives/DriveSearch.h"

#include <exception>
#include <system_error>

#include "drives/EnumerateRemovableDrives.h"

int DriveSearchThreadProc(sDriveSearchJob* job) {
    if (!job || !job->drives) return 1;
    if (!job->listener) return 2;
    try {
        if (job->enumerate)
            job->enumerate(*job->drives);
        else
            EnumerateRemovableDrives(*job->drives);
    } catch (const std::exception&) {
        // Out of memory part-way: a list with partial records must not be shown.
        job->drives->clear();
    }
    // Reached after a failure too, so the dialog always hears back.
    job->listener->OnSearchDone();
    return 0;
}

bool cDriveSearchThread::Start(sDriveSearchJob* job) {
    // Assigning to a still joinable std::thread would end the program, so a second Start is
    // refused until Join.
    if (m_thread.joinable()) return false;
    try {
        m_thread = std::thread([job] { DriveSearchThreadProc(job); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void cDriveSearchThread::Join() {
    if (m_thread.joinable()) m_thread.join();
}
