#pragma once
#include <cstdint>

// Where the job's progress stands, in percent, as its steps begin and end. The job and
// its stages report at these marks; a front end reads them back to tell which step runs.
namespace progressmarks {
inline constexpr int32_t kPrepared = 3;            // the stick checked and ready
inline constexpr int32_t kTempCopyStart = 5;       // the image copied to the temporary folder
inline constexpr int32_t kTempCopyEnd = 7;         // from 5 to 7
inline constexpr int32_t kRebuildStart = 20;       // the image's files taken and rebuilt before
inline constexpr int32_t kRebuiltImageEnd = 35;    // the rebuilt image copied to the stick,
inline constexpr int32_t kChosenImageEnd = 95;     // then the chosen image, up to 95
inline constexpr int32_t kLiveMarkerRenamed = 97;  // the boot loader's turn comes after
inline constexpr int32_t kDone = 100;
}  // namespace progressmarks
