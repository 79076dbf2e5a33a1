#pragma once
// Outside tools a test runs itself, each from a program path and an argument vector,
// never through a shell, so that no folder or file name can change the command.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace toolprocess {

// The full path of a program found on PATH or in the system folders that a plain
// user's PATH often leaves out (sfdisk and mkfs.fat live there); "" when missing.
inline std::string FindTool(const std::string& name) {
    std::string folders = ::getenv("PATH") ? ::getenv("PATH") : "";
    folders += ":/usr/local/sbin:/usr/sbin:/sbin";
    size_t begin = 0;
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(begin, end - begin);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        begin = end + 1;
    }
    return "";
}

// One started tool. Its standard input comes from input ("" for /dev/null), its
// output and errors go to output ("" for /dev/null). A tool still running when the
// object ends is asked to end (SIGTERM, which timeout(1) hands on to the program it
// guards, where SIGKILL would orphan that program) and reaped.
class cTool {
public:
    cTool(const std::vector<std::string>& argv, const std::string& input = "",
          const std::string& output = "") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                         O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (::posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~cTool() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            Wait();
        }
    }
    cTool(const cTool&) = delete;
    cTool& operator=(const cTool&) = delete;

    bool Started() const { return m_pid > 0 || m_status >= 0; }

    // Whether it has ended, without waiting.
    bool Ended() {
        if (m_pid <= 0) return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        Finish(status);
        return true;
    }

    // Its exit code once it ends: 128 plus the signal that ended it, -1 when it
    // never started.
    int Wait() {
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            Finish(status);
        }
        return m_status;
    }

    void Signal(int number) {
        if (m_pid > 0) ::kill(m_pid, number);
    }

private:
    void Finish(int status) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
    }

    pid_t m_pid = -1;
    int m_status = -1;
};

// Runs a tool to its end; its exit code, as cTool::Wait.
inline int RunTool(const std::vector<std::string>& argv, const std::string& input = "",
                   const std::string& output = "") {
    cTool tool(argv, input, output);
    return tool.Wait();
}

}  // namespace toolprocess
