/*
 * Holds the stick's layout as a fixed table of rows and names each action for tracing. ActionTable
 * hands the rows out as a span; ActionText gives the words traced beside a row that fails or is
 * left undone.
 */
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {

// The stick's layout. The job's copy tool builds it from this table and the
// existence check tests for it, so the two cannot disagree.
constexpr cBrisoltDiskMgrImpl::ActionRow kActionTable[] = {
    {"livecd", cBrisoltDiskMgrImpl::actExtractFile, nullptr},
    {"image.squashfs", cBrisoltDiskMgrImpl::actRemoveFile, nullptr},
    {"brisolt/help", cBrisoltDiskMgrImpl::actExtractDir, nullptr},
    {"brisolt", cBrisoltDiskMgrImpl::actRemoveDir, nullptr},
    {"boot/grub/cfg/boot_from_hard.cfg", cBrisoltDiskMgrImpl::actPatchRootHd, nullptr},
    {"grub.exe", cBrisoltDiskMgrImpl::actCopyFromProduct, "brisolt"},
    {"syslinux.cfg", cBrisoltDiskMgrImpl::actCopyFromProduct, nullptr},
    {nullptr, cBrisoltDiskMgrImpl::actEnd, nullptr},
};

}  // namespace

std::span<const cBrisoltDiskMgrImpl::ActionRow> cBrisoltDiskMgrImpl::ActionTable() {
    // The span holds all eight rows, the closing actEnd row included; walkers stop at that row or
    // at a null name.
    return kActionTable;
}

const char* cBrisoltDiskMgrImpl::ActionText(enAction action) {
    switch (action) {
        case actExtractFile:
            return "Extracting file";
        case actExtractDir:
            return "Extracting dir";
        case actCreateFile:
            return "Creating file";
        case actRemoveFile:
            return "Removing file";
        case actRemoveDir:
            return "Removing dir";
        case actCopyFromProduct:
            return "Copying file from product";
        case actPatchRootHd:
            return "Patching root hd";
        // actEnd and any value without its own case trace with empty text.
        default:
            return "";
    }
}
