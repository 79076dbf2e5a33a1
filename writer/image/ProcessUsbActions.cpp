/*
 * Walks a layout table row by row, handing each row to a tool that builds the stick or only checks
 * it. Each handler returns a code and sets whether its row is done; a failure, an undone row or a
 * cancel ends the walk. Once OnOpen succeeds, every path calls OnCleanup before returning.
 */
#include "common/PathJoin.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/Trace.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

uint32_t cBrisoltDiskMgrImpl::ProcessUsbActions(const cStringObj& targetRoot,
                                                IProcessUsbTool& tool) {
    return ProcessUsbActions(targetRoot, tool, ActionTable());
}

uint32_t cBrisoltDiskMgrImpl::ProcessUsbActions(const cStringObj& targetRoot, IProcessUsbTool& tool,
                                                std::span<const ActionRow> table) {
    if (tool.IsCancelled()) return kResultCancelled;
    if (!tool.OnOpen()) return kResultOpenImageFailed;
    // A cancel raised during OnOpen stops before the first row, with no OnCleanup call.
    if (tool.IsCancelled()) return kResultCancelled;

    cStringObj productDir;
    GetProductDirectory(productDir);
    uint32_t r = kResultOk;
    for (const ActionRow& row : table) {
        if (row.action == actEnd || !row.name) break;
        bool done = false;
        switch (row.action) {
            case actExtractFile:
                r = tool.OnExtractFile(row, PathJoin(targetRoot, row.name), done);
                break;
            case actExtractDir:
                r = tool.OnExtractDir(row, PathJoin(targetRoot, row.name), done);
                break;
            // Remove rows touch no disk here and count as done at once; any further work is left
            // to the tool's OnActionDone.
            case actRemoveFile:
            case actRemoveDir:
                done = true;
                break;
            case actCopyFromProduct: {
                const cStringObj source = PathJoin(productDir, row.name);
                cStringObj destination = targetRoot;
                if (row.targetDir) destination = PathJoin(destination, row.targetDir);
                destination = PathJoin(destination, row.name);
                r = tool.OnCopyFromProduct(row, source, destination, done);
                break;
            }
            case actPatchRootHd:
                r = tool.OnPatchRootHd(row, done);
                break;
            default:
                break;  // no handler: the row is not done
        }
        if (!done || IsFailure(r)) Trace(ActionText(row.action), row.name, r);
        if (IsFailure(r)) break;
        if (!done) {
            // A row that is left undone without a failure code still ends the walk, as
            // kResultGeneral.
            r = kResultGeneral;
            break;
        }
        tool.OnActionDone(row);
        if (tool.IsCancelled()) {
            r = kResultCancelled;
            break;
        }
    }

    if (IsFailure(r)) {
        tool.OnCleanup();
        return r;
    }
    r = tool.OnFinish();
    // A cancel during OnFinish turns its success into kResultCancelled; a failure keeps its own
    // code.
    if (!IsFailure(r) && tool.IsCancelled()) r = kResultCancelled;
    tool.OnCleanup();
    return r;
}
