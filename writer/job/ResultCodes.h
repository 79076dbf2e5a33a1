#pragma once
#include <cstdint>

// The writer's result codes. 0 is success; every failure has the top bit set and is
// told from success by the sign of the code's signed view.
inline constexpr uint32_t kResultOk = 0;
inline constexpr uint32_t kResultActivated = 1;   // ActivatePartition set the flag; stays inside
inline constexpr uint32_t kResultDirExisted = 3;  // HookMakeDirs only; never leaves the writer
inline constexpr uint32_t kResultGeneral = 0x80000040;
inline constexpr uint32_t kResultAccessDenied = 0x80000045;
inline constexpr uint32_t kResultInvalidArgument = 0x80000046;
inline constexpr uint32_t kResultItemMissing = 0x8000004c;
inline constexpr uint32_t kResultSharingViolation = 0x8000004f;
inline constexpr uint32_t kResultCancelled = 0x80000051;
inline constexpr uint32_t kResultNoMoreFiles = 0x80000056;
inline constexpr uint32_t kResultWriteProtected = 0x8000005f;
inline constexpr uint32_t kResultDiskFull = 0x80000062;
inline constexpr uint32_t kResultNotReady = 0x80000063;
inline constexpr uint32_t kResultFileNotOpen = 0x8000006b;
inline constexpr uint32_t kResultOpenImageFailed = 0x800000c0;
inline constexpr uint32_t kResultNotFound = 0x800000c5;
inline constexpr uint32_t kResultBadPatchFile = 0x800000ca;
inline constexpr uint32_t kResultRebuildFailed = 0x800000cb;
inline constexpr uint32_t kResultExists = 0x800000d1;

// Detail code stored when the formatting helper reports that the drive cannot be
// partitioned or formatted (exit code 4).
inline constexpr int32_t kDetailPartitionFailure = 1105;

inline constexpr bool IsFailure(uint32_t code) {
    return static_cast<int32_t>(code) < 0;
}
