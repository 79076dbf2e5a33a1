#pragma once
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// One question of the job to the user.
struct sJobQuestion {
    QString text;
    QMessageBox::StandardButtons buttons;
    // The answer when the user can no longer be asked: No, or Cancel.
    QMessageBox::StandardButton declined = QMessageBox::No;
};

// Carries the job thread's questions to the dialog's thread and the answers back: the
// job thread waits while the dialog's thread shows the question, and keeps handling
// its other events meanwhile. Once closed (the job is being stopped, or the dialog is
// going away) the waiting question and every later one get their declined answer at
// once, so that the job thread never waits on a dialog that can no longer answer.
class cQuestionRelay {
public:
    // show runs on the thread of context and returns the button the user pressed.
    using ShowFn = std::function<QMessageBox::StandardButton(const sJobQuestion&)>;

    cQuestionRelay(QObject& context, ShowFn show);
    cQuestionRelay(const cQuestionRelay&) = delete;
    cQuestionRelay& operator=(const cQuestionRelay&) = delete;

    // On the job thread: the user's answer, or the declined answer when closed.
    QMessageBox::StandardButton Ask(const sJobQuestion& question);

    // On the dialog's thread.
    void Open();
    void Close();
    bool IsOpen() const;

private:
    struct sPending {
        sJobQuestion question;
        bool answered = false;
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
    };

    void Deliver(const std::shared_ptr<sPending>& pending);

    QObject& m_context;
    ShowFn m_show;
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_open = true;
    std::vector<std::shared_ptr<sPending>> m_pending;
};
