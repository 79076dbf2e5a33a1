#pragma once
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "common/StringTypes.h"
#include "drives/DriveListUpkeep.h"
#include "drives/MountWatcher.h"
#include "drives/RemovableDrive.h"
#include "ui/QuestionRelay.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class CPictureEx;
class cStaticRect;

// What other threads tell the dialog; always posted to its thread, never sent.
enum enWorkerNotify : int {
    NOTIFY_PROGRESS = 1,     // value: the job's progress, 0 to 100
    NOTIFY_JOB_DONE = 2,     // value: the job's result code
    NOTIFY_SEARCH_DONE = 3,  // value: 0
};

// The program's window: the user picks an image and a drive and presses START; the
// write job runs on a thread of its own, asks its questions through the dialog and
// reports its end. The drive list follows volumes coming and going.
//
// Three states: searching (a drive search runs), idle, and writing (a job runs, with
// the button disabled for its first 500 ms and "Cancelling..." once a stop is asked).
class CQuovaneDlg : public QDialog,
                    public IDriveListView,
                    public IDriveSearchListener,
                    public IVolumeChangeListener {
public:
    using WriterFactory = std::function<std::unique_ptr<cBrisoltDiskMgrImpl>()>;

    // The record handed to the job thread. While the job runs, the dialog's thread
    // writes only the stop byte, and only atomically.
    struct CWriteJob {
        uint8_t stopRequested = 0;  // the writer's stop byte
        int32_t errorDetail = 0;    // written by the writer; read after the job's end
        CQuovaneDlg* notifyWindow = nullptr;
        CQuovaneDlg* dialog = nullptr;
        CRemovableDrive drive;
        cStringObj imagePath;
        // Makes the job's writer on the job thread; a cBrisoltDiskMgrImpl when empty.
        WriterFactory makeWriter;
    };

    CQuovaneDlg();
    ~CQuovaneDlg() override;
    CQuovaneDlg(const CQuovaneDlg&) = delete;
    CQuovaneDlg& operator=(const CQuovaneDlg&) = delete;

    // Before the dialog is first shown: the writer each job makes (the system's
    // cBrisoltDiskMgrImpl unless set), and the drive list, for its enumeration.
    void SetWriterFactory(WriterFactory factory) { m_writerFactory = std::move(factory); }
    cDriveListUpkeep& DriveList() { return m_upkeep; }

    // The handler of everything other threads post (enWorkerNotify).
    void OnWorkerNotify(int notify, int64_t value);

    // On the job thread: shows a question in the dialog's thread and waits for the
    // button the user presses; the declined button once the job is being stopped.
    QMessageBox::StandardButton AskFromJobThread(const QString& text,
                                                 QMessageBox::StandardButtons buttons);

    // The window menu's About command, and the command id that shows the About box.
    static constexpr uint32_t kIdmAboutBox = 0x0010;
    void OnSysCommand(uint32_t id);

    bool JobRuns() const { return m_jobThread.joinable(); }

    // IDriveListView, on the dialog's thread.
    void ClearDriveItems() override;
    void AddDriveItem(const cStringObj& text) override;
    void AddNoDriveItem() override;
    void SelectDriveItem(int index) override;
    void EnableDriveList(bool enable) override;
    void EnterSearchingState() override;
    void EnterIdleState() override;

    // IDriveSearchListener, on the search thread.
    void OnSearchDone() override;
    // IVolumeChangeListener, on the watcher's thread.
    void OnVolumesChanged() override;

    static constexpr int TIMER_STOP_BUTTON = 2;

    // Ending the dialog (Escape, closing the window, done()) during a job asks the job
    // to stop, hides the window and ends the dialog once the job has rolled back.
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void OnInitDialog();
    void OnBrowse();
    void OnDriveSelChange();
    void OnClose();
    void OnDeviceChange();
    void OnStartStop();
    void OnTimer(int id);
    void OnJobDone(uint32_t result);
    void EnterWritingState();
    void UpdateData();
    void ShowMessage(const QString& text);
    QMessageBox::StandardButton ShowQuestion(const sJobQuestion& question);
    void DeclineQuestions();
    void ShowWindowMenu(const QPoint& globalPosition);
    bool StopIsRequested() const;
    void RequestStop();

    static int JobThreadProc(CWriteJob* job);

    QIcon m_icon;
    QString m_imagePath;
    QComboBox* m_driveCombo = nullptr;
    QPushButton* m_startButton = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_browseButton = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    CPictureEx* m_busyPicture = nullptr;
    QLabel* m_driveBitmap = nullptr;
    QLabel* m_searchingLine = nullptr;
    QLabel* m_writingLine = nullptr;
    QFont m_boldFont;
    QString m_aboutMenuText;
    QTimer m_stopButtonTimer;
    CWriteJob m_job;
    WriterFactory m_writerFactory;
    cQuestionRelay m_questions;
    QPointer<QMessageBox> m_openQuestion;
    bool m_initialised = false;
    bool m_endWhenJobDone = false;
    int m_endResult = QDialog::Rejected;
    std::thread m_jobThread;
    cMountWatcher m_watcher;
    // Last, so that it goes first: its search thread is joined before anything it
    // could reach is gone.
    cDriveListUpkeep m_upkeep;
};

// Posts a notification to the dialog's thread; safe from any thread while the dialog lives.
void PostWorkerNotify(CQuovaneDlg* dialog, enWorkerNotify notify, int64_t value);
