/*
 * Passes questions from a waiting job thread to the context object's thread and carries the
 * answers back, with all state under one mutex. Ask records a pending entry, queues Deliver, and
 * waits until the entry is answered, either by Deliver with the pressed button or by Close with
 * the declined one. The shared_ptr keeps an entry alive for a queued Deliver that runs after Ask
 * has returned.
 */
#include "ui/QuestionRelay.h"

#include <algorithm>
#include <utility>

cQuestionRelay::cQuestionRelay(QObject& context, ShowFn show)
    : m_context(context), m_show(std::move(show)) {}

QMessageBox::StandardButton cQuestionRelay::Ask(const sJobQuestion& question) {
    auto pending = std::make_shared<sPending>();
    pending->question = question;
    {
        std::lock_guard lock(m_mutex);
        // When closed, nothing is queued and the declined answer comes back at once.
        if (!m_open) return question.declined;
        m_pending.push_back(pending);
    }
    QMetaObject::invokeMethod(
        &m_context, [this, pending] { Deliver(pending); }, Qt::QueuedConnection);

    std::unique_lock lock(m_mutex);
    m_answered.wait(lock, [&pending] { return pending->answered; });
    // Waiting entries are removed here so that m_pending holds only unanswered questions.
    std::erase(m_pending, pending);
    return pending->answer;
}

void cQuestionRelay::Deliver(const std::shared_ptr<sPending>& pending) {
    {
        std::lock_guard lock(m_mutex);
        if (pending->answered) return;  // closed before it could be shown
    }
    // The lock is released while the box is shown, so Close can run meanwhile.
    const QMessageBox::StandardButton answer = m_show(pending->question);
    std::lock_guard lock(m_mutex);
    if (pending->answered) return;  // closed while it was on screen: declined already
    pending->answered = true;
    pending->answer = answer;
    m_answered.notify_all();
}

void cQuestionRelay::Open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
}

void cQuestionRelay::Close() {
    std::lock_guard lock(m_mutex);
    m_open = false;
    for (const auto& pending : m_pending) {
        if (pending->answered) continue;
        pending->answered = true;
        pending->answer = pending->question.declined;
    }
    m_answered.notify_all();
}

bool cQuestionRelay::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}
