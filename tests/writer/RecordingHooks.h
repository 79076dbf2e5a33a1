#pragma once
#include <string>
#include <utility>
#include <vector>

#include "writer/hooks/Hooks.h"

// Hooks that write down each call ("delete PATH FLAGS", "rmdir PATH", "temp", ...) and
// then do the real work with the system hooks, so that the files on the test's stick
// follow. Installed for the life of the object; the table is emptied afterwards.
class cRecordingHooks {
public:
    cRecordingHooks();
    ~cRecordingHooks();
    cRecordingHooks(const cRecordingHooks&) = delete;
    cRecordingHooks& operator=(const cRecordingHooks&) = delete;

    // The calls so far, oldest first.
    static std::vector<std::string>& Log();
    // A result that HookTempFile returns instead of making a file (0: make it).
    static uint32_t& TempFileFailure();
    // Calls that fail: a call whose log line starts with the text returns the code
    // instead of doing its work.
    static std::vector<std::pair<std::string, uint32_t>>& Failures();

    sHookTable& Table() { return m_table; }
    void Install() { InstallHooks(m_table); }

private:
    sHookTable m_table;
    sHookTable m_previous;
};
