// The dialog's side of the write job: START and STOP, the job thread, the job's end
// and its message, and the questions the job asks.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include <system_error>

#include "common/UiLanguage.h"
#include "res/strings/StringTable.h"
#include "ui/FormatJobError.h"
#include "ui/QuovaneDlg.h"
#include "ui/QuovaneUIProxy.h"
#include "ui/UiText.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/Trace.h"

// Reads the flag with the same relaxed atomic access that RequestStop and OnStartStop use for
// their stores.
bool CQuovaneDlg::StopIsRequested() const {
    // atomic_ref takes no const object; the load writes nothing.
    auto& flag = const_cast<uint8_t&>(m_job.stopRequested);
    return std::atomic_ref<uint8_t>(flag).load(std::memory_order_relaxed) != 0;
}

// Sets the flag the writer receives as its stop pointer, then declines questions, so a job waiting
// on an answer gets one instead of waiting for the user.
void CQuovaneDlg::RequestStop() {
    std::atomic_ref<uint8_t>(m_job.stopRequested).store(1, std::memory_order_relaxed);
    DeclineQuestions();
}

void CQuovaneDlg::OnStartStop() {
    // While a job runs, the same button means STOP: it is disabled and shows the cancelling text
    // until OnJobDone or OnTimer sets it again.
    if (JobRuns()) {
        RequestStop();
        m_startButton->setEnabled(false);
        m_startButton->setText(LoadText(strings::kCancelling));
        Trace("dialog: stop requested");
        return;
    }
    const CRemovableDrive* drive = m_upkeep.DriveAt(m_driveCombo->currentIndex());
    // With no drive or no image path, a message is shown and no state changes, so the user can
    // correct the input and press START again.
    if (m_upkeep.DriveCount() == 0 || !drive) {
        ShowMessage(LoadText(strings::kConnectDrive));
        return;
    }
    if (m_imagePath.isEmpty()) {
        ShowMessage(LoadText(strings::kSpecifyImage));
        return;
    }

    // Cleared before the thread starts, so that a stop left over from an earlier job cannot end
    // this one at once.
    std::atomic_ref<uint8_t>(m_job.stopRequested).store(0, std::memory_order_relaxed);
    m_startButton->setEnabled(false);
    m_pathEdit->setEnabled(false);
    m_browseButton->setEnabled(false);
    m_driveCombo->setEnabled(false);
    // The button stays disabled until this timer fires; OnTimer then enables it as STOP.
    m_stopButtonTimer.start();
    m_searchingLine->hide();
    m_writingLine->show();
    m_progressBar->show();
    UpdateData();

    // The job data is filled in and the question channel opened before the thread starts, since
    // the thread reads m_job and may ask a question at once.
    m_job.notifyWindow = this;
    m_job.drive = *drive;
    m_job.dialog = this;
    m_job.imagePath = QFile::encodeName(m_imagePath).toStdString();
    m_job.makeWriter = m_writerFactory;
    m_questions.Open();
    try {
        m_jobThread = std::thread(&CQuovaneDlg::JobThreadProc, &m_job);
    } catch (const std::system_error&) {
        EnterIdleState();
        return;
    }
    Trace("dialog: job started on " + drive->rootPath);
}

// Runs on the job thread and touches no widget: questions go through QuovaneUIProxy, and the end
// goes back as a posted NOTIFY_JOB_DONE. The early returns 1 and 2 post nothing.
int CQuovaneDlg::JobThreadProc(CWriteJob* job) {
    SelectUiLanguage();
    if (!job) return 1;
    if (!job->notifyWindow) return 2;
    QuovaneUIProxy proxy(job->dialog);
    job->errorDetail = 0;
    // This result stays when the factory gives no writer.
    uint32_t result = kResultGeneral;
    {
        // The writer lives inside this block, so it is destroyed before the end is posted.
        std::unique_ptr<cBrisoltDiskMgrImpl> writer =
            job->makeWriter ? job->makeWriter() : std::make_unique<cBrisoltDiskMgrImpl>();
        if (writer)
            result = writer->CreateUsbDisk(job->imagePath, job->drive.rootPath,
                                           static_cast<uint32_t>(job->drive.diskNumber), &proxy,
                                           &job->errorDetail, &job->stopRequested);
    }
    PostWorkerNotify(job->notifyWindow, NOTIFY_JOB_DONE, result);
    return 0;
}

// Runs on the dialog's thread for values posted by the job and by the search; any other code is
// ignored.
void CQuovaneDlg::OnWorkerNotify(int notify, int64_t value) {
    switch (notify) {
        case NOTIFY_PROGRESS:
            m_progressBar->setValue(static_cast<int>(value));
            Trace("dialog: progress", static_cast<uint32_t>(value));
            break;
        case NOTIFY_JOB_DONE:
            OnJobDone(static_cast<uint32_t>(value));
            break;
        case NOTIFY_SEARCH_DONE:
            m_upkeep.OnSearchDone();
            break;
        default:
            break;
    }
}

void CQuovaneDlg::OnJobDone(uint32_t result) {
    // The thread's last act was to post this: it ends at once.
    if (m_jobThread.joinable()) m_jobThread.join();
    Trace("dialog: job done", result);
    // When the dialog was asked to close during the job, it closes now with the stored result and
    // shows no message.
    if (m_endWhenJobDone) {
        QDialog::done(m_endResult);
        return;
    }
    // A cancelled job ends without a message; any other failure gets FormatJobError's text, built
    // from the detail the writer left.
    if (result != kResultCancelled)
        ShowMessage(IsFailure(result) ? FormatJobError(result, m_job.errorDetail)
                                      : LoadText(strings::kJobSucceeded));
    if (m_upkeep.IsSearching()) {
        // The list is being refilled: the inputs stay off until the search's end
        // brings the idle state.
        m_startButton->setText(LoadText(strings::kStart));
        EnterSearchingState();
    } else {
        EnterIdleState();
    }
    m_progressBar->setValue(0);
}

// Fires once after a start: it stops itself, then sets the button's label and enabled state from
// whether a job still runs.
void CQuovaneDlg::OnTimer(int id) {
    if (id != TIMER_STOP_BUTTON) return;
    m_stopButtonTimer.stop();
    // During a search the button stays off; the search's end sets it.
    if (m_upkeep.IsSearching()) return;
    if (JobRuns()) {
        if (StopIsRequested()) return;  // "Cancelling..." stays until the job's end
        m_startButton->setText(LoadText(strings::kStop));
    } else {
        m_startButton->setText(LoadText(strings::kStart));
    }
    m_startButton->setEnabled(true);
    UpdateData();
}

QMessageBox::StandardButton CQuovaneDlg::AskFromJobThread(const QString& text,
                                                          QMessageBox::StandardButtons buttons) {
    sJobQuestion question;
    question.text = text;
    question.buttons = buttons;
    // The declined answer is Cancel when the buttons offer it and No otherwise; m_questions.Ask
    // hands the question over and returns the answer.
    question.declined =
        buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    return m_questions.Ask(question);
}

// Runs a modal box; m_openQuestion points at this stack object only while exec runs, so
// DeclineQuestions can end it and never touches a destroyed box.
QMessageBox::StandardButton CQuovaneDlg::ShowQuestion(const sJobQuestion& question) {
    Trace("dialog: question " + question.text.toStdString());
    QMessageBox box(QMessageBox::Warning, windowTitle(), question.text, question.buttons, this);
    box.setObjectName(QStringLiteral("questionBox"));
    box.setDefaultButton(question.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                                     : QMessageBox::Ok);
    m_openQuestion = &box;
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    m_openQuestion = nullptr;
    Trace("dialog: answer", static_cast<uint32_t>(answer));
    return answer;
}

// The job is being stopped: the question on screen and every later one are declined.
void CQuovaneDlg::DeclineQuestions() {
    m_questions.Close();
    // An open box is ended with No, whatever buttons it shows.
    if (m_openQuestion) m_openQuestion->done(QMessageBox::No);
}

void CQuovaneDlg::OnSearchDone() {
    // Uses the same posted notification path as the job, so m_upkeep.OnSearchDone runs from
    // OnWorkerNotify.
    PostWorkerNotify(this, NOTIFY_SEARCH_DONE, 0);
}

void CQuovaneDlg::OnVolumesChanged() {
    // Queued, so OnDeviceChange runs later from the dialog's event loop, not inside the caller.
    QMetaObject::invokeMethod(
        this, [this] { OnDeviceChange(); }, Qt::QueuedConnection);
}

void CQuovaneDlg::OnDeviceChange() {
    Trace("dialog: volumes changed");
    m_upkeep.OnVolumesChanged();
}
