/*
 * Moves the process into a process group of its own, and holds the four stop signals for a scope
 * by blocking them, then restores the caller's exact mask.
 */
#include "platform/ProcessSignals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace platform {

static_assert(sizeof(sigset_t) <= 128 && alignof(sigset_t) <= 16,
              "the saved mask must hold a sigset_t");

void LeaveCallersProcessGroup() {
    // Fails only for a session leader, which has a group of its own already.
    (void)::setpgid(0, 0);
}

cStopSignalsHeld::cStopSignalsHeld() {
    sigset_t held;
    ::sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaddset(&held, signal);
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &held, &previous);
    // The raw bytes keep sigset_t out of the header; the static_assert above checks that they
    // suffice.
    std::memcpy(m_previous, &previous, sizeof previous);
}

cStopSignalsHeld::~cStopSignalsHeld() {
    sigset_t previous;
    std::memcpy(&previous, m_previous, sizeof previous);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace platform
