#include <algorithm>

#include "common/PathJoin.h"
#include "platform/CopyFile.h"
#include "platform/CopyScratch.h"
#include "platform/FileOps.h"
#include "writer/job/MapWin32Error.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/StopFlag.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"
#include "writer/stages/ImagePartsToCopy.h"

namespace {

// Called by the copy before its first byte and after each chunk: a set stop byte
// cancels the copy (which then removes its partial destination); a chunk moves the
// bar within the range's slice.
bool CopyProgressRoutine(void* context, platform::enCopyEvent event, uint64_t total,
                         uint64_t done) {
    auto* range = static_cast<ProgressRange*>(context);
    if (!range) return true;
    if (StopRequested(range->stop)) return false;
    if (event != platform::enCopyEvent::kChunkDone) return true;
    if (range->proxy) {
        // A source that grows while it is copied goes past the size the copy began
        // with; the bar stays at the end of the slice rather than running beyond it.
        const uint64_t counted = std::min(done, total);
        uint32_t value = range->lower;
        if (total != 0)
            value +=
                static_cast<uint32_t>(static_cast<double>(range->upper - range->lower) *
                                      static_cast<double>(counted) / static_cast<double>(total));
        range->proxy->OnProgress(static_cast<int32_t>(value));
    }
    return true;
}

cStringObj ParentOf(const cStringObj& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == cStringObj::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The question after a copy ran out of room: kResultOk to copy again, or the code that
// ends the copy.
uint32_t AskForRoom(const ProgressRange& range, const cStringObj& source,
                    const cStringObj& destination) {
    uint64_t size = 0;
    if (platform::FileSize(source, size) != 0) size = 0;
    uint64_t available = 0;
    if (platform::FreeSpace(ParentOf(destination), available) != 0) return kResultGeneral;
    if (!range.proxy) return kResultCancelled;
    if (range.proxy->AskFreeSpace(size, available) != iBrisoltDiskMgr::kAnswerOk)
        return kResultCancelled;
    return kResultOk;
}

// The slice of the next copy: it starts where the last one ended. A target inside the
// current slice would make the next slice run backwards.
bool MoveSlice(ProgressRange& range, uint32_t target) {
    if (target < range.lower || target < range.upper) return false;
    range.lower = range.upper;
    range.upper = target;
    return true;
}

}  // namespace

uint32_t cBrisoltDiskMgrImpl::CopyWithProgress(uint32_t target, ProgressRange& range,
                                               const cStringObj& source,
                                               const cStringObj& destination, bool overwrite) {
    if (destination.size() < 3 || !MoveSlice(range, target)) return kResultInvalidArgument;

    for (;;) {
        const uint32_t e = MapWin32Error(
            platform::CopyFile(source, destination, overwrite, &CopyProgressRoutine, &range));
        if (e == kResultOk) return kResultOk;
        if (e == kResultExists) {
            if (overwrite || !range.proxy) return e;
            if (range.proxy->AskOverwrite(ToNarrow(destination)) != iBrisoltDiskMgr::kAnswerYes)
                return e;
            overwrite = true;
            continue;
        }
        if (e == kResultDiskFull) {
            if (const uint32_t room = AskForRoom(range, source, destination); room != kResultOk)
                return room;
            continue;
        }
        return e;
    }
}

// The temporary copy is scratch: the rebuild reads it once and the job deletes it. It is
// not flushed, and the data the rebuild drops without reading is left out.
uint32_t cBrisoltDiskMgrImpl::CopyImageToTemp(uint32_t target, ProgressRange& range,
                                              const cStringObj& imageFile,
                                              const cStringObj& tempImage) {
    if (!MoveSlice(range, target)) return kResultInvalidArgument;
    std::vector<platform::sByteRange> parts;
    ImagePartsToCopy(imageFile, ActionTable(), parts);
    for (;;) {
        const uint32_t e = MapWin32Error(
            platform::CopyToScratch(imageFile, tempImage, parts, &CopyProgressRoutine, &range));
        if (e != kResultDiskFull) return e;
        if (const uint32_t room = AskForRoom(range, imageFile, tempImage); room != kResultOk)
            return room;
    }
}
