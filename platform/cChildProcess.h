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

    // program is a path, or a bare name looked up on PATH; arguments follow the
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
    int m_releaseFd = -1;  // parent's end of the socket a suspended child waits on
    int m_execFd = -1;     // read end of the close-on-exec pipe that reports exec failure
};

}  // namespace platform
