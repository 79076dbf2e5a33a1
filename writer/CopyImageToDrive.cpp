/*
 * Copies the rebuilt temporary image and then the user's chosen image into the stick's brisolt
 * folder. Each copied file is listed in createdItems so a failed job can delete it again.
 */
#include "common/PathJoin.h"
#include "writer/ResultCodes.h"
#include "writer/cBrisoltDiskMgrImpl.h"

namespace {
constexpr const char* kRebuiltImageName = "brisolt/brisoltusb.iso";
constexpr const char* kChosenImageName = "brisolt/brisolt.iso";
constexpr uint32_t kSliceStart = 20;
constexpr uint32_t kRebuiltImageEnd = 35;
// The same range object goes to both copies, each with its own end percentage: 35 for the rebuilt
// image, then 95 for the chosen one.
constexpr uint32_t kChosenImageEnd = 95;
}  // namespace

uint32_t cBrisoltDiskMgrImpl::CopyImageToDrive(uint8_t* cancelFlag, CreatedItems& createdItems,
                                               const cStringObj& imageFile,
                                               const cStringObj& tempImage,
                                               const cStringObj& rootPath,
                                               iBrisoltDiskMgr::UIProxy* proxy) {
    // The folder "brisolt" exists already: the extraction of its help folder made it.
    ProgressRange range{proxy, 0, kSliceStart, cancelFlag};
    cStringObj destination = PathJoin(rootPath, kRebuiltImageName);
    uint32_t r = CopyWithProgress(kRebuiltImageEnd, range, tempImage, destination, false);
    // A failed first copy returns before its destination is listed, and the chosen image is then
    // never copied.
    if (IsFailure(r)) return r;
    createdItems.emplace_back(destination, actCopyFromProduct);

    destination = PathJoin(rootPath, kChosenImageName);
    r = CopyWithProgress(kChosenImageEnd, range, imageFile, destination, false);
    // A failed second copy still leaves the first file listed, so the caller's roll-back removes
    // it.
    if (!IsFailure(r)) createdItems.emplace_back(destination, actCopyFromProduct);
    return r;
}
