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

// Where a started tool's standard streams lead. A path "" stands for /dev/null.
struct sStreams {
    std::string input;
    std::string output;
    std::string errors;
    bool errorsWithOutput = false;  // errors go where the output goes, errors is unused
    bool appendOutput = false;      // otherwise the output file starts empty
    int outputFd = -1;              // when set, the output goes to this descriptor instead
};

// One started tool. Its standard input comes from input ("" for /dev/null), its
// output and errors go to output ("" for /dev/null). A tool still running when the
// object ends is asked to end (SIGTERM, which timeout(1) hands on to the program it
// guards, where SIGKILL would orphan that program) and reaped.
class cTool {
public:
    cTool(const std::vector<std::string>& argv, const std::string& input = "",
          const std::string& output = "") {
        sStreams streams;
        streams.input = input;
        streams.output = output;
        streams.errorsWithOutput = true;
        streams.appendOutput = true;
        Start(argv, streams);
    }
    cTool(const std::vector<std::string>& argv, const sStreams& streams) { Start(argv, streams); }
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
    void Start(const std::vector<std::string>& argv, const sStreams& streams) {
        if (argv.empty()) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, NullOr(streams.input), O_RDONLY, 0);
        if (streams.outputFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, streams.outputFd, 1);
        else
            posix_spawn_file_actions_addopen(
                &actions, 1, NullOr(streams.output),
                O_WRONLY | O_CREAT | (streams.appendOutput ? O_APPEND : O_TRUNC), 0644);
        if (streams.errorsWithOutput)
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, NullOr(streams.errors),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (::posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    static const char* NullOr(const std::string& path) {
        return path.empty() ? "/dev/null" : path.c_str();
    }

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

// A program named without a folder is looked up as FindTool does; a path stays as it is.
inline std::vector<std::string> Resolved(std::vector<std::string> argv) {
    if (!argv.empty() && argv[0].find('/') == std::string::npos) {
        const std::string found = FindTool(argv[0]);
        if (!found.empty()) argv[0] = found;
    }
    return argv;
}

// Runs a tool with its output into outputFile (made anew; "" for /dev/null) and its
// errors thrown away; its exit code, as cTool::Wait.
inline int Run(const std::vector<std::string>& argv, const std::string& outputFile = "") {
    sStreams streams;
    streams.output = outputFile;
    cTool tool(Resolved(argv), streams);
    return tool.Wait();
}

// Runs a tool and hands back what it wrote to its standard output (with its errors too
// when withErrors); its exit code, as cTool::Wait.
inline int Capture(const std::vector<std::string>& argv, std::string& output,
                   bool withErrors = false) {
    output.clear();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    sStreams streams;
    streams.outputFd = pipeFds[1];
    streams.errorsWithOutput = withErrors;
    cTool tool(Resolved(argv), streams);
    ::close(pipeFds[1]);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    return tool.Wait();
}

}  // namespace toolprocess
