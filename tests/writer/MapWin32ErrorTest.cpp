/*
 * Checks MapWin32Error two ways: one test pins raw Win32-style numbers to exact result words, with
 * several inputs sharing one result, and the other first passes errno values through
 * platform::ErrnoToWin32. A change to either mapping then shows up as a named result code moving.
 */
#include "writer/job/MapWin32Error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/ErrnoToWin32.h"
#include "writer/job/ResultCodes.h"

namespace {

TEST(MapWin32Error, FollowsTheTable) {
    struct sCase {
        uint32_t error;
        uint32_t result;
    };
    // 0 maps to 0. The values 1, 4, 17, 31, 1234 and 0xFFFFFFFF sit outside every group, and each
    // expects 0x80000040.
    const sCase cases[] = {
        {0, 0},
        {2, 0x800000c5},
        {3, 0x800000c5},
        {53, 0x800000c5},
        {5, 0x80000045},
        {65, 0x80000045},
        {1326, 0x80000045},
        {18, 0x80000056},
        {19, 0x8000005f},
        {21, 0x80000063},
        {32, 0x8000004f},
        {33, 0x8000004f},
        {108, 0x8000004f},
        {80, 0x800000d1},
        {183, 0x800000d1},
        {112, 0x80000062},
        {1235, 0x80000051},
        {1, 0x80000040},
        {4, 0x80000040},
        {17, 0x80000040},
        {31, 0x80000040},
        {1234, 0x80000040},
        {0xFFFFFFFF, 0x80000040},
    };
    // Streaming the input makes a failing row name the number that broke.
    for (const auto& c : cases) EXPECT_EQ(MapWin32Error(c.error), c.result) << c.error;
}

TEST(MapWin32Error, SystemErrorsReachTheirCodes) {
    struct sCase {
        int error;
        uint32_t result;
    };
    // Errors with no row of their own, such as EIO and EINVAL, are expected to land on
    // kResultGeneral.
    const sCase cases[] = {
        {ENOENT, kResultNotFound},
        {ENOTDIR, kResultNotFound},
        {EACCES, kResultAccessDenied},
        {EPERM, kResultAccessDenied},
        {EISDIR, kResultAccessDenied},
        {EROFS, kResultWriteProtected},
        {ENOMEDIUM, kResultNotReady},
        {ENXIO, kResultNotReady},
        {EBUSY, kResultSharingViolation},
        {EEXIST, kResultExists},
        {ENOSPC, kResultDiskFull},
        {EDQUOT, kResultDiskFull},
        {EFBIG, kResultDiskFull},
        {ECANCELED, kResultCancelled},
        {EIO, kResultGeneral},
        {EINVAL, kResultGeneral},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapWin32Error(platform::ErrnoToWin32(c.error)), c.result) << c.error;
}

}  // namespace
