#include "iso9660/write/WriteImage.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/cByteWriter.h"
#include "iso9660/format/ElTorito.h"
#include "iso9660/format/Sector.h"
#include "iso9660/format/VolumeDescriptor.h"
#include "iso9660/write/BootImageSource.h"
#include "iso9660/write/LayoutDirectories.h"
#include "iso9660/write/PathTables.h"
#include "iso9660/write/PlaceFileData.h"
#include "iso9660/write/SortTree.h"
#include "platform/ReleaseRange.h"

namespace iso9660 {

namespace {

constexpr uint32_t kTailPadSectors = 150;

// One hierarchy as it will lie in the image.
struct sHierarchyPlan {
    enHierarchy hierarchy = enHierarchy::kPrimary;
    IsoVolumeInfo* volume = nullptr;
    uint32_t tableBytes = 0;
    uint64_t directorySectors = 0;
    std::vector<std::byte> directories;  // from the volume's root extent on
    std::vector<std::byte> typeL, typeM;
};

// Everything the rewrite will write, and where.
struct sRewritePlan {
    bool joliet = false;
    bool boot = false;
    sBootSource bootSource;
    sHierarchyPlan primary, supplementary;
    sDataPlan data;
    uint64_t newSize = 0;                // sectors, the tail included
    std::vector<std::byte> descriptors;  // from sector 16 on
    std::vector<std::byte> catalog;      // at the boot catalog sector
    bool patchInfoTable = false;         // the boot image's own sector into its table
    bool flush = true;                   // not for a scratch copy
    bool cutLater = false;               // the old tail cut off in the background
};

// The record of the failure, and false, so that a check reads as one line.
bool Refuse(enWriteFailure& failure, enWriteFailure why) {
    failure = why;
    return false;
}

// Sorts the tree for the hierarchy and measures its path table and directories.
bool MeasureHierarchy(IsoImage& image, sHierarchyPlan& plan) {
    return SortTree(image, plan.hierarchy) &&
           SizePathTable(image.Root, plan.hierarchy, plan.tableBytes) &&
           MeasureDirectories(image.Root, plan.hierarchy, plan.directorySectors);
}

// Sorts the tree for the hierarchy again, places its directories at the volume's root
// extent and encodes them and the path tables. The directories must take exactly the
// sectors measured for them: any more would run into the next area.
bool EncodeHierarchy(IsoImage& image, sHierarchyPlan& plan) {
    IsoVolumeInfo& volume = *plan.volume;
    if (!SortTree(image, plan.hierarchy) ||
        !LayoutDirectories(image.Root, plan.hierarchy, volume.RootRecord.Extent, ImageTime,
                           plan.directories) ||
        plan.directories.size() != SectorOffset(plan.directorySectors))
        return false;
    volume.RootRecord.Size = image.Root.Size;
    return EncodePathTables(image.Root, plan.hierarchy, plan.typeL, plan.typeM);
}

sVolumeFields FieldsOf(const IsoVolumeInfo& v) {
    auto text = [](const char* s) { return std::string_view(s ? s : ""); };
    sVolumeFields f;
    f.systemId = text(v.SystemId);
    f.volumeId = text(v.VolumeId);
    f.volumeSetId = text(v.VolumeSetId);
    f.publisherId = text(v.PublisherId);
    f.preparerId = text(v.PreparerId);
    f.applicationId = text(v.ApplicationId);
    f.spaceSectors = v.VolumeSpaceSize;
    f.pathTableBytes = v.PathTableSize;
    f.typeLSector = v.PathTableL;
    f.typeMSector = v.PathTableM;
    f.rootExtent = v.RootRecord.Extent;
    f.rootBytes = v.RootRecord.Size;
    f.rootTime = v.RootRecord.ModificationTime;
    return f;
}

// The descriptor set from sector 16 on, and the boot catalog.
bool EncodeDescriptors(IsoImage& image, uint32_t options, sRewritePlan& plan) {
    using tSector = std::span<std::byte, kSectorSize>;
    plan.descriptors.assign(size_t{4} * kSectorSize, std::byte{0});
    auto sector = [&](size_t i) {
        return tSector(plan.descriptors.data() + i * kSectorSize, kSectorSize);
    };
    size_t n = 0;
    if (!EncodeVolumeDescriptor(sector(n++), FieldsOf(image.PrimaryVolume), enHierarchy::kPrimary,
                                ImageTime))
        return false;
    if (plan.boot && !EncodeBootRecord(sector(n++), image.BootCatalogSector)) return false;
    if (plan.joliet && !EncodeVolumeDescriptor(sector(n++), FieldsOf(image.JolietVolume),
                                               enHierarchy::kJoliet, ImageTime))
        return false;
    if (!EncodeTerminator(sector(n++))) return false;
    plan.descriptors.resize(n * kSectorSize);
    if (!plan.boot) return true;

    const IsoNode& bootNode = *image.BootNode;
    const uint32_t bootBytes = image.BootLoadSize ? image.BootLoadSize : bootNode.Size;
    // The source's media type stays: a no-emulation loader must not turn into a
    // diskette because of its size, nor a diskette into a loader. An emulated disk
    // keeps its load count too; a no-emulation image loads whole sectors.
    const sBootSource& source = plan.bootSource;
    const bool emulated = source.mediaType != 0;
    const uint16_t count = emulated ? source.sectorCount : BootSectorCount(bootBytes);
    plan.catalog.assign(kSectorSize, std::byte{0});
    // Only a boot image that carries a table gets its new sector written into it.
    plan.patchInfoTable = (options & cIso9660::PatchBootInfoTable) && source.hasInfoTable;
    return EncodeBootCatalog(tSector(plan.catalog.data(), kSectorSize), source.mediaType, count,
                             bootNode.Extent);
}

// Every place and every byte of metadata, checked; the file is only read.
bool Plan(IsoImage& image, uint32_t options, sRewritePlan& plan, enWriteFailure& failure) {
    plan.joliet = (image.Flags & IsoImage::hasJoliet) != 0;
    plan.boot = (image.Flags & IsoImage::hasBootRecord) != 0 && image.BootNode;
    plan.flush = (options & cIso9660::ScratchImage) == 0;
    plan.cutLater = (options & cIso9660::ReleaseTailLater) && image.Locked;
    if (plan.boot && !ReadBootSource(image, plan.bootSource))
        return Refuse(failure, enWriteFailure::kDataOutsideImage);

    // Descriptor sectors: primary, boot record, Joliet, terminator, then the catalog.
    uint32_t next = kFirstDescriptorSector;
    image.PrimarySector = next++;
    if (plan.boot) ++next;
    if (plan.joliet) image.JolietSector = next++;
    ++next;  // terminator
    if (plan.boot) image.BootCatalogSector = next++;

    plan.primary.hierarchy = enHierarchy::kPrimary;
    plan.primary.volume = &image.PrimaryVolume;
    plan.supplementary.hierarchy = enHierarchy::kJoliet;
    plan.supplementary.volume = &image.JolietVolume;
    if (plan.joliet && !MeasureHierarchy(image, plan.supplementary))
        return Refuse(failure, enWriteFailure::kTooLarge);
    if (!MeasureHierarchy(image, plan.primary)) return Refuse(failure, enWriteFailure::kTooLarge);

    uint64_t free = next;
    auto placeTables = [&](sHierarchyPlan& h) {
        h.volume->PathTableSize = h.tableBytes;
        h.volume->PathTableL = static_cast<uint32_t>(free);
        h.volume->PathTableM = static_cast<uint32_t>(free + SectorsFor(h.tableBytes));
        free += 2 * SectorsFor(h.tableBytes);
    };
    placeTables(plan.primary);
    if (plan.joliet) placeTables(plan.supplementary);
    image.PrimaryVolume.RootRecord.Extent = static_cast<uint32_t>(free);
    free += plan.primary.directorySectors;
    if (plan.joliet) {
        image.JolietVolume.RootRecord.Extent = static_cast<uint32_t>(free);
        free += plan.supplementary.directorySectors;
    }
    if (free > UINT32_MAX) return Refuse(failure, enWriteFailure::kTooLarge);
    image.DataStartSector = static_cast<uint32_t>(free);

    // The data's places; from here on every file's Extent is its place in the new image.
    if (!PlanFileData(image, image.DataStartSector, plan.data, failure)) return false;
    plan.newSize = plan.data.endSector;
    if (options & cIso9660::PadImageTail) plan.newSize += kTailPadSectors;
    if (plan.newSize > UINT32_MAX) return Refuse(failure, enWriteFailure::kTooLarge);
    image.PrimaryVolume.VolumeSpaceSize = static_cast<uint32_t>(plan.newSize);
    image.JolietVolume.VolumeSpaceSize = static_cast<uint32_t>(plan.newSize);

    // The primary hierarchy first, so that the tree ends in the Joliet order that
    // lookups use, with the directories' extents of the hierarchy written last.
    if (!EncodeHierarchy(image, plan.primary) ||
        (plan.joliet && !EncodeHierarchy(image, plan.supplementary)) ||
        !EncodeDescriptors(image, options, plan))
        return Refuse(failure, enWriteFailure::kTooLarge);
    return true;
}

bool WriteHierarchy(const platform::cFd& file, const sHierarchyPlan& plan) {
    const IsoVolumeInfo& volume = *plan.volume;
    return WriteExactly(file, SectorOffset(volume.RootRecord.Extent), plan.directories) &&
           WriteExactly(file, SectorOffset(volume.PathTableL), plan.typeL) &&
           WriteExactly(file, SectorOffset(volume.PathTableM), plan.typeM);
}

// The old data past the new image's end that nothing moves from: the dropped files of a
// live image, most of its length. Given back before anything moves, the copy the job
// has just made often still holds it in unwritten pages, which then are dropped instead
// of being written out and freed by the final truncation. What can't be given back
// here goes with that truncation.
void ReleaseDroppedTail(const platform::cFd& file, const sRewritePlan& plan, uint64_t oldSize) {
    uint64_t from = plan.newSize;
    auto release = [&](uint64_t to) {
        if (to > from) platform::ReleaseRange(file, SectorOffset(from), SectorOffset(to - from));
    };
    for (const sDataUnit& unit : plan.data.imageUnits) {
        const uint64_t end = unit.oldStart + unit.count;
        if (end <= from) continue;
        release(unit.oldStart);
        from = std::max(from, end);
    }
    release(oldSize);
}

// How the old bytes past the new end go, when they are cut off by a process of their
// own once the image is down (ReleaseTailLater). A closing flush must not write them. A
// tail already on the disk is clean and the flush passes it by. One still waiting in
// unwritten pages (a copy just made) is either dropped before the flush, or left to the
// cut while the rewrite's own writes go down one by one in place of the flush. Dropping
// a gigabyte took 60 ms where writing one synchronously took 0.2 to 0.4 s longer than
// writing it and flushing once; so the tail is left to the cut only when it is several
// times larger than what the rewrite writes.
constexpr uint64_t kSyncWritesWhenTailExceeds = 4;  // times the bytes written

struct sTailPlan {
    bool cutLater = false;
    // The tail's unwritten parts; with a flush and no sync writes they are dropped
    // before the flush. The rewrite writes nothing past the new end, so none is added
    // meanwhile (writeback may give some blocks: dropping those is only slower).
    std::vector<std::pair<uint64_t, uint64_t>> unwritten;
    platform::cFd syncWrites;  // when open, every write of the rewrite goes through it
};

uint64_t DataBytesWritten(const sDataPlan& data) {
    uint64_t sectors = data.hasBoot ? data.bootUnit.count : 0;
    for (const sDataUnit& unit : data.imageUnits)
        if (unit.newStart != unit.oldStart) sectors += unit.count;
    for (const sDataUnit& unit : data.diskUnits) sectors += unit.count;
    return SectorOffset(sectors);
}

sTailPlan PlanTail(const IsoImage& image, const sRewritePlan& plan) {
    sTailPlan tail;
    tail.cutLater = plan.cutLater && plan.newSize < image.ImageSectors;
    if (!tail.cutLater || !plan.flush) return tail;
    tail.unwritten = platform::DelayedAllocations(image.File, SectorOffset(plan.newSize),
                                                  SectorOffset(image.ImageSectors));
    uint64_t unwritten = 0;
    for (const auto& [offset, length] : tail.unwritten) unwritten += length;
    if (unwritten / kSyncWritesWhenTailExceeds > DataBytesWritten(plan.data))
        tail.syncWrites = platform::ReopenForSyncWrites(image.File);
    return tail;
}

// The image is whole; the new length also cuts off what lay beyond the end of the old
// image. Errors the device reports late (a full disk on some file systems, I/O errors)
// surface at the flush; an image is only reported written once its data is down.
bool Finish(const IsoImage& image, const sRewritePlan& plan, const sTailPlan& tail) {
    const platform::cFd& file = image.File;
    const uint64_t newLength = SectorOffset(plan.newSize);
    uint32_t error = 0;
    if (!tail.cutLater)
        return platform::Truncate(file, newLength, error) &&
               (!plan.flush || platform::Flush(file, error));
    if (plan.flush && !tail.syncWrites) {
        // Nothing reads past the end any more: unwritten pages there go unwritten.
        for (const auto& [offset, length] : tail.unwritten)
            platform::ReleaseRange(file, offset, length);
        if (!platform::Flush(file, error)) return false;
    }
    // The cut goes through the descriptor that holds the file's lock, which it keeps.
    return platform::TruncateInBackground(file, newLength) ||
           platform::Truncate(file, newLength, error);
}

// Carries out a plan that holds; a failure from here on leaves the image unusable.
bool Write(IsoImage& image, const sRewritePlan& plan, const std::function<void(int)>& progress,
           uint64_t& movedSectors) {
    const sTailPlan tail = PlanTail(image, plan);
    const platform::cFd& file = tail.syncWrites ? tail.syncWrites : image.File;
    if (!tail.cutLater) ReleaseDroppedTail(file, plan, image.ImageSectors);
    if (!MoveFileData(file, plan.data, progress, movedSectors)) return false;
    if (plan.newSize > plan.data.endSector) {
        const std::vector<std::byte> zeros(
            static_cast<size_t>(SectorOffset(plan.newSize - plan.data.endSector)));
        if (!WriteExactly(file, SectorOffset(plan.data.endSector), zeros)) return false;
    }
    if (!WriteHierarchy(file, plan.primary)) return false;
    if (progress) progress(98);
    if (plan.joliet && !WriteHierarchy(file, plan.supplementary)) return false;
    if (progress) progress(99);
    if (!WriteExactly(file, SectorOffset(kFirstDescriptorSector), plan.descriptors)) return false;
    if (plan.boot) {
        const uint32_t bootExtent = image.BootNode->Extent;
        if (!WriteExactly(file, SectorOffset(image.BootCatalogSector), plan.catalog)) return false;
        if (plan.patchInfoTable) {
            std::array<std::byte, 4> field{};
            cByteWriter out(field);
            out.U32Le(0, bootExtent);
            if (!WriteExactly(file, SectorOffset(bootExtent) + kBootInfoFileSectorOffset, field))
                return false;
        }
    }
    if (!Finish(image, plan, tail)) return false;
    if (progress) progress(100);
    return true;
}

}  // namespace

int RewriteImage(IsoImage& image, uint32_t options, const std::function<void(int)>& progress,
                 uint64_t* movedSectors, enWriteFailure* failure) {
    enWriteFailure why = enWriteFailure::kNone;
    uint64_t moved = 0;
    sRewritePlan plan;
    bool planned = false;
    try {
        planned = Plan(image, options, plan, why);
        if (!planned && why == enWriteFailure::kNone) why = enWriteFailure::kTooLarge;
    } catch (const std::bad_alloc&) {
        why = enWriteFailure::kOutOfMemory;
        planned = false;
    }
    if (planned) {
        bool written = false;
        try {
            written = Write(image, plan, progress, moved);
        } catch (const std::bad_alloc&) {
            written = false;
        }
        if (!written) why = enWriteFailure::kWriteFailed;
    }
    if (movedSectors) *movedSectors = moved;
    if (failure) *failure = why;
    return why == enWriteFailure::kNone ? 0 : -1;
}

}  // namespace iso9660

int cIso9660::WriteImage() {
    m_movedSectors = 0;
    if (!m_image) {
        m_writeFailure = enWriteFailure::kNoImage;
        return kFailed;
    }
    return iso9660::RewriteImage(
        *m_image, m_options, [this](int percent) { ReportProgress(percent); }, &m_movedSectors,
        &m_writeFailure);
}
