/*
 * Recording hook table. Each Rec function logs a line for its call, returns a scripted failure
 * code when one matches, and otherwise forwards to the matching System function so real files
 * change. The state is file-level globals shared by every instance. The constructor clears it,
 * saves the active table and installs the recording one; the destructor puts the saved table back.
 */
#include "tests/writer/RecordingHooks.h"

namespace {

std::vector<std::string> g_log;
uint32_t g_tempFailure = 0;
std::vector<std::pair<std::string, uint32_t>> g_failures;

// Writes the call down; a failure code when the call is one that must fail, else 0.
uint32_t Note(std::string line) {
    g_log.push_back(std::move(line));
    for (const auto& [start, code] : g_failures)
        if (g_log.back().rfind(start, 0) == 0) return code;
    return 0;
}

uint32_t RecMakeDirs(const cStringObj& path) {
    if (const uint32_t failure = Note("mkdirs " + path)) return failure;
    return SystemMakeDirs(path);
}
uint32_t RecCopyFile(const cStringObj& source, const cStringObj& destination, uint32_t flags) {
    if (const uint32_t failure =
            Note("copy " + source + " " + destination + " " + std::to_string(flags)))
        return failure;
    return SystemCopyFile(source, destination, flags);
}
uint32_t RecDeleteFile(const cStringObj& path, uint32_t flags) {
    if (const uint32_t failure = Note("delete " + path + " " + std::to_string(flags)))
        return failure;
    return SystemDeleteFile(path, flags);
}
uint32_t RecTempFile(cStringObj& path) {
    if (const uint32_t failure = Note("temp")) return failure;
    // Checked after the scripted failures, so a Failures entry for "temp" wins over
    // TempFileFailure.
    if (g_tempFailure != 0) return g_tempFailure;
    return SystemTempFile(path);
}
uint32_t RecRemoveDir(const cStringObj& path) {
    if (const uint32_t failure = Note("rmdir " + path)) return failure;
    return SystemRemoveDir(path);
}
uint32_t RecMoveFile(const cStringObj& source, const cStringObj& destination, uint32_t flags) {
    if (const uint32_t failure =
            Note("move " + source + " " + destination + " " + std::to_string(flags)))
        return failure;
    return SystemMoveFile(source, destination, flags);
}
uint32_t RecRunProcess(const cStringObj& program, const cVector<cStringObj>& arguments,
                       const cStringObj* workingDir, uint32_t* exitCode, uint32_t flags) {
    // Only the program is logged, so a failure entry can target a program but not its arguments.
    if (const uint32_t failure = Note("run " + program)) return failure;
    return SystemRunProcess(program, arguments, workingDir, exitCode, flags);
}

}  // namespace

// m_previous is taken before InstallHooks, so the destructor restores whatever table was active.
cRecordingHooks::cRecordingHooks() : m_previous(Hooks()) {
    g_log.clear();
    g_tempFailure = 0;
    g_failures.clear();
    m_table = {&RecMakeDirs,  &RecCopyFile, &RecDeleteFile, &RecTempFile,
               &RecRemoveDir, &RecMoveFile, &RecRunProcess};
    InstallHooks(m_table);
}

// The log is left intact so it can still be read afterwards; the next instance's constructor
// clears it.
cRecordingHooks::~cRecordingHooks() {
    InstallHooks(m_previous);
    g_failures.clear();
}

std::vector<std::string>& cRecordingHooks::Log() {
    return g_log;
}
uint32_t& cRecordingHooks::TempFileFailure() {
    return g_tempFailure;
}

std::vector<std::pair<std::string, uint32_t>>& cRecordingHooks::Failures() {
    return g_failures;
}
