/*
 * Folds the platform's system error numbers into the writer's result codes with one switch.
 * Related errors share a code: the three not-found errors all give kResultNotFound, and any number
 * not listed becomes kResultGeneral.
 */
#include "writer/job/MapWin32Error.h"

#include "common/Win32Error.h"
#include "writer/job/ResultCodes.h"

uint32_t MapWin32Error(uint32_t systemError) {
    switch (systemError) {
        case win32::kSuccess:
            return kResultOk;
        case win32::kFileNotFound:
        case win32::kPathNotFound:
        case win32::kBadNetPath:
            return kResultNotFound;
        case win32::kAccessDenied:
        case win32::kNetworkAccessDenied:
        case win32::kLogonFailure:
            return kResultAccessDenied;
        case win32::kNoMoreFiles:
            return kResultNoMoreFiles;
        case win32::kWriteProtect:
            return kResultWriteProtected;
        case win32::kNotReady:
            return kResultNotReady;
        case win32::kSharingViolation:
        case win32::kLockViolation:
        // A lock violation and a locked drive also count as a sharing violation, so callers handle
        // every in-use case alike.
        case win32::kDriveLocked:
            return kResultSharingViolation;
        case win32::kFileExists:
        case win32::kAlreadyExists:
            return kResultExists;
        case win32::kDiskFull:
            return kResultDiskFull;
        case win32::kRequestAborted:
            return kResultCancelled;
        default:
            return kResultGeneral;
    }
}
