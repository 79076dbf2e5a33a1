#include "tests/writer/RecordingHooks.h"

namespace {

std::vector<std::string> g_log;
uint32_t g_tempFailure = 0;

uint32_t RecMakeDirs(const cStringObj& path) {
    g_log.push_back("mkdirs " + path);
    return SystemMakeDirs(path);
}
uint32_t RecCopyFile(const cStringObj& source, const cStringObj& destination, uint32_t flags) {
    g_log.push_back("copy " + source + " " + destination + " " + std::to_string(flags));
    return SystemCopyFile(source, destination, flags);
}
uint32_t RecDeleteFile(const cStringObj& path, uint32_t flags) {
    g_log.push_back("delete " + path + " " + std::to_string(flags));
    return SystemDeleteFile(path, flags);
}
uint32_t RecTempFile(cStringObj& path) {
    g_log.push_back("temp");
    if (g_tempFailure != 0) return g_tempFailure;
    return SystemTempFile(path);
}
uint32_t RecRemoveDir(const cStringObj& path) {
    g_log.push_back("rmdir " + path);
    return SystemRemoveDir(path);
}
uint32_t RecMoveFile(const cStringObj& source, const cStringObj& destination, uint32_t flags) {
    g_log.push_back("move " + source + " " + destination + " " + std::to_string(flags));
    return SystemMoveFile(source, destination, flags);
}
uint32_t RecRunProcess(const cStringObj& program, const cVector<cStringObj>& arguments,
                       const cStringObj* workingDir, uint32_t* exitCode, uint32_t flags) {
    g_log.push_back("run " + program);
    return SystemRunProcess(program, arguments, workingDir, exitCode, flags);
}

}  // namespace

cRecordingHooks::cRecordingHooks() : m_previous(Hooks()) {
    g_log.clear();
    g_tempFailure = 0;
    m_table = {&RecMakeDirs,  &RecCopyFile, &RecDeleteFile, &RecTempFile,
               &RecRemoveDir, &RecMoveFile, &RecRunProcess};
    InstallHooks(m_table);
}

cRecordingHooks::~cRecordingHooks() {
    InstallHooks(m_previous);
}

std::vector<std::string>& cRecordingHooks::Log() {
    return g_log;
}
uint32_t& cRecordingHooks::TempFileFailure() {
    return g_tempFailure;
}
