#pragma once
#include <QMessageBox>
#include <QString>
#include <cstdint>

#include "writer/job/iBrisoltDiskMgr.h"

class CQuovaneDlg;

// The dialog's side of the writer's questions and progress, one per job, built on the
// job thread. Progress is posted to the dialog and never waits; every question is a
// warning box owned by the dialog, and the job thread waits for its answer.
class QuovaneUIProxy final : public iBrisoltDiskMgr::UIProxy {
public:
    explicit QuovaneUIProxy(CQuovaneDlg* owner) : dialog(owner) {}

    void OnNotify(uint32_t value) override;
    void OnProgress(int32_t percent) override;
    uint32_t AskQuestion(const cStringObj& text, uint32_t stringId) override;
    uint32_t AskOverwrite(const std::string& path) override;
    uint32_t AskFormat(const cStringObj& rootPath) override;
    uint32_t AskFreeSpace(uint64_t required, uint64_t available) override;
    uint32_t OnProcessStarted(uint32_t processId) override;

    // The answer code of a message box's button: OK 1, Cancel 2, Yes 4, anything else 0.
    static uint32_t AnswerCode(QMessageBox::StandardButton button);

    CQuovaneDlg* dialog;
    // Set by a Yes to the overwrite question: every later one of this job is a Yes.
    bool overwriteAll = false;

private:
    uint32_t Ask(const QString& text, QMessageBox::StandardButtons buttons);
};
