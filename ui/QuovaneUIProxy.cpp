/*
 * Turns the writer's callbacks into the dialog's questions and its answer codes. Each question is
 * built from a string-table text and shown through the dialog's AskFromJobThread on the job
 * thread. The pressed button is then mapped by AnswerCode. Progress is only posted and never
 * waits.
 */
#include "ui/QuovaneUIProxy.h"

#include "drives/FormatByteSize.h"
#include "res/strings/StringTable.h"
#include "ui/QuovaneDlg.h"
#include "ui/UiText.h"

void QuovaneUIProxy::OnNotify(uint32_t) {}

void QuovaneUIProxy::OnProgress(int32_t percent) {
    if (dialog) PostWorkerNotify(dialog, NOTIFY_PROGRESS, percent);
}

uint32_t QuovaneUIProxy::AskQuestion(const cStringObj& text, uint32_t stringId) {
    // An empty text means the question is the string table's entry stringId.
    return Ask(text.empty() ? LoadText(stringId) : FromUtf8(text),
               QMessageBox::Yes | QMessageBox::No);
}

uint32_t QuovaneUIProxy::AskOverwrite(const std::string& path) {
    if (overwriteAll) return iBrisoltDiskMgr::kAnswerYes;
    const uint32_t answer =
        Ask(FromUtf8(strings::FormatString(strings::LoadString(strings::kAskOverwrite), {path})),
            QMessageBox::Yes | QMessageBox::No);
    // Only a Yes sets the flag, so after a No the next file is asked about again.
    if (answer == iBrisoltDiskMgr::kAnswerYes) overwriteAll = true;
    return answer;
}

uint32_t QuovaneUIProxy::AskFormat(const cStringObj& rootPath) {
    // The template takes the root path in two places.
    return Ask(FromUtf8(strings::FormatString(strings::LoadString(strings::kAskFormat),
                                              {rootPath, rootPath})),
               QMessageBox::Yes | QMessageBox::No);
}

uint32_t QuovaneUIProxy::AskFreeSpace(uint64_t required, uint64_t available) {
    // Counts beyond the signed range do not occur on a real drive; they show as the largest.
    auto size = [](uint64_t bytes) {
        // For example, 18446744073709551615 bytes is shown as INT64_MAX, 9223372036854775807.
        return FormatByteSize(bytes > INT64_MAX ? INT64_MAX : static_cast<int64_t>(bytes));
    };
    return Ask(FromUtf8(strings::FormatString(strings::LoadString(strings::kAskFreeSpace),
                                              {size(required), size(available)})),
               QMessageBox::Ok | QMessageBox::Cancel);
}

uint32_t QuovaneUIProxy::OnProcessStarted(uint32_t) {
    // Returns 1 whatever process id it is given.
    return 1;
}

uint32_t QuovaneUIProxy::AnswerCode(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return iBrisoltDiskMgr::kAnswerOk;
        case QMessageBox::Cancel:
            return iBrisoltDiskMgr::kAnswerCancel;
        case QMessageBox::Yes:
            return iBrisoltDiskMgr::kAnswerYes;
        // No and any other button give 0, which is none of the three codes above.
        default:
            return 0;
    }
}

uint32_t QuovaneUIProxy::Ask(const QString& text, QMessageBox::StandardButtons buttons) {
    // With no dialog nothing can be shown, so every question is answered Cancel.
    if (!dialog) return iBrisoltDiskMgr::kAnswerCancel;
    return AnswerCode(dialog->AskFromJobThread(text, buttons));
}
