/*
 * Implements the helpers the dialog tests share: a fake machine whose stick partition is mounted
 * on a scratch folder, a scripted writer whose copy stage can hand control to a test's callback, a
 * gate that holds the drive search thread inside its enumeration until a test opens it, and a
 * timer-driven answerer that records and clicks each visible message box once. WaitUntil spins the
 * Qt event loop, so queued signals, box polling and job-thread callbacks keep being serviced while
 * a test waits. OpenIdle and ChooseImage build on it to bring a dialog to idle with an image
 * chosen.
 */
#include "tests/ui/DialogFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTest>
#include <filesystem>

#include "drives/EnumerateRemovableDrives.h"
#include "writer/job/ResultCodes.h"

namespace uitest {

namespace fs = std::filesystem;

namespace {

// Creates the folder under the scratch dir and returns its path, so that it can feed the member
// initialisers below; a folder that already exists is left as it is.
std::string MadeFolder(const cScratchDir& dir, const std::string& name) {
    fs::create_directories(dir / name);
    return dir / name;
}

}  // namespace

// Members initialise in declaration order (dir, system, tmp, product, stick), so dir exists before
// MadeFolder uses it.
cFakeMachine::cFakeMachine()
    : tmp("TMPDIR", MadeFolder(dir, "tmp")),
      product("QUOVANE_PRODUCT_DIR", QUOVANE_PRODUCT_DIR),
      stick(MadeFolder(dir, "stick") + "/") {
    // A 64 MiB stick with one partition of 62 MiB.
    system.AddDisk({.name = "sdb", .sectors = 131072, .partitions = {126976}});
    // The mount target is the same folder that stick names, so files a job writes under stick land
    // on sdb1.
    system.Mount("sdb1", dir / "stick");
}

uint32_t cAskingDiskMgr::CheckAndFormatDrive(iBrisoltDiskMgr::UIProxy* proxy,
                                             const cStringObj& root, int32_t* detail) {
    // A non-zero detailOnCheck is written before the scripted check runs; zero leaves the caller's
    // detail untouched, and a null pointer is skipped.
    if (detailOnCheck != 0 && detail) *detail = detailOnCheck;
    return cScriptedDiskMgr::CheckAndFormatDrive(proxy, root, detail);
}

uint32_t cAskingDiskMgr::ProcessUsbIso(const cStringObj& temp, const cStringObj& root,
                                       iBrisoltDiskMgr::UIProxy* proxy, CreatedItems& created,
                                       uint8_t* stop) {
    // duringCopy runs only when it is set and the scripted stage succeeded, and its result then
    // replaces the scripted one.
    const uint32_t result = cScriptedDiskMgr::ProcessUsbIso(temp, root, proxy, created, stop);
    if (IsFailure(result) || !duringCopy) return result;
    return duringCopy(proxy, stop);
}

void cJobLog::Add(uint32_t answer) {
    // Add runs on the job thread and Answers on the test thread, so both take the mutex; Answers
    // returns a copy, a snapshot the job cannot change afterwards.
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<uint32_t> cJobLog::Answers() const {
    std::lock_guard lock(m_mutex);
    return m_answers;
}

// Closing holds only enumerations that reach Wait afterwards; one already past it is not stopped.
void cSearchGate::Close() {
    std::lock_guard lock(m_mutex);
    m_open = false;
}

// The flag is set under the lock before notify_all, so a waiter cannot miss it between its check
// and its sleep.
void cSearchGate::Open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_opened.notify_all();
}

void cSearchGate::Wait() {
    std::unique_lock lock(m_mutex);
    // The predicate is rechecked after each wake-up, and an Open that came before the wait lets it
    // pass at once.
    m_opened.wait(lock, [this] { return m_open; });
}

// The lambda captures this, so the gate must outlive the drive list that runs the enumeration.
std::function<void(cVector<CRemovableDrive>&)> cSearchGate::Enumerator() {
    return [this](cVector<CRemovableDrive>& drives) {
        Wait();
        EnumerateRemovableDrives(drives);
    };
}

std::function<void(cVector<CRemovableDrive>&)> cSearchGate::Enumerator(
    cVector<CRemovableDrive> found) {
    // found is captured by value, so every search hands out the same list; an empty one means no
    // drive at all.
    return [this, found](cVector<CRemovableDrive>& drives) {
        Wait();
        drives = found;
    };
}

cBoxAnswerer::cBoxAnswerer() {
    // Timers keep firing inside the local loop of a modal box, which is how a box shown during a
    // click gets answered before that click returns.
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer.start();
}

void cBoxAnswerer::Press(QMessageBox::StandardButton button) {
    // If the box has no such button nothing is clicked, and since the box is already marked
    // answered it is not looked at again.
    m_plan.push_back([button](QMessageBox& box) {
        if (QAbstractButton* pressed = box.button(button)) pressed->click();
    });
}

void cBoxAnswerer::Do(Action action) {
    m_plan.push_back(std::move(action));
}

// With several visible boxes, the one listed last among the top-level widgets is the one handled.
void cBoxAnswerer::Look() {
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMessageBox*>(widget);
            candidate && candidate->isVisible())
            box = candidate;
    // A box at the address of one answered before is a new one: mark each box itself.
    if (!box || box->property("answered").toBool()) return;
    // The mark is set before the action runs, because an action may spin the event loop and
    // re-enter Look on a later tick; without it the same box would be recorded and answered twice.
    box->setProperty("answered", true);
    sShownBox seen;
    seen.name = box->objectName();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    // standardButton maps the default push button back to its enum; with no default the field
    // stays NoButton.
    if (QPushButton* byDefault = box->defaultButton())
        seen.defaultButton = box->standardButton(byDefault);
    shown.push_back(seen);

    Action action;
    // Plan steps are used one per box in order: Press(Yes) then Press(Ok) answers the first box
    // Yes and the second Ok.
    if (!m_plan.empty()) {
        action = std::move(m_plan.front());
        m_plan.pop_front();
    } else {
        // With no plan left, the default button, else the first button, is clicked, so an
        // unplanned box does not block the test.
        action = [](QMessageBox& open) {
            if (QPushButton* byDefault = open.defaultButton())
                byDefault->click();
            else if (!open.buttons().isEmpty())
                open.buttons().first()->click();
        };
    }
    action(*box);
}

// done() is checked before each qWait(5), which processes events; past the limit done() is
// evaluated once more, so a condition met during the last wait still counts.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count()) return done();
        QTest::qWait(5);
    }
    return true;
}

// findChild yields null for a missing name, and the helpers dereference these pointers, so each
// named child must exist.
sControls::sControls(CQuovaneDlg& dialog)
    : start(dialog.findChild<QPushButton*>(QStringLiteral("startButton"))),
      path(dialog.findChild<QLineEdit*>(QStringLiteral("pathEdit"))),
      browse(dialog.findChild<QPushButton*>(QStringLiteral("browseButton"))),
      drives(dialog.findChild<QComboBox*>(QStringLiteral("driveCombo"))),
      busy(dialog.findChild<QLabel*>(QStringLiteral("busyPicture"))),
      searching(dialog.findChild<QLabel*>(QStringLiteral("searchingLine"))),
      writing(dialog.findChild<QLabel*>(QStringLiteral("writingLine"))),
      progress(dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"))),
      picture(dialog.findChild<QLabel*>(QStringLiteral("driveBitmap"))) {}

std::string StateOf(CQuovaneDlg& dialog) {
    const sControls c(dialog);
    auto on = [](QWidget* widget) { return widget->isEnabled() ? "on" : "off"; };
    // isVisibleTo the parent reports what the dialog itself shows or hides, whether or not the
    // window is on screen.
    auto shown = [](QWidget* widget) {
        return widget->isVisibleTo(widget->parentWidget()) ? "shown" : "hidden";
    };
    // The start button's text is part of the state because the same button reads START, STOP or
    // the cancelling text.
    return std::string("start ") + on(c.start) + " \"" + c.start->text().toStdString() +
           "\", path " + on(c.path) + ", browse " + on(c.browse) + ", list " + on(c.drives) +
           ", busy " + shown(c.busy) + ", searching " + shown(c.searching) + ", writing " +
           shown(c.writing) + ", progress " + shown(c.progress);
}

bool OpenIdle(CQuovaneDlg& dialog) {
    dialog.show();
    dialog.activateWindow();
    // Returns false if the window never becomes active, before any wait for the search.
    if (!QTest::qWaitForWindowActive(&dialog)) return false;
    const sControls c(dialog);
    // Idle means the first search has ended and START is enabled.
    return WaitUntil([&] { return !dialog.DriveList().IsSearching() && c.start->isEnabled(); });
}

bool ChooseImage(CQuovaneDlg& dialog, const std::string& path) {
    bool chosen = false;
    // The browse click opens a modal file dialog and does not return until it closes, so the
    // choice is queued on a zero-delay timer that fires inside that modal loop.
    QTimer::singleShot(0, [&] {
        WaitUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files) return;
        files->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(files)->accept();  // checks the file as the OK button does
        // chosen becomes true only when a file dialog appeared and was accepted.
        chosen = true;
    });
    sControls(dialog).browse->click();
    return chosen;
}

}  // namespace uitest
