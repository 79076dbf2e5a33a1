#pragma once

// How a helper program keeps signals meant for others, or sent at a bad moment, from
// cutting its work short.
namespace platform {

// Puts the calling process in a process group of its own, so that Ctrl-C in the
// terminal of the program that started it reaches that program and not this one.
void LeaveCallersProcessGroup();

// Holds SIGINT, SIGTERM, SIGHUP and SIGQUIT for its lifetime: a helper keeps them
// from ending it while the stick is unmounted. One that comes meanwhile takes effect
// when the object ends. Programs started meanwhile keep them held (cChildProcess
// with SetKeepSignalMask).
class cStopSignalsHeld {
public:
    cStopSignalsHeld();
    ~cStopSignalsHeld();
    cStopSignalsHeld(const cStopSignalsHeld&) = delete;
    cStopSignalsHeld& operator=(const cStopSignalsHeld&) = delete;

private:
    alignas(16) unsigned char m_previous[128];  // the caller's signal mask (a sigset_t)
};

}  // namespace platform
