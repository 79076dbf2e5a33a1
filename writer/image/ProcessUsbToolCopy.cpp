#include "writer/image/ProcessUsbToolCopy.h"

#include <cmath>
#include <ctime>

#include "common/PathJoin.h"
#include "common/PathParts.h"
#include "platform/FileOps.h"
#include "platform/FileStatus.h"
#include "writer/hooks/Hooks.h"
#include "writer/image/PatchRootHdFile.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/StopFlag.h"
#include "writer/job/Trace.h"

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

ProcessUsbToolCopy::ProcessUsbToolCopy(const cStringObj& imageCopy, const cStringObj& targetRoot,
                                       iBrisoltDiskMgr::UIProxy* proxy, CreatedItems& createdItems,
                                       uint8_t* stopFlag)
    : m_imageCopy(imageCopy),
      m_root(WithoutTrailingSlash(targetRoot)),
      m_proxy(proxy),
      m_createdItems(createdItems),
      m_stop(stopFlag),
      m_rebuildSlice{proxy, kRebuildLower, kRebuildUpper, stopFlag},
      // The image copy is the job's scratch file: its rewrite need not reach the disk.
      m_engine(cIso9660::PatchBootInfoTable | cIso9660::PadImageTail | cIso9660::ScratchImage,
               &ReportRebuildProgress, &m_rebuildSlice) {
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

// Creates the destination's folder when it is missing. A failure is left to the
// extraction or copy that follows.
uint32_t ProcessUsbToolCopy::MakeParentDirectory(const cStringObj& destination) {
    if (!Hooks().HookMakeDirs) return kResultGeneral;
    const size_t separator = destination.find_last_of("/\\");
    if (separator == cStringObj::npos) return kResultOk;
    const uint32_t r = MakeFolders(destination.substr(0, separator));
    return IsFailure(r) || r == kResultDirExisted ? kResultOk : r;
}

// Makes folder and every missing folder between the drive root and it, one at a time,
// so that each one made here is listed (brisolt as well as brisolt/help). Returns
// kResultOk when folder was made, kResultDirExisted when it was there, or the first
// failure.
uint32_t ProcessUsbToolCopy::MakeFolders(const cStringObj& folder) {
    const cStringObj base = m_root == "/" ? cStringObj() : m_root;
    const bool belowRoot = folder.size() > base.size() + 1 &&
                           folder.compare(0, base.size(), base) == 0 && folder[base.size()] == '/';
    if (!belowRoot) return MakeFolder(folder);
    uint32_t r = kResultDirExisted;
    size_t position = base.size();
    for (;;) {
        const size_t start = folder.find_first_not_of('/', position);
        if (start == cStringObj::npos) return r;
        size_t end = folder.find('/', start);
        if (end == cStringObj::npos) end = folder.size();
        r = MakeFolder(folder.substr(0, end));
        if (IsFailure(r)) return r;
        position = end;
    }
}

uint32_t ProcessUsbToolCopy::MakeFolder(const cStringObj& folder) {
    const uint32_t r = Hooks().HookMakeDirs(folder);
    if (r == kResultOk) m_createdItems.emplace_back(folder, cBrisoltDiskMgrImpl::actExtractDir);
    return r;
}

// One file out of the image. A file that was not there is listed before it is written:
// an extraction that fails half-way leaves its part behind, which the roll-back removes.
int ProcessUsbToolCopy::ExtractRecorded(const cStringObj& diskPath, const IsoNode& node,
                                        bool overwrite) {
    const size_t listed = m_createdItems.size();
    if (!platform::PathExists(diskPath))
        m_createdItems.emplace_back(diskPath, cBrisoltDiskMgrImpl::actExtractFile);
    const int e = m_engine.ExtractNode(ToNarrow(diskPath).c_str(), &node, overwrite);
    // Someone else's file appeared in between: it is not the job's to take back.
    if (e == cIso9660::kExists) m_createdItems.resize(listed);
    return e;
}

// The folder's subtree, written into diskFolder (which exists). The user agreed to
// overwrite what is there already.
bool ProcessUsbToolCopy::ExtractTree(const cStringObj& diskFolder, const IsoNode& folder) {
    for (uint32_t i = 0; i < folder.ChildCount; ++i) {
        const IsoNode& child = folder.Children[i];
        // Only plain names become path components, so nothing lands outside the folder.
        if (!child.Name || !IsSafeName(child.Name)) continue;
        const cStringObj diskPath = diskFolder + "/" + child.Name;
        if (child.IsDirectory()) {
            const uint32_t r = MakeFolder(diskPath);
            if (IsFailure(r)) return false;
            // Writing into what is there is allowed only when it is a real folder: a
            // symbolic link in its place could lead anywhere.
            if (r == kResultDirExisted && !platform::IsDirectory(diskPath)) return false;
            if (!ExtractTree(diskPath, child)) return false;
        } else {
            // A new file is created exclusively; one that is there is replaced, but a
            // symbolic link in place of a file is never written through.
            int e = ExtractRecorded(diskPath, child, false);
            if (e == cIso9660::kExists && !platform::IsSymbolicLink(diskPath))
                e = ExtractRecorded(diskPath, child, true);
            if (e != cIso9660::kDone) return false;
        }
    }
    return true;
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
    bool replaced = false;
    if (!IsFailure(step) && Hooks().HookCopyFile) {
        e = Hooks().HookCopyFile(source, destination, 0);
        if (e == kResultExists && MayOverwrite(destination)) {
            if (Hooks().HookDeleteFile) Hooks().HookDeleteFile(destination, kHookClearAttributes);
            e = Hooks().HookCopyFile(source, destination, kHookReplace);
            replaced = true;
        }
    }
    done = !IsFailure(e);
    // A file that replaced one of the stick's own is not taken back.
    if (done && !replaced) m_createdItems.emplace_back(destination, row.action);
    return e;
}

uint32_t ProcessUsbToolCopy::OnExtractFile(const ActionRow& row, const cStringObj& destination,
                                           bool& done) {
    uint32_t r = MakeParentDirectory(destination);
    if (IsFailure(r)) return r;
    r = kResultOk;
    const IsoNode* node = FindInImage(row.name);
    int e = node ? ExtractRecorded(destination, *node, false) : cIso9660::kFailed;
    if (e == cIso9660::kExists) {
        if (MayOverwrite(destination)) {
            // Overwriting replaces the item; a symbolic link in its place is not written
            // through, since it may lead anywhere, the system's files included.
            if (!platform::IsSymbolicLink(destination))
                e = ExtractRecorded(destination, *node, true);
        } else {
            r = kResultCancelled;
        }
    }
    done = e == cIso9660::kDone;
    return r;
}

uint32_t ProcessUsbToolCopy::OnExtractDir(const ActionRow& row, const cStringObj& destination,
                                          bool& done) {
    if (!Hooks().HookMakeDirs) return kResultGeneral;
    uint32_t r = MakeFolders(destination);
    if (r == kResultDirExisted) r = MayOverwrite(destination) ? kResultOk : kResultCancelled;
    // Nor is a directory extracted through a symbolic link that stands in its place.
    if (!IsFailure(r) && !platform::IsSymbolicLink(destination)) {
        const IsoNode* folder = FindInImage(row.name);
        done = folder && folder->IsDirectory() && ExtractTree(destination, *folder);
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
