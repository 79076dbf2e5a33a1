#pragma once
#include <cstdint>

// System error numbers as the platform layer reports them. The writer maps them to
// its result codes with one table, so the numbers are the classic Win32 values.
namespace win32 {
inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kNoMoreFiles = 18;
inline constexpr uint32_t kWriteProtect = 19;
inline constexpr uint32_t kNotReady = 21;
inline constexpr uint32_t kSharingViolation = 32;
inline constexpr uint32_t kLockViolation = 33;
inline constexpr uint32_t kBadNetPath = 53;
inline constexpr uint32_t kNetworkAccessDenied = 65;
inline constexpr uint32_t kFileExists = 80;
inline constexpr uint32_t kDriveLocked = 108;
inline constexpr uint32_t kDiskFull = 112;
inline constexpr uint32_t kAlreadyExists = 183;
inline constexpr uint32_t kRequestAborted = 1235;
inline constexpr uint32_t kLogonFailure = 1326;
// Anything the result table does not list; it maps to the general failure.
inline constexpr uint32_t kGeneric = 31;  // ERROR_GEN_FAILURE
}  // namespace win32
