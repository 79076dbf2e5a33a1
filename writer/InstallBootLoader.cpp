#include "writer/ResultCodes.h"
#include "writer/Trace.h"
#include "writer/cBrisoltDiskMgrImpl.h"

// The boot-loader installation is not part of this build yet: the stage fails and
// the job rolls back, since a stick without a boot loader does not boot.
uint32_t cBrisoltDiskMgrImpl::InstallBootLoader(const cStringObj& rootPath, iBrisoltDiskMgr::UIProxy*) {
    Trace("InstallBootLoader not available yet", rootPath, kResultGeneral);
    return kResultGeneral;
}
