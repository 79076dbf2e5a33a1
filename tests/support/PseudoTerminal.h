#pragma once
// A program run on a terminal of its own: a pseudo-terminal whose far end is the
// program's standard input, output and error and its controlling terminal, so that
// what a user types, Ctrl-C included, reaches it as from a keyboard.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

class cPseudoTerminal {
public:
    explicit cPseudoTerminal(const std::vector<std::string>& argv) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
        const char* name = ::ptsname(m_master);
        if (!name) return;
        const std::string terminal = name;
        // The test holds the far end open too: otherwise the terminal hangs up when the
        // program ends, and what it wrote last may be gone before it is read.
        m_slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_slave < 0) return;
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A session of its own: the terminal opened first becomes its controlling one.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (::posix_spawn(&m_pid, args[0], &actions, &attributes, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    ~cPseudoTerminal() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_slave >= 0) ::close(m_slave);
        if (m_master >= 0) ::close(m_master);
    }
    cPseudoTerminal(const cPseudoTerminal&) = delete;
    cPseudoTerminal& operator=(const cPseudoTerminal&) = delete;

    bool Started() const { return m_pid > 0; }

    // Reads what the program wrote until text appears in it or the time is up; true
    // when it appeared. Everything read stays in Output().
    bool WaitFor(const std::string& text, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_output.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
        }
        return true;
    }

    // Types text as the user would (a "\x03" is Ctrl-C).
    void Type(const std::string& text) {
        if (m_master >= 0) {
            const ssize_t ignored = ::write(m_master, text.data(), text.size());
            (void)ignored;
        }
    }

    // Sends the program a signal, as the system or a closing terminal would.
    void Signal(int number) {
        if (m_pid > 0) ::kill(m_pid, number);
    }

    // Reads the rest of the output and waits for the end; the exit code, 128 plus the
    // signal that ended it, or -1 when it did not end within the limit.
    int Finish(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                // The far end stays open, so the rest is read until nothing more comes.
                while (ReadSome(200)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ReadSome(100);
        }
        return -1;
    }

    const std::string& Output() const { return m_output; }

private:
    bool ReadSome(int milliseconds) {
        pollfd fd{m_master, POLLIN, 0};
        if (::poll(&fd, 1, milliseconds) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0) return false;
        m_output.append(buffer, static_cast<size_t>(n));
        return true;
    }

    void Wait() {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    int m_master = -1;
    int m_slave = -1;
    pid_t m_pid = -1;
    std::string m_output;
};
