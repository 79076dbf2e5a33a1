/*
 * Reports the platform's product directory into the caller's string and never reports failure.
 */
#include "platform/SystemPaths.h"
#include "writer/ResultCodes.h"
#include "writer/cBrisoltDiskMgrImpl.h"

uint32_t cBrisoltDiskMgrImpl::GetProductDirectory(cStringObj& directory) {
    directory = platform::ProductDirectory();
    return kResultOk;
}
