#include "writer/ResultCodes.h"
#include "writer/Trace.h"
#include "writer/cBrisoltDiskMgrImpl.h"

// The copy tool that extracts from the image and rebuilds it is not part of this
// build yet: the stage fails and the job rolls back, never reporting a stick it did
// not make.
uint32_t cBrisoltDiskMgrImpl::ProcessUsbIso(const cStringObj& tempImage, const cStringObj&,
                                            iBrisoltDiskMgr::UIProxy*, CreatedItems&, uint8_t*) {
    Trace("ProcessUsbIso not available yet", tempImage, kResultGeneral);
    return kResultGeneral;
}
