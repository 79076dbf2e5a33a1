#pragma once
#include <cstdint>

#include "common/StringTypes.h"
#include "writer/image/cIso9660Cb.h"
#include "writer/job/ProgressRange.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

// The tool that builds the stick: it extracts the table's items from the temporary
// image copy to the drive, copies the program's own boot files there, edits the image
// tree (the live system's big files out, the boot configuration patched) and at the
// end rewrites the image copy in place from the tree. Every file and folder it creates on
// the drive is listed in createdItems as it is made, for the job's roll-back; an item
// that was there before (and that the user let it overwrite) is not listed, so that a
// roll-back never removes what the stick held before the job.
class ProcessUsbToolCopy final : public cBrisoltDiskMgrImpl::IProcessUsbTool {
public:
    using ActionRow = cBrisoltDiskMgrImpl::ActionRow;
    using CreatedItems = cBrisoltDiskMgrImpl::CreatedItems;

    // Progress slice of the rewrite, below the 20 reported when it starts.
    static constexpr uint32_t kRebuildLower = 7;
    static constexpr uint32_t kRebuildUpper = 15;
    static constexpr int32_t kRebuildStarts = 20;

    ProcessUsbToolCopy(const cStringObj& imageCopy, const cStringObj& targetRoot,
                       iBrisoltDiskMgr::UIProxy* proxy, CreatedItems& createdItems,
                       uint8_t* stopFlag);
    ProcessUsbToolCopy(const ProcessUsbToolCopy&) = delete;
    ProcessUsbToolCopy& operator=(const ProcessUsbToolCopy&) = delete;

    uint32_t OnActionDone(const ActionRow& row) override;
    uint32_t OnFinish() override;
    void OnCleanup() override;
    uint32_t OnCopyFromProduct(const ActionRow& row, const cStringObj& source,
                               const cStringObj& destination, bool& done) override;
    uint32_t OnExtractFile(const ActionRow& row, const cStringObj& destination,
                           bool& done) override;
    uint32_t OnExtractDir(const ActionRow& row, const cStringObj& destination, bool& done) override;
    bool IsCancelled() override;
    uint32_t OnPatchRootHd(const ActionRow& row, bool& done) override;
    bool OnOpen() override;

    cIso9660Cb& Engine() { return m_engine; }

private:
    uint32_t MakeParentDirectory(const cStringObj& destination);
    uint32_t MakeFolders(const cStringObj& folder);
    uint32_t MakeFolder(const cStringObj& folder);
    int ExtractRecorded(const cStringObj& diskPath, const IsoNode& node, bool overwrite);
    bool ExtractTree(const cStringObj& diskFolder, const IsoNode& folder);
    bool MayOverwrite(const cStringObj& destination);
    IsoNode* FindInImage(const char* imagePath);

    const cStringObj& m_imageCopy;
    cStringObj m_root;  // the drive root without its trailing "/"; never created here
    iBrisoltDiskMgr::UIProxy* m_proxy = nullptr;
    CreatedItems& m_createdItems;
    uint8_t* m_stop = nullptr;
    ProgressRange m_rebuildSlice;
    cIso9660Cb m_engine;
    cStringObj m_patchFile;
};
