/*
 * Reports the platform's product folder, the source of copy rows; never fails.
 */
#include "platform/SystemPaths.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

uint32_t cBrisoltDiskMgrImpl::GetProductDirectory(cStringObj& directory) {
    directory = platform::ProductDirectory();
    return kResultOk;
}
