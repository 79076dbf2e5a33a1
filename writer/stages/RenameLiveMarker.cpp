/*
 * Renames the stick root's livecd marker to liveusb through the move hook, asking before it
 * replaces an existing one; on success it lists a new marker for roll-back and reports progress.
 */
#include "common/PathJoin.h"
#include "platform/FileOps.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/ProgressMarks.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

uint32_t cBrisoltDiskMgrImpl::RenameLiveMarker(const cStringObj& rootPath,
                                               iBrisoltDiskMgr::UIProxy* proxy,
                                               CreatedItems& createdItems) {
    const HookMoveFileFn move = Hooks().HookMoveFile;
    if (!move) return kResultGeneral;
    const cStringObj from = PathJoin(rootPath, "livecd");
    const cStringObj to = PathJoin(rootPath, "liveusb");
    // A marker that replaced the stick's own is not listed for the roll-back.
    const bool isNew = !platform::PathExists(to);
    uint32_t r = move(from, to, 0);
    // Only an explicit yes retries with replace; otherwise kResultExists is returned.
    if (r == kResultExists && proxy &&
        proxy->AskOverwrite(ToNarrow(to)) == iBrisoltDiskMgr::kAnswerYes)
        r = move(from, to, kHookReplace);
    if (!IsFailure(r)) {
        if (isNew) createdItems.emplace_back(to, actCopyFromProduct);
        if (proxy) proxy->OnProgress(progressmarks::kLiveMarkerRenamed);
    }
    return r;
}
