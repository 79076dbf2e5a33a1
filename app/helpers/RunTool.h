#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs a system tool with an argument vector (no shell) and waits for its end.
// False when it could not be started or waited for; exitCode is its exit status.
bool RunTool(const std::string& program, const std::vector<std::string>& arguments,
             uint32_t& exitCode);

// The program to run for a tool: the environment variable's value when it is set and
// not empty (tests stand a program of theirs in), else the first of the system's
// folders that holds name, else name itself, looked up on PATH.
std::string ToolProgram(const char* variable, const std::string& name);
