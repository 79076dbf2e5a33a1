#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One child process started from a program path and an argument vector, never
// through a shell. Errors are Win32-style numbers.
//
// kSuspended starts the child so that it waits before running the program: the
// caller may look at it (its process id) and then Release() it or let it go. A child
// that is still ours when this object ends (never released, or never waited) is
// killed and reaped, so that no program runs that was not meant to and no zombie is
// left. kDetached starts a program that nobody waits for: it is handed to the system
// at once and this object owns nothing afterwards.
class cChildProcess {
public:
    enum class enStart { kRunning, kSuspended, kDetached };

    cChildProcess() = default;
    cChildProcess(const cChildProcess&) = delete;
    cChildProcess& operator=(const cChildProcess&) = delete;
    ~cChildProcess();

    // The program's environment, "NAME=value" each; without a call the caller's own.
    void SetEnvironment(std::vector<std::string> environment);
    // Starts the program in a process group of its own, so that a signal to the
    // caller's group (Ctrl-C in the caller's terminal) does not reach it.
    void SetOwnProcessGroup(bool own) { m_ownGroup = own; }
    // Lets the program start with the caller's blocked signals still blocked, rather
    // than with none blocked.
    void SetKeepSignalMask(bool keep) { m_keepSignalMask = keep; }
    // Leaves this one descriptor open in the program (every other the caller opened
    // is close-on-exec), so that the program can open the very file the caller
    // opened and checked, as /proc/self/fd/N, rather than whatever a path leads to
    // by then.
    void SetHandedOverFd(int fd) { m_handedOverFd = fd; }

    // program is a path, or a bare name looked up on PATH (empty entries, which would
    // mean the working folder, are passed over); arguments follow the
    // program name in argv. workingDir empty: the caller's. A program that cannot be
    // found or run gives its error here (kFileNotFound when it does not exist),
    // except that a suspended child reports a failing exec from Release().
    uint32_t Start(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingDir, enStart mode);

    // Lets a suspended child run its program.
    uint32_t Release();
    // Waits for the child's end. exitCode is its exit status, or 128 plus the number
    // of the signal that ended it.
    uint32_t Wait(uint32_t& exitCode);
    // Ends the child at once and reaps it.
    void Kill();

    uint32_t Pid() const { return static_cast<uint32_t>(m_pid); }

private:
    void Reap();
    uint32_t ReadExecResult();

    pid_t m_pid = -1;
    bool m_haveEnvironment = false;
    std::vector<std::string> m_environment;
    bool m_ownGroup = false;
    bool m_keepSignalMask = false;
    int m_handedOverFd = -1;
    int m_releaseFd = -1;  // parent's end of the socket a suspended child waits on
    int m_execFd = -1;     // read end of the close-on-exec pipe that reports exec failure
};

}  // namespace platform
