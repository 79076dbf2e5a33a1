#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cFd.h"

// Runs a system tool from its full path with an argument vector (no shell) and a
// clean environment (a fixed PATH and the C locale, nothing of the caller's), with
// the helper's held signals still held, and waits for its end. False when it could
// not be started or waited for; exitCode is its exit status.
bool RunTool(const std::string& program, const std::vector<std::string>& arguments,
             uint32_t& exitCode);

// The same, with one descriptor the helper opened and checked left open in the tool;
// an argument HandedOverPath(handedOver) makes the tool open that very file, where
// a path could lead to another one swapped in after the checks.
bool RunTool(const std::string& program, const std::vector<std::string>& arguments,
             const platform::cFd& handedOver, uint32_t& exitCode);

// How a tool started with handedOver names it: "/proc/self/fd/N".
std::string HandedOverPath(const platform::cFd& handedOver);

// The program to run for a tool: its fixed path on the system, or in a helper built
// for the tests the test setting's value when it is set (a stand-in program).
std::string ToolProgram(const char* setting, const char* systemPath);
