#include "writer/ResultCodes.h"
#include "writer/Trace.h"
#include "writer/cBrisoltDiskMgrImpl.h"

// Drive preparation is not part of this build yet: the stage fails, so that a job
// ends before it writes anything rather than working on a drive nobody checked.
uint32_t cBrisoltDiskMgrImpl::CheckAndFormatDrive(iBrisoltDiskMgr::UIProxy*, const cStringObj& rootPath,
                                                  int32_t*) {
    Trace("CheckAndFormatDrive not available yet", rootPath, kResultGeneral);
    return kResultGeneral;
}
