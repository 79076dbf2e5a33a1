#pragma once
#include <cstdint>

#include "common/StringTypes.h"

// The seven replaceable operations the writer creates, copies, deletes and moves files
// and runs programs through. The table is process-wide and empty at start: the
// program installs SystemHookTable() once, before any job; tests install their own.
// Every hook returns a result code (0 success, failures negative on the signed view).

// HookCopyFile, HookMoveFile: replace an existing destination.
inline constexpr uint32_t kHookReplace = 1;
// HookDeleteFile: clear the read-only state first.
inline constexpr uint32_t kHookClearAttributes = 1;
// HookRunProcess: wait for the program's end and fetch its exit code.
inline constexpr uint32_t kHookWait = 1;
// HookRunProcess: no console window (no meaning on this system).
inline constexpr uint32_t kHookNoWindow = 2;

using HookMakeDirsFn = uint32_t (*)(const cStringObj& path);
using HookCopyFileFn = uint32_t (*)(const cStringObj& source, const cStringObj& destination,
                                    uint32_t flags);
using HookDeleteFileFn = uint32_t (*)(const cStringObj& path, uint32_t flags);
using HookTempFileFn = uint32_t (*)(cStringObj& path);
using HookRemoveDirFn = uint32_t (*)(const cStringObj& path);
using HookMoveFileFn = uint32_t (*)(const cStringObj& source, const cStringObj& destination,
                                    uint32_t flags);
// program: a path (or a name looked up on PATH); arguments: argv after the program
// name, passed as they are, never through a shell; workingDir null or empty: the caller's.
using HookRunProcessFn = uint32_t (*)(const cStringObj& program,
                                      const cVector<cStringObj>& arguments,
                                      const cStringObj* workingDir, uint32_t* exitCode,
                                      uint32_t flags);

struct sHookTable {
    HookMakeDirsFn HookMakeDirs = nullptr;
    HookCopyFileFn HookCopyFile = nullptr;
    HookDeleteFileFn HookDeleteFile = nullptr;
    HookTempFileFn HookTempFile = nullptr;
    HookRemoveDirFn HookRemoveDir = nullptr;
    HookMoveFileFn HookMoveFile = nullptr;
    HookRunProcessFn HookRunProcess = nullptr;
};

// The installed table, read by the writer.
const sHookTable& Hooks();
// Replaces the whole table; an empty sHookTable{} uninstalls every hook.
void InstallHooks(const sHookTable& table);

// The implementations on this system.
sHookTable SystemHookTable();

// HookMakeDirs: creates the directory and each missing ancestor, one path component
// at a time from the left (the leading "/" is the root and is not created). Returns
// 0 when the last directory was created, kResultDirExisted when it existed already,
// or the first failure; directories created before a failure stay.
uint32_t SystemMakeDirs(const cStringObj& path);
// HookCopyFile: copies contents; without kHookReplace an existing destination gives kResultExists.
uint32_t SystemCopyFile(const cStringObj& source, const cStringObj& destination, uint32_t flags);
// HookDeleteFile: a read-only file is refused (kResultAccessDenied) unless
// kHookClearAttributes is set, which makes it writable first.
uint32_t SystemDeleteFile(const cStringObj& path, uint32_t flags);
// HookTempFile: a new empty file with a unique name in the temporary directory.
uint32_t SystemTempFile(cStringObj& path);
// HookRemoveDir: removes an empty directory.
uint32_t SystemRemoveDir(const cStringObj& path);
// HookMoveFile: renames; without kHookReplace an existing destination gives kResultExists.
uint32_t SystemMoveFile(const cStringObj& source, const cStringObj& destination, uint32_t flags);
// HookRunProcess: starts the program. With kHookWait it waits for its end (no time
// limit), stores the exit code when exitCode is not null and returns 0 whatever the
// code; without it, it returns once the program runs. A program that does not exist
// gives kResultNotFound. A helper in the product directory runs through pkexec when
// this process is not root (platform/HelperCommand.h); when pkexec does not let it run
// (the password prompt declined, the user not authorised) the result is
// kResultAccessDenied and the exit code is left as it was.
uint32_t SystemRunProcess(const cStringObj& program, const cVector<cStringObj>& arguments,
                          const cStringObj* workingDir, uint32_t* exitCode, uint32_t flags);
