#include "iso9660/write/LayoutDirectories.h"

#include <string>
#include <vector>

#include "common/cByteWriter.h"
#include "iso9660/format/DirectoryRecord.h"
#include "iso9660/format/Sector.h"

namespace iso9660 {

namespace {

// Where each record of a directory starts, and the directory's length in bytes.
struct sRecordPlan {
    std::vector<std::string> identifiers;  // of the children, in array order
    std::vector<uint64_t> offsets;         // self, parent, then each child
    uint64_t bytes = 0;
};

void Place(sRecordPlan& plan, size_t length) {
    const uint64_t room = kSectorSize - plan.bytes % kSectorSize;
    if (length > room) plan.bytes += room;
    plan.offsets.push_back(plan.bytes);
    plan.bytes += length;
}

sRecordPlan PlanRecords(const IsoNode& directory, enHierarchy hierarchy) {
    sRecordPlan plan;
    plan.identifiers.reserve(directory.ChildCount);
    plan.offsets.reserve(size_t{directory.ChildCount} + 2);
    Place(plan, DirectoryRecordLength(1));
    Place(plan, DirectoryRecordLength(1));
    for (uint32_t i = 0; i < directory.ChildCount; ++i) {
        const IsoNode& child = directory.Children[i];
        plan.identifiers.push_back(MakeIdentifier(hierarchy, child.Name ? child.Name : ""));
        Place(plan, DirectoryRecordLength(plan.identifiers.back().size()));
    }
    return plan;
}

bool WriteRecords(const IsoNode& directory, const IsoNode* parent, const sRecordPlan& plan,
                  const sLayoutContext& context) {
    std::vector<std::byte> bytes(directory.Size);  // zeros fill every gap
    cByteWriter out(bytes);
    sRecordFields self{directory.Extent, directory.Size, directory.ModificationTime, true,
                       kSelfIdentifier};
    sRecordFields up = parent ? sRecordFields{parent->Extent, parent->Size,
                                              parent->ModificationTime, true, kParentIdentifier}
                              : sRecordFields{0, 0, context.imageTime, true, kParentIdentifier};
    if (!EncodeDirectoryRecord(out, plan.offsets[0], self) ||
        !EncodeDirectoryRecord(out, plan.offsets[1], up))
        return false;
    for (uint32_t i = 0; i < directory.ChildCount; ++i) {
        const IsoNode& child = directory.Children[i];
        const sRecordFields fields{child.Extent, child.Size, child.ModificationTime,
                                   child.IsDirectory(), plan.identifiers[i]};
        if (!EncodeDirectoryRecord(out, plan.offsets[size_t{i} + 2], fields)) return false;
    }
    return WriteExactly(*context.file, SectorOffset(directory.Extent), bytes);
}

}  // namespace

void LayoutDirectories(IsoNode& directory, const IsoNode* parent, sLayoutContext& context) {
    if (context.failed || !directory.IsDirectory()) return;
    const sRecordPlan plan = PlanRecords(directory, context.hierarchy);
    const uint64_t sectors = SectorsFor(plan.bytes);
    if (context.nextSector + sectors > UINT32_MAX || sectors * kSectorSize > UINT32_MAX) {
        context.failed = true;
        return;
    }
    directory.Extent = context.nextSector;
    directory.Size = static_cast<uint32_t>(sectors * kSectorSize);
    context.nextSector += static_cast<uint32_t>(sectors);
    context.directorySectors += static_cast<uint32_t>(sectors);
    if (context.file && !WriteRecords(directory, parent, plan, context)) {
        context.failed = true;
        return;
    }
    for (uint32_t i = 0; i < directory.ChildCount; ++i)
        LayoutDirectories(directory.Children[i], &directory, context);
}

}  // namespace iso9660
