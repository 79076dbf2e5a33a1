#pragma once
#include <cstdint>

// Where the job's progress stands, in percent, as its steps begin and end. The job and
// its stages report at these marks; a front end reads them back to tell which step runs.
namespace progressmarks {
// The stick checked and ready.
inline constexpr int32_t kPrepared = 3;
// The copy of the image to the temporary folder runs from here to the next mark.
inline constexpr int32_t kTempCopyStart = 5;
inline constexpr int32_t kTempCopyEnd = 7;
// The image's files taken out and the small image rebuilt; the copies to the stick start.
inline constexpr int32_t kRebuildStart = 20;
// The rebuilt image on the stick, then the chosen image.
inline constexpr int32_t kRebuiltImageEnd = 35;
inline constexpr int32_t kChosenImageEnd = 95;
// The live marker renamed; the boot loader's turn.
inline constexpr int32_t kLiveMarkerRenamed = 97;
inline constexpr int32_t kDone = 100;
}  // namespace progressmarks
