#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "app/cli/cJobProgress.h"
#include "writer/job/iBrisoltDiskMgr.h"

// The write job's user interface on a terminal. Progress goes to the error stream: on a
// terminal one line redrawn in place (bar, percent, what the job does, speed, time
// left); otherwise one plain line for each new percentage. Questions are asked on the
// terminal and answered with y or n, unless --yes or --no answers them all; with
// neither and no terminal to ask on, a question is declined with a line that names the
// option that answers it. The texts of the questions are the dialog's.
class cTerminalProxy final : public iBrisoltDiskMgr::UIProxy {
public:
    enum class enAnswers { kAsk, kYes, kNo };

    // imageBytes: the size of the chosen image, which turns percentages into speed.
    // stream: where progress and questions go; interactive: answers can be read from
    // standard input and the stream is a terminal.
    cTerminalProxy(uint64_t imageBytes, enAnswers answers, std::FILE* stream, bool interactive);

    void OnNotify(uint32_t) override {}
    void OnProgress(int32_t percent) override;
    uint32_t AskQuestion(const cStringObj& text, uint32_t stringId) override;
    uint32_t AskOverwrite(const std::string& path) override;
    uint32_t AskFormat(const cStringObj& rootPath) override;
    uint32_t AskFreeSpace(uint64_t required, uint64_t available) override;
    uint32_t OnProcessStarted(uint32_t processId) override;

    // Ctrl-C was pressed `count` times so far (called from another thread): the first
    // says the job is stopping, the second that the roll-back goes on to its end.
    void OnInterrupt(int count);
    // Ends the redrawn line before the result is printed.
    void Finish();

private:
    uint32_t Ask(const std::string& question, uint32_t yes, uint32_t no);
    void Draw(bool force);
    void BreakLine();
    std::vector<std::string> StatusParts() const;

    std::mutex m_lock;  // progress, questions and the Ctrl-C notes share the stream
    std::FILE* m_stream;
    bool m_redraw;  // a terminal: the line is redrawn in place
    bool m_interactive;
    enAnswers m_answers;
    cJobProgress m_progress;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_lastDraw{};
    int32_t m_lastPrinted = -1;
    bool m_lineOpen = false;  // a redrawn line waits for its line end
    int m_interruptsNoted = 0;
    bool m_overwriteAll = false;  // "overwrite all existing files?" was answered yes
    uint64_t m_lastRequired = 0, m_lastAvailable = 0;  // the last free-space question
};
