#pragma once
#include <cstdio>
#include <string>

// What a terminal front end needs of the system: whether a stream is a terminal, how
// wide it is, Ctrl-C and the other requests to end, and one line typed in answer to a
// question.
namespace platform {

// True when the stream is connected to a terminal.
bool IsTerminal(std::FILE* stream);

// Columns of the terminal behind the stream; 80 when it does not say.
unsigned TerminalColumns(std::FILE* stream);

// Calls handler on every SIGINT (Ctrl-C), SIGTERM (the system or kill) and SIGHUP (the
// terminal closed) from now on, and ignores SIGPIPE: each of them would otherwise end
// the program in the middle of a job, with half a stick and nothing taken back. Once
// one has come, a question waiting for an answer ends. The handler may only touch
// lock-free atomics.
void CatchInterrupts(void (*handler)(int));

// One line from standard input, without its line end; false at the end of input, on
// an error, or once a request to end has come (before or during the wait).
bool ReadAnswerLine(std::string& line);

}  // namespace platform
