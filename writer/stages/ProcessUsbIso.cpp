#include <new>

#include "writer/image/ProcessUsbToolCopy.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

// The tool lives for this one walk: leaving here closes the image copy, so that the
// next stage reads the file the walk rewrote.
uint32_t cBrisoltDiskMgrImpl::ProcessUsbIso(const cStringObj& tempImage,
                                            const cStringObj& targetRoot,
                                            iBrisoltDiskMgr::UIProxy* proxy,
                                            CreatedItems& createdItems, uint8_t* cancelFlag) {
    try {
        ProcessUsbToolCopy tool(tempImage, targetRoot, proxy, createdItems, cancelFlag);
        return ProcessUsbActions(targetRoot, tool);
    } catch (const std::bad_alloc&) {
        return kResultGeneral;
    }
}
