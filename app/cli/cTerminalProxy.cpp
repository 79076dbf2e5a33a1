/*
 * Turns the job's percentage reports and its questions into terminal output on one stream.
 * Everything that writes to the stream runs under one mutex, so progress, questions and Ctrl-C
 * notes never interleave. OnProgress feeds cJobProgress the seconds since the proxy was built,
 * then calls Draw. Draw either rewrites one line in place or prints a plain line for each new
 * percentage. Each question goes through Ask, which first ends an open progress line, then answers
 * from --yes or --no, declines without a terminal, or reads a line with the lock released.
 */
#include "app/cli/cTerminalProxy.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drives/FormatByteSize.h"
#include "platform/Terminal.h"
#include "res/strings/StringTable.h"

namespace {

// A line already on screen is redrawn at most ten times a second while the percentage stays the
// same; a new percentage or a forced draw prints at once.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// A narrow terminal still gets a ten-cell bar, and the line is then cut at the width; a wide one
// gets no more than forty cells.
constexpr unsigned kShortestBar = 10;
constexpr unsigned kLongestBar = 40;

// The command line speaks English: the same texts the dialog shows in English.
std::string Text(uint32_t id) {
    return std::string(strings::LoadString(id, enUiLanguage::kEnglishUk));
}

std::string SpeedText(double bytesPerSecond) {
    char text[32];
    // Decimal megabytes: 12500000 bytes per second shows as "12.5 MB/s".
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / 1e6);
    return text;
}

std::string TimeText(double seconds) {
    // Rounded up, so 0.2 seconds left shows as 0:01 rather than 0:00; 3725 seconds gives 1:02:05,
    // and 125 gives 2:05.
    const auto whole = static_cast<long>(std::ceil(seconds));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld left", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld left", whole / 60, whole % 60);
    return text;
}

bool IsYes(const std::string& answer) {
    // Only these five spellings count; anything else, an empty line included, keeps the no answer.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

}  // namespace

// Whether the line is redrawn in place depends only on the stream being a terminal. The start time
// that speeds are measured from is taken when the proxy is built.
cTerminalProxy::cTerminalProxy(uint64_t imageBytes, enAnswers answers, std::FILE* stream,
                               bool interactive)
    : m_stream(stream),
      m_redraw(platform::IsTerminal(stream)),
      m_interactive(interactive),
      m_answers(answers),
      m_progress(imageBytes) {}

void cTerminalProxy::OnProgress(int32_t percent) {
    std::lock_guard guard(m_lock);
    const auto stageBefore = m_progress.Stage();
    // Seconds since construction; cJobProgress only needs a fixed start, and the steady clock
    // never runs back.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
    m_progress.Report(percent, elapsed.count());
    // A change of stage forces a draw past the rate limit, so a new stage name is never held back.
    Draw(m_progress.Stage() != stageBefore);
}

// "42%", what the job does, and its speed and time left when they are known.
std::vector<std::string> cTerminalProxy::StatusParts() const {
    std::vector<std::string> parts{std::to_string(m_progress.Percent()) + "%",
                                   cJobProgress::StageText(m_progress.Stage())};
    // The speed is that of the copies; the time left counts from the last speed.
    const cJobProgress::enStage stage = m_progress.Stage();
    // Speed is shown only in the copy stages, where the percentage follows the bytes.
    const bool copying =
        stage == cJobProgress::enStage::kCopyingImage || stage == cJobProgress::enStage::kWriting;
    if (copying && m_progress.BytesPerSecond() > 0)
        parts.push_back(SpeedText(m_progress.BytesPerSecond()));
    if (const double left = m_progress.SecondsLeft(); left >= 0) parts.push_back(TimeText(left));
    return parts;
}

void cTerminalProxy::Draw(bool force) {
    const std::vector<std::string> parts = StatusParts();
    if (m_redraw) {
        const auto now = std::chrono::steady_clock::now();
        // The draw is skipped only when a line is already open, nothing forced it, under 100 ms
        // have passed and the percent is unchanged; the first draw always prints.
        if (!force && m_lineOpen && now - m_lastDraw < kRedrawInterval &&
            m_progress.Percent() == m_lastPrinted)
            return;
        m_lastDraw = now;
        m_lastPrinted = m_progress.Percent();
        std::string status;
        // Parts are joined by two spaces, e.g. "42%  writing to the stick  12.5 MB/s  2:05 left".
        for (const std::string& part : parts) status += (status.empty() ? "" : "  ") + part;
        // The bar takes what the terminal's width leaves, within limits.
        const unsigned width = platform::TerminalColumns(m_stream);
        // Four columns go to "[", "] " and one spare. A status wider than the terminal leaves 0,
        // which the clamp raises to ten. For example, width 80 and a 30-character status give room
        // 46, so the bar is 40 cells.
        const unsigned room =
            width > status.size() + 4 ? width - static_cast<unsigned>(status.size()) - 4 : 0;
        const unsigned bar = std::clamp(room, kShortestBar, kLongestBar);
        // Integer division rounds down: a 40-cell bar at 42% fills 16 cells, and it fills
        // completely only at 100.
        const unsigned filled = bar * static_cast<unsigned>(m_progress.Percent()) / 100;
        std::string line;
        line.reserve(bar + status.size() + 3);
        line.append(1, '[')
            .append(filled, '#')
            .append(bar - filled, '-')
            .append("] ")
            .append(status);
        // Cut to width-1 characters so that the text stops before the last column, since a line
        // that wraps could not be rewritten by the carriage return alone.
        if (line.size() >= width) line.resize(width - 1);
        // Back to the line's start, the new text, and the rest of the old one cleared.
        std::fprintf(m_stream, "\r%s\033[K", line.c_str());
        // The cursor now sits at the end of an unfinished line, which BreakLine ends before any
        // other output.
        m_lineOpen = true;
    } else {
        // Without a terminal, force is ignored and only a new percentage prints, so a log gets at
        // most one line per percent.
        if (m_progress.Percent() == m_lastPrinted) return;
        m_lastPrinted = m_progress.Percent();
        // For example, "42% writing to the stick, 12.5 MB/s, 2:05 left"; parts always holds the
        // percent and the stage, so indices 0 and 1 exist.
        std::string line = parts[0] + " " + parts[1];
        for (size_t i = 2; i < parts.size(); ++i) line += ", " + parts[i];
        std::fprintf(m_stream, "%s\n", line.c_str());
    }
    // Flushed so each update shows at once, whatever buffering the stream has.
    std::fflush(m_stream);
}

void cTerminalProxy::BreakLine() {
    // Called with m_lock held; it does nothing while no redrawn line is open, so plain-line output
    // gets no blank lines.
    if (!m_lineOpen) return;
    std::fputc('\n', m_stream);
    m_lineOpen = false;
}

uint32_t cTerminalProxy::Ask(const std::string& question, uint32_t yes, uint32_t no) {
    // A unique_lock, because the lock is dropped while the user's line is awaited.
    std::unique_lock guard(m_lock);
    BreakLine();
    // Starts as the no value, which both the --no path and the declined path return.
    uint32_t answer = no;
    switch (m_answers) {
        case enAnswers::kYes:
            std::fprintf(m_stream, "%s\n  yes (--yes)\n", question.c_str());
            answer = yes;
            break;
        case enAnswers::kNo:
            std::fprintf(m_stream, "%s\n  no (--no)\n", question.c_str());
            break;
        case enAnswers::kAsk:
            if (!m_interactive) {
                std::fprintf(m_stream,
                             "%s\n  declined: no terminal to ask on (--yes answers yes, --no "
                             "answers no)\n",
                             question.c_str());
                break;
            }
            std::fprintf(m_stream, "%s (y/N) ", question.c_str());
            std::fflush(m_stream);
            {
                // The Ctrl-C notes may print while the user thinks.
                guard.unlock();
                std::string line;
                // While the read waits, OnInterrupt may print from another thread; the lock is
                // taken back before anything more is written.
                const bool read = platform::ReadAnswerLine(line);
                guard.lock();
                // A failed read leaves the cursor after the prompt, so a line end is added, and
                // the answer stays no.
                if (!read) std::fputc('\n', m_stream);
                if (read && IsYes(line)) answer = yes;
            }
            break;
    }
    std::fflush(m_stream);
    return answer;
}

uint32_t cTerminalProxy::AskQuestion(const cStringObj& text, uint32_t stringId) {
    // An empty text falls back to the string table's English text for stringId; the no answer is
    // 0.
    return Ask(text.empty() ? Text(stringId) : text, iBrisoltDiskMgr::kAnswerYes, 0);
}

uint32_t cTerminalProxy::AskOverwrite(const std::string& path) {
    // The question asks about all existing files: one yes answers the rest of the job's.
    if (m_overwriteAll) return iBrisoltDiskMgr::kAnswerYes;
    const uint32_t answer = Ask(strings::FormatString(Text(strings::kAskOverwrite), {path}),
                                iBrisoltDiskMgr::kAnswerYes, 0);
    // Only a yes is remembered; after a no, the next existing file asks again.
    if (answer == iBrisoltDiskMgr::kAnswerYes) m_overwriteAll = true;
    return answer;
}

uint32_t cTerminalProxy::AskFormat(const cStringObj& rootPath) {
    // The root path fills both placeholders of the format question's text.
    return Ask(strings::FormatString(Text(strings::kAskFormat), {rootPath, rootPath}),
               iBrisoltDiskMgr::kAnswerYes, 0);
}

uint32_t cTerminalProxy::AskFreeSpace(uint64_t required, uint64_t available) {
    const std::string question = strings::FormatString(
        Text(strings::kAskFreeSpace),
        {FormatByteSize(static_cast<int64_t>(required), enUiLanguage::kEnglishUk),
         FormatByteSize(static_cast<int64_t>(available), enUiLanguage::kEnglishUk)});
    // --yes would otherwise say "room was made" for ever: nobody frees space while
    // the program answers for itself, so the same figures again end the job.
    if (m_answers == enAnswers::kYes && required == m_lastRequired &&
        available == m_lastAvailable) {
        // This path prints without Ask, so it takes the lock and ends the progress line itself.
        std::lock_guard guard(m_lock);
        BreakLine();
        std::fprintf(m_stream, "%s\n  cancelled: no room was made since the last answer\n",
                     question.c_str());
        std::fflush(m_stream);
        return iBrisoltDiskMgr::kAnswerCancel;
    }
    // Saved for each question that is asked. For example, after 8 GB required and 2 GB free, a
    // repeat of those same figures under --yes is cancelled, while 8 GB and 3 GB is asked again.
    m_lastRequired = required;
    m_lastAvailable = available;
    // Here yes is kAnswerOk and no is kAnswerCancel, unlike the other questions' yes and 0.
    return Ask(question, iBrisoltDiskMgr::kAnswerOk, iBrisoltDiskMgr::kAnswerCancel);
}

uint32_t cTerminalProxy::OnProcessStarted(uint32_t) {
    // Returns 1 for every process id without acting on it.
    return 1;
}

void cTerminalProxy::OnInterrupt(int count) {
    std::lock_guard guard(m_lock);
    // A count no higher than one already noted prints nothing, so each note appears once.
    if (count <= m_interruptsNoted) return;
    BreakLine();
    if (m_interruptsNoted == 0)
        std::fprintf(m_stream, "%s the job stops and takes back what it wrote.\n",
                     Text(strings::kCancelling).c_str());
    else if (m_interruptsNoted == 1)
        std::fprintf(m_stream,
                     "Still taking back what the job wrote; the program ends when that is "
                     "done.\n");
    // Capped at 2, so a third or later press prints nothing more.
    m_interruptsNoted = std::min(count, 2);
    std::fflush(m_stream);
}

void cTerminalProxy::Finish() {
    std::lock_guard guard(m_lock);
    BreakLine();
    std::fflush(m_stream);
}
