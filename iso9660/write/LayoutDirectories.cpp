/*
 * Lays out one hierarchy's directories, giving each a sector range and its record bytes.
 * PlanRecords works out, for one directory, the identifier of each child and the byte offset of
 * every record. A record that would cross a sector boundary is pushed to the next sector. Measure
 * runs that plan over the whole tree with one reused scratch plan and only adds up sectors.
 * LayoutDirectories first places every directory depth first, setting its Extent and Size and
 * keeping each plan. Only then does it encode, because a parent's records need the Extent and Size
 * of its child directories.
 */
#include "iso9660/write/LayoutDirectories.h"

#include <span>
#include <string>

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

// A record that does not fit in what is left of the current sector starts the next one. For
// example, with bytes 2000 and length 60, room is 48, so bytes becomes 2048, the record sits at
// 2048 and bytes ends at 2108. At an exact sector boundary room is 2048, not 0, so no padding is
// added.
void Place(sRecordPlan& plan, size_t length) {
    const uint64_t room = kSectorSize - plan.bytes % kSectorSize;
    if (length > room) plan.bytes += room;
    plan.offsets.push_back(plan.bytes);
    plan.bytes += length;
}

void PlanRecords(const IsoNode& directory, enHierarchy hierarchy, sRecordPlan& plan) {
    plan.identifiers.clear();
    plan.offsets.clear();
    plan.bytes = 0;
    plan.identifiers.reserve(directory.ChildCount);
    plan.offsets.reserve(size_t{directory.ChildCount} + 2);
    // The self and parent records each carry a one-byte identifier, so they always take offsets 0
    // and 1.
    Place(plan, DirectoryRecordLength(1));
    Place(plan, DirectoryRecordLength(1));
    for (uint32_t i = 0; i < directory.ChildCount; ++i) {
        const IsoNode& child = directory.Children[i];
        // A child with no name gets the identifier made from an empty name.
        plan.identifiers.push_back(MakeIdentifier(hierarchy, child.Name ? child.Name : ""));
        Place(plan, DirectoryRecordLength(plan.identifiers.back().size()));
    }
}

bool Measure(const IsoNode& directory, enHierarchy hierarchy, sRecordPlan& scratch,
             uint64_t& sectors) {
    if (!directory.IsDirectory()) return true;
    PlanRecords(directory, hierarchy, scratch);
    const uint64_t own = SectorsFor(scratch.bytes);
    // One directory's length must fit the 32-bit Size field, as well as the running total.
    if (own * kSectorSize > UINT32_MAX) return false;
    sectors += own;
    if (sectors > UINT32_MAX) return false;
    for (uint32_t i = 0; i < directory.ChildCount; ++i)
        if (!Measure(directory.Children[i], hierarchy, scratch, sectors)) return false;
    return true;
}

struct sPlaced {
    IsoNode* directory;
    const IsoNode* parent;
    sRecordPlan plan;
};

// Gives every directory its place, depth first; the records can only be encoded once
// all are placed, since a directory names the places of its children.
bool Place(IsoNode& directory, const IsoNode* parent, enHierarchy hierarchy, uint64_t& next,
           std::vector<sPlaced>& placed) {
    if (!directory.IsDirectory()) return true;
    sPlaced entry{&directory, parent, {}};
    PlanRecords(directory, hierarchy, entry.plan);
    const uint64_t sectors = SectorsFor(entry.plan.bytes);
    // Both limits are checked before the node is changed. Directories placed earlier keep their
    // new Extent even when this one fails.
    if (next + sectors > UINT32_MAX || sectors * kSectorSize > UINT32_MAX) return false;
    directory.Extent = static_cast<uint32_t>(next);
    directory.Size = static_cast<uint32_t>(sectors * kSectorSize);
    next += sectors;
    // The plan is kept so that Encode uses the same identifiers and offsets that decided the size.
    placed.push_back(std::move(entry));
    for (uint32_t i = 0; i < directory.ChildCount; ++i)
        if (!Place(directory.Children[i], &directory, hierarchy, next, placed)) return false;
    return true;
}

bool Encode(const sPlaced& entry, int64_t imageTime, std::span<std::byte> bytes) {
    const IsoNode& directory = *entry.directory;
    const IsoNode* parent = entry.parent;
    const sRecordPlan& plan = entry.plan;
    cByteWriter out(bytes);
    const sRecordFields self{directory.Extent, directory.Size, directory.ModificationTime, true,
                             kSelfIdentifier};
    // The root has no parent, so its parent record gets zero extent and length and the image time.
    const sRecordFields up = parent
                                 ? sRecordFields{parent->Extent, parent->Size,
                                                 parent->ModificationTime, true, kParentIdentifier}
                                 : sRecordFields{0, 0, imageTime, true, kParentIdentifier};
    if (!EncodeDirectoryRecord(out, plan.offsets[0], self) ||
        !EncodeDirectoryRecord(out, plan.offsets[1], up))
        return false;
    for (uint32_t i = 0; i < directory.ChildCount; ++i) {
        const IsoNode& child = directory.Children[i];
        const sRecordFields fields{child.Extent, child.Size, child.ModificationTime,
                                   child.IsDirectory(), plan.identifiers[i]};
        // Child records follow the self and parent entries, so child i uses offset i + 2.
        if (!EncodeDirectoryRecord(out, plan.offsets[size_t{i} + 2], fields)) return false;
    }
    return true;
}

}  // namespace

bool MeasureDirectories(const IsoNode& root, enHierarchy hierarchy, uint64_t& sectors) {
    sectors = 0;
    sRecordPlan scratch;
    return Measure(root, hierarchy, scratch, sectors);
}

bool LayoutDirectories(IsoNode& root, enHierarchy hierarchy, uint32_t firstSector,
                       int64_t imageTime, std::vector<std::byte>& area) {
    std::vector<sPlaced> placed;
    uint64_t next = firstSector;
    if (!Place(root, nullptr, hierarchy, next, placed)) return false;
    // The area covers every sector from firstSector to next. For example, firstSector 20 and next
    // 23 give 3 sectors, or 6144 bytes, with padding left zero.
    area.assign(static_cast<size_t>(SectorOffset(next - firstSector)), std::byte{0});
    for (const sPlaced& entry : placed) {
        // Extents are absolute sectors, so each directory's slice starts at its Extent minus
        // firstSector.
        const size_t at = static_cast<size_t>(SectorOffset(entry.directory->Extent - firstSector));
        if (!Encode(entry, imageTime, std::span(area).subspan(at, entry.directory->Size)))
            return false;
    }
    return true;
}

}  // namespace iso9660
