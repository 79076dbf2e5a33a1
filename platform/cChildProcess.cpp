/*
 * Starts a child with fork and execve. The program path, argv and envp are all built before fork,
 * so the child makes only async-signal-safe calls. A close-on-exec pipe carries the child's errno
 * back when setup or exec fails; end of file on it means exec succeeded. A suspended child blocks
 * on a socket until Release sends a byte. A detached child forks a grandchild and exits. m_pid is
 * positive while a child is ours; Wait and Reap reset it to -1, after which Release, Wait and Kill
 * return early.
 */
#include "platform/cChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/Win32Error.h"
#include "platform/ErrnoToWin32.h"

namespace platform {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Resolved before fork, because the child may only make async-signal-safe calls.
uint32_t ResolveProgram(const std::string& program, std::string& resolved) {
    if (program.empty()) return win32::kFileNotFound;
    if (program.find('/') != std::string::npos) {
        resolved = program;
        // A relative path that contains a slash is made absolute against the current folder, so
        // the child's later chdir to workingDir does not change which file runs.
        if (program.front() != '/') {
            char cwd[4096];
            if (!::getcwd(cwd, sizeof cwd)) return ErrnoToWin32(errno);
            resolved.assign(cwd);
            resolved.push_back('/');
            resolved.append(program);
        }
        struct stat st {};
        if (::stat(resolved.c_str(), &st) != 0) return ErrnoToWin32(errno);
        if (!S_ISREG(st.st_mode)) return win32::kAccessDenied;
        if (::access(resolved.c_str(), X_OK) != 0) return ErrnoToWin32(errno);
        return 0;
    }
    const char* pathVar = std::getenv("PATH");
    std::string dirs = (pathVar && *pathVar) ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // Each colon-separated entry is tried in order, and the first executable match wins; start <=
    // size lets the entry after the last colon be read. Example: "/a::/b" tries /a, skips the
    // empty middle entry, then tries /b.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end == start) {
            start = end + 1;
            continue;
        }
        std::string candidate = dirs.substr(start, end - start);
        candidate.push_back('/');
        candidate.append(program);
        if (IsExecutableFile(candidate)) {
            resolved = candidate;
            return 0;
        }
        start = end + 1;
    }
    return win32::kFileNotFound;
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Sends errno to the parent through the exec pipe, then exits with 127 through _exit, so no atexit
// handlers run and no inherited stdio buffers are flushed.
[[noreturn]] void ChildFails(int reportFd, int error) {
    ssize_t ignored = ::write(reportFd, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

}  // namespace

void cChildProcess::SetEnvironment(std::vector<std::string> environment) {
    m_environment = std::move(environment);
    m_haveEnvironment = true;
}

cChildProcess::~cChildProcess() {
    if (m_pid > 0) Kill();
    CloseFd(m_releaseFd);
    CloseFd(m_execFd);
}

uint32_t cChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workingDir, enStart mode) {
    // A second Start while a child is still held is refused.
    if (m_pid > 0) return win32::kGeneric;
    std::string path;
    if (uint32_t error = ResolveProgram(program, path); error != 0) return error;
    if (!workingDir.empty()) {
        struct stat st {};
        if (::stat(workingDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return win32::kPathNotFound;
    }

    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(program);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into storage, which must outlive execve; argv[0] is the program as given, not
    // the resolved path.
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (m_haveEnvironment) {
        for (auto& s : m_environment) envp.push_back(s.data());
        envp.push_back(nullptr);
    }
    char** const environment = m_haveEnvironment ? envp.data() : environ;
    const bool ownGroup = m_ownGroup;
    const bool keepSignalMask = m_keepSignalMask;
    const int handedOverFd = m_handedOverFd;

    int execPipe[2];
    if (::pipe2(execPipe, O_CLOEXEC) != 0) return ErrnoToWin32(errno);
    int releasePipe[2] = {-1, -1};
    // A socket rather than a pipe, so that releasing a child that died meanwhile gives
    // an error instead of SIGPIPE.
    if (mode == enStart::kSuspended &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, releasePipe) != 0) {
        const int error = errno;
        ::close(execPipe[0]);
        ::close(execPipe[1]);
        return ErrnoToWin32(error);
    }

    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(execPipe[0]);
        ::close(execPipe[1]);
        if (releasePipe[0] >= 0) ::close(releasePipe[0]);
        if (releasePipe[1] >= 0) ::close(releasePipe[1]);
        return ErrnoToWin32(error);
    }
    if (pid == 0) {
        // The child: async-signal-safe calls only, as the parent may have threads.
        if (!keepSignalMask) {
            // Unless told to keep it, the child clears the signal mask it inherited from the
            // forking thread.
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
        }
        if (ownGroup) ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_DFL);
        ::close(execPipe[0]);
        // The read blocks until Release sends its byte or the parent's end closes, and it is
        // retried on EINTR.
        if (mode == enStart::kSuspended) {
            ::close(releasePipe[1]);
            char go = 0;
            ssize_t n;
            do n = ::read(releasePipe[0], &go, 1);
            while (n < 0 && errno == EINTR);
            // The parent let go without releasing: the program must not run.
            if (n != 1) ::_exit(127);
            ::close(releasePipe[0]);
        }
        // The first child forks again and exits at once, so the program runs in the grandchild,
        // which still reports exec failure through its inherited execPipe[1].
        if (mode == enStart::kDetached) {
            const pid_t grandchild = ::fork();
            if (grandchild < 0) ChildFails(execPipe[1], errno);
            if (grandchild > 0) ::_exit(0);
        }
        if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) ChildFails(execPipe[1], errno);
        if (handedOverFd >= 0) {
            // FD_CLOEXEC is a per-descriptor flag, so clearing it here affects only the child's
            // copy; the parent's descriptor stays close-on-exec.
            const int flags = ::fcntl(handedOverFd, F_GETFD);
            if (flags < 0 || ::fcntl(handedOverFd, F_SETFD, flags & ~FD_CLOEXEC) != 0)
                ChildFails(execPipe[1], errno);
        }
        ::execve(path.c_str(), argv.data(), environment);
        // execve returns only on failure.
        ChildFails(execPipe[1], errno);
    }

    // Set from both sides, so that the group exists before either goes on.
    if (ownGroup) ::setpgid(pid, pid);
    ::close(execPipe[1]);
    // execPipe[1] was closed just above, so this read end sees end of file once the child's copies
    // close on exec.
    m_execFd = execPipe[0];
    m_pid = pid;
    if (mode == enStart::kSuspended) {
        ::close(releasePipe[0]);
        m_releaseFd = releasePipe[1];
        return 0;
    }
    const uint32_t error = ReadExecResult();
    // A detached start reaps the first child whatever the result, which leaves the object with no
    // pid. A running start reaps only on failure and keeps a successful child for Wait.
    if (mode == enStart::kDetached) {
        // The go-between has exited (or is about to); the program now belongs to init.
        Reap();
    } else if (error != 0) {
        Reap();
    }
    return error;
}

uint32_t cChildProcess::ReadExecResult() {
    int childErrno = 0;
    ssize_t n;
    do n = ::read(m_execFd, &childErrno, sizeof childErrno);
    while (n < 0 && errno == EINTR);
    // The pipe is closed whether or not a report came; any read other than a full int, including
    // end of file, returns 0.
    CloseFd(m_execFd);
    // End of file without a report: exec closed the pipe, the program runs.
    if (n == static_cast<ssize_t>(sizeof childErrno)) return ErrnoToWin32(childErrno);
    return 0;
}

uint32_t cChildProcess::Release() {
    if (m_pid <= 0 || m_releaseFd < 0) return win32::kGeneric;
    const char go = 1;
    ssize_t n;
    do n = ::send(m_releaseFd, &go, 1, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // errno is captured before CloseFd can change it.
    const int writeErrno = errno;
    CloseFd(m_releaseFd);
    if (n != 1) {
        Kill();
        return ErrnoToWin32(writeErrno);
    }
    const uint32_t error = ReadExecResult();
    // A failed exec leaves a child that has already exited with 127, so it is reaped here.
    if (error != 0) Reap();
    return error;
}

uint32_t cChildProcess::Wait(uint32_t& exitCode) {
    if (m_pid <= 0) return win32::kGeneric;
    int status = 0;
    pid_t r;
    do r = ::waitpid(m_pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r < 0) return ErrnoToWin32(errno);
    m_pid = -1;
    // Example: exit(3) gives 3, and death by SIGKILL (9) gives 137.
    if (WIFEXITED(status))
        exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        exitCode = 128u + static_cast<uint32_t>(WTERMSIG(status));
    return 0;
}

void cChildProcess::Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    // SIGKILL cannot be caught, so the blocking wait in Reap returns once the child is gone.
    Reap();
}

void cChildProcess::Reap() {
    if (m_pid <= 0) return;
    pid_t r;
    do r = ::waitpid(m_pid, nullptr, 0);
    while (r < 0 && errno == EINTR);
    m_pid = -1;
    // The release socket is closed as well, so a suspended child that is reaped without being
    // released leaves nothing open.
    CloseFd(m_releaseFd);
}

}  // namespace platform
