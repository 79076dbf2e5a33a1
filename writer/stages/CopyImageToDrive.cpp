#include "common/PathJoin.h"
#include "platform/FileOps.h"
#include "writer/job/ProgressMarks.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {
constexpr const char* kRebuiltImageName = "brisolt/brisoltusb.iso";
constexpr const char* kChosenImageName = "brisolt/brisolt.iso";
}  // namespace

uint32_t cBrisoltDiskMgrImpl::CopyImageToDrive(uint8_t* cancelFlag, CreatedItems& createdItems,
                                               const cStringObj& imageFile,
                                               const cStringObj& tempImage,
                                               const cStringObj& rootPath,
                                               iBrisoltDiskMgr::UIProxy* proxy) {
    // The folder "brisolt" exists already: the extraction of its help folder made it.
    // An image that replaced one the stick held before is not listed: a roll-back takes
    // back only what the job created.
    ProgressRange range{proxy, 0, progressmarks::kRebuildStart, cancelFlag};
    cStringObj destination = PathJoin(rootPath, kRebuiltImageName);
    bool isNew = !platform::PathExists(destination);
    uint32_t r =
        CopyWithProgress(progressmarks::kRebuiltImageEnd, range, tempImage, destination, false);
    if (IsFailure(r)) return r;
    if (isNew) createdItems.emplace_back(destination, actCopyFromProduct);

    destination = PathJoin(rootPath, kChosenImageName);
    isNew = !platform::PathExists(destination);
    r = CopyWithProgress(progressmarks::kChosenImageEnd, range, imageFile, destination, false);
    if (!IsFailure(r) && isNew) createdItems.emplace_back(destination, actCopyFromProduct);
    return r;
}
