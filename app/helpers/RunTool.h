#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs a system tool from its full path with an argument vector (no shell) and a
// clean environment (a fixed PATH and the C locale, nothing of the caller's), with
// the helper's held signals still held, and waits for its end. False when it could
// not be started or waited for; exitCode is its exit status.
bool RunTool(const std::string& program, const std::vector<std::string>& arguments,
             uint32_t& exitCode);

// The program to run for a tool: its fixed path on the system, or in a helper built
// for the tests the test setting's value when it is set (a stand-in program).
std::string ToolProgram(const char* setting, const char* systemPath);
