#include "writer/ProcessUsbToolCopy.h"

#include <cmath>
#include <ctime>

#include "common/PathJoin.h"
#include "platform/FileStatus.h"
#include "writer/Hooks.h"
#include "writer/PatchRootHdFile.h"
#include "writer/ResultCodes.h"
#include "writer/StopFlag.h"
#include "writer/Trace.h"

namespace {

// The rewrite's percentage mapped into the job's slice for it.
void ReportRebuildProgress(void* context, uint32_t percent) {
    const auto* slice = static_cast<const ProgressRange*>(context);
    if (!slice || !slice->proxy) return;
    const double span = static_cast<double>(slice->upper - slice->lower);
    const auto offset =
        static_cast<uint32_t>(std::floor(span * static_cast<double>(percent) / 100.0));
    slice->proxy->OnProgress(static_cast<int32_t>(slice->lower + offset));
}

}  // namespace

ProcessUsbToolCopy::ProcessUsbToolCopy(const cStringObj& imageCopy, iBrisoltDiskMgr::UIProxy* proxy,
                                       CreatedItems& createdItems, uint8_t* stopFlag)
    : m_imageCopy(imageCopy),
      m_proxy(proxy),
      m_createdItems(createdItems),
      m_stop(stopFlag),
      m_rebuildSlice{proxy, kRebuildLower, kRebuildUpper, stopFlag},
      m_engine(cIso9660::PatchBootInfoTable | cIso9660::PadImageTail, &ReportRebuildProgress,
               &m_rebuildSlice) {
    ImageTime = static_cast<int64_t>(std::time(nullptr));
}

uint32_t ProcessUsbToolCopy::OnActionDone(const ActionRow& row) {
    switch (row.action) {
        case cBrisoltDiskMgrImpl::actExtractFile:
        case cBrisoltDiskMgrImpl::actExtractDir:
        case cBrisoltDiskMgrImpl::actRemoveFile:
        case cBrisoltDiskMgrImpl::actRemoveDir:
            m_engine.RemoveNode(row.name);
            break;
        default:
            break;
    }
    return kResultOk;
}

uint32_t ProcessUsbToolCopy::OnFinish() {
    if (m_proxy) m_proxy->OnProgress(kRebuildStarts);
    return m_engine.WriteImage() < 0 ? kResultRebuildFailed : kResultOk;
}

void ProcessUsbToolCopy::OnCleanup() {
    if (!m_patchFile.empty() && Hooks().HookDeleteFile) Hooks().HookDeleteFile(m_patchFile, 0);
}

// Creates the destination's folder when it is missing and lists it if it was made
// here. A failure is left to the extraction or copy that follows.
uint32_t ProcessUsbToolCopy::MakeParentDirectory(const cStringObj& destination) {
    if (!Hooks().HookMakeDirs) return kResultGeneral;
    const size_t separator = destination.find_last_of("/\\");
    if (separator == cStringObj::npos) return kResultOk;
    cStringObj parent = destination.substr(0, separator);
    const uint32_t r = Hooks().HookMakeDirs(parent);
    if (IsFailure(r) || r == kResultDirExisted) return kResultOk;
    m_createdItems.emplace_back(std::move(parent), cBrisoltDiskMgrImpl::actExtractDir);
    return r;
}

IsoNode* ProcessUsbToolCopy::FindInImage(const char* imagePath) {
    IsoImage* image = m_engine.Image();
    return image ? m_engine.FindNode(&image->Root, imagePath, nullptr, cIso9660::kWholePath)
                 : nullptr;
}

bool ProcessUsbToolCopy::MayOverwrite(const cStringObj& destination) {
    return m_proxy && m_proxy->AskOverwrite(ToNarrow(destination)) == iBrisoltDiskMgr::kAnswerYes;
}

uint32_t ProcessUsbToolCopy::OnCopyFromProduct(const ActionRow& row, const cStringObj& source,
                                               const cStringObj& destination, bool& done) {
    const uint32_t step = MakeParentDirectory(destination);
    uint32_t e = kResultGeneral;
    if (!IsFailure(step) && Hooks().HookCopyFile) {
        e = Hooks().HookCopyFile(source, destination, 0);
        if (e == kResultExists && MayOverwrite(destination)) {
            if (Hooks().HookDeleteFile) Hooks().HookDeleteFile(destination, kHookClearAttributes);
            e = Hooks().HookCopyFile(source, destination, kHookReplace);
        }
    }
    done = !IsFailure(e);
    if (done) m_createdItems.emplace_back(destination, row.action);
    return e;
}

uint32_t ProcessUsbToolCopy::OnExtractFile(const ActionRow& row, const cStringObj& destination,
                                           bool& done) {
    uint32_t r = MakeParentDirectory(destination);
    if (IsFailure(r)) return r;
    r = kResultOk;
    const IsoNode* node = FindInImage(row.name);
    int e =
        node ? m_engine.ExtractNode(ToNarrow(destination).c_str(), node, false) : cIso9660::kFailed;
    done = e == cIso9660::kDone;
    if (e == cIso9660::kExists) {
        if (MayOverwrite(destination)) {
            // Overwriting replaces the item; a symbolic link in its place is not written
            // through, since it may lead anywhere, the system's files included.
            if (!platform::IsSymbolicLink(destination)) {
                e = m_engine.ExtractFile(row.name, ToNarrow(destination).c_str(), true);
                done = e == cIso9660::kDone;
            }
        } else {
            r = kResultCancelled;
        }
    }
    if (done) m_createdItems.emplace_back(destination, row.action);
    return r;
}

uint32_t ProcessUsbToolCopy::OnExtractDir(const ActionRow& row, const cStringObj& destination,
                                          bool& done) {
    if (!Hooks().HookMakeDirs) return kResultGeneral;
    uint32_t r = Hooks().HookMakeDirs(destination);
    if (r == kResultDirExisted) r = MayOverwrite(destination) ? kResultOk : kResultCancelled;
    // Nor is a directory extracted through a symbolic link that stands in its place.
    if (!IsFailure(r) && !platform::IsSymbolicLink(destination)) {
        // With overwrite on, the engine never answers "exists": only kDone is success.
        done = m_engine.ExtractDirectory(ToNarrow(destination).c_str(), row.name, true) ==
               cIso9660::kDone;
        if (done) m_createdItems.emplace_back(destination, row.action);
    }
    return r;
}

bool ProcessUsbToolCopy::IsCancelled() {
    return StopRequested(m_stop);
}

// A patch that cannot be made leaves the configuration as it was and the job goes on;
// only a temporary file that cannot be made stops it.
uint32_t ProcessUsbToolCopy::OnPatchRootHd(const ActionRow& row, bool& done) {
    done = true;
    if (!Hooks().HookTempFile) return kResultGeneral;
    const uint32_t r = Hooks().HookTempFile(m_patchFile);
    if (IsFailure(r)) {
        Trace("OnPatchRootHd: temporary file", r);
        return r;
    }
    const IsoNode* node = FindInImage(row.name);
    if (!node) return kResultOk;
    const cStringObj patchFile = ToNarrow(m_patchFile);
    if (m_engine.ExtractNode(patchFile.c_str(), node, true) < 0) return kResultOk;
    const uint32_t patched = PatchRootHdFile(m_patchFile);
    if (IsFailure(patched)) {
        Trace("OnPatchRootHd: left unpatched", row.name, patched);
        return kResultOk;
    }
    // From here the node's contents come from the patched disk file, which the rewrite
    // copies into the image.
    if (!m_engine.ReplaceWithDiskFile(row.name, patchFile.c_str()))
        Trace("OnPatchRootHd: not replaced", row.name, 0);
    return kResultOk;
}

bool ProcessUsbToolCopy::OnOpen() {
    return m_engine.OpenImage(ToNarrow(m_imageCopy).c_str()) != nullptr;
}
