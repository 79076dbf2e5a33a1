#include "writer/hooks/Hooks.h"

namespace {
// The one piece of process-wide state the writer has: filled on the user-interface
// thread before any job starts, only read afterwards.
sHookTable g_hooks;
}  // namespace

const sHookTable& Hooks() {
    return g_hooks;
}

void InstallHooks(const sHookTable& table) {
    g_hooks = table;
}

sHookTable SystemHookTable() {
    sHookTable table;
    table.HookMakeDirs = &SystemMakeDirs;
    table.HookCopyFile = &SystemCopyFile;
    table.HookDeleteFile = &SystemDeleteFile;
    table.HookTempFile = &SystemTempFile;
    table.HookRemoveDir = &SystemRemoveDir;
    table.HookMoveFile = &SystemMoveFile;
    table.HookRunProcess = &SystemRunProcess;
    return table;
}
