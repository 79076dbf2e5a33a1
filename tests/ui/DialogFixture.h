#pragma once
// What the dialog tests share: a made-up machine with one USB stick, a writer whose
// stages are scripted and that asks the user through the dialog, a hand on every
// message box that opens, and the dialog's controls by name.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "drives/RemovableDrive.h"
#include "tests/drives/FakeSystem.h"
#include "tests/platform/ScratchDir.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "ui/QuovaneDlg.h"
#include "writer/job/ResultCodes.h"

// Qt strings in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace uitest {

// A machine with one USB stick, sdb, whose partition sdb1 is mounted on a folder
// (disk number 1), a temporary folder of its own, and the product folder of the build.
class cFakeMachine {
public:
    cFakeMachine();

    cScratchDir dir;
    cFakeSystem system;
    cEnvOverride tmp;
    cEnvOverride product;
    const std::string stick;  // the stick's root, with its trailing "/"
};

// The scripted writer of one job: every stage does nothing and succeeds unless told
// otherwise (cScriptedDiskMgr); the copy stage runs duringCopy with the job's proxy
// and stop byte; the drive check can leave a detail code.
class cAskingDiskMgr : public cScriptedDiskMgr {
public:
    std::function<uint32_t(iBrisoltDiskMgr::UIProxy*, uint8_t* stop)> duringCopy;
    int32_t detailOnCheck = 0;

protected:
    uint32_t CheckAndFormatDrive(iBrisoltDiskMgr::UIProxy* proxy, const cStringObj& root,
                                 int32_t* detail) override;
    // The made-up machine's stick is opened as the job opens it; a drive that is a name
    // only (no folder of this machine) has no root to open, and its scripted stages write
    // nothing.
    uint32_t OpenDriveRoot(const cStringObj& root, uint32_t diskNumber,
                           platform::cStickRoot& stick) override {
        if (!std::filesystem::exists(root)) return kResultOk;
        return cScriptedDiskMgr::OpenDriveRoot(root, diskNumber, stick);
    }
    uint32_t ProcessUsbIso(const cStringObj& temp, const cStringObj& root,
                           iBrisoltDiskMgr::UIProxy* proxy, CreatedItems& created,
                           uint8_t* stop) override;
};

// What a job's script saw, written on the job thread and read by the test.
class cJobLog {
public:
    void Add(uint32_t answer);
    std::vector<uint32_t> Answers() const;

private:
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_answers;
};

// Holds a drive search until opened: the search thread waits in the enumeration.
class cSearchGate {
public:
    void Close();
    void Open();
    // The enumeration to give the drive list: waits for the gate, then enumerates
    // the (made-up) system, or hands out drives when given.
    std::function<void(cVector<CRemovableDrive>&)> Enumerator();
    std::function<void(cVector<CRemovableDrive>&)> Enumerator(cVector<CRemovableDrive> drives);

private:
    void Wait();

    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = true;
};

// One message box as the user saw it.
struct sShownBox {
    QString name;  // "messageBox" or "questionBox"
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Watches for message boxes on the test's (the dialog's) thread while the event loop
// runs, writes each one down and answers it: with the next planned button or action,
// else with its default button.
class cBoxAnswerer {
public:
    using Action = std::function<void(QMessageBox&)>;

    cBoxAnswerer();
    void Press(QMessageBox::StandardButton button);
    void Do(Action action);

    std::vector<sShownBox> shown;

private:
    void Look();

    QTimer m_timer;
    std::deque<Action> m_plan;
};

// Spins the event loop until done() holds or the time is up; done()'s last value.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

// The dialog's controls, by name.
struct sControls {
    explicit sControls(CQuovaneDlg& dialog);
    QPushButton* start;
    QLineEdit* path;
    QPushButton* browse;
    QComboBox* drives;
    QLabel* busy;
    QLabel* searching;
    QLabel* writing;
    QProgressBar* progress;
    QLabel* picture;
};

// The states of the control table, as the user sees them.
std::string StateOf(CQuovaneDlg& dialog);

// Shows the dialog and waits for the end of its first drive search.
bool OpenIdle(CQuovaneDlg& dialog);

// Chooses an image through the dialog's Browse button and its file dialog.
bool ChooseImage(CQuovaneDlg& dialog, const std::string& path);

}  // namespace uitest
