#include "iso9660/write/WriteImage.h"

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

namespace iso9660 {

namespace {

constexpr uint32_t kTailPadSectors = 150;

struct sHierarchyPlan {
    uint32_t tableBytes = 0;
    uint32_t directorySectors = 0;
};

// Sorts the tree for the hierarchy and measures its path table and directories.
bool MeasureHierarchy(IsoImage& image, IsoVolumeInfo& volume, enHierarchy hierarchy,
                      sHierarchyPlan& plan) {
    if (!SortTree(image, hierarchy) || !SizePathTable(image.Root, hierarchy, plan.tableBytes))
        return false;
    // Only the count of sectors matters here; the places come when the area is known.
    sLayoutContext context;
    context.hierarchy = hierarchy;
    LayoutDirectories(image.Root, nullptr, context);
    plan.directorySectors = context.directorySectors;
    volume.RootRecord.Size = image.Root.Size;
    return !context.failed;
}

// Lays the hierarchy out at the volume's root extent once to learn every directory's
// place, then again writing the directories, then writes its path tables.
// The directories must take exactly the sectors measured for them: any more would run
// into the area of the next hierarchy or of the file data.
bool WriteHierarchy(IsoImage& image, IsoVolumeInfo& volume, enHierarchy hierarchy,
                    uint32_t plannedSectors) {
    image.Root.Extent = volume.RootRecord.Extent;
    sLayoutContext context;
    context.hierarchy = hierarchy;
    context.nextSector = volume.RootRecord.Extent;
    LayoutDirectories(image.Root, nullptr, context);
    if (context.directorySectors != plannedSectors) return false;
    volume.RootRecord.Size = image.Root.Size;
    sLayoutContext writing;
    writing.hierarchy = hierarchy;
    writing.file = &image.File;
    writing.nextSector = volume.RootRecord.Extent;
    writing.imageTime = ImageTime;
    LayoutDirectories(image.Root, nullptr, writing);
    return !context.failed && !writing.failed &&
           WritePathTables(image.File, image.Root, hierarchy, volume.PathTableL, volume.PathTableM);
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

// The descriptor set from sector 16 on, then the boot catalog and the boot file's
// own sector in its boot-information table.
bool WriteDescriptors(IsoImage& image, uint32_t options, bool joliet, bool boot,
                      const sBootSource& source) {
    using Sector = std::span<std::byte, kSectorSize>;
    std::vector<std::byte> set(size_t{4} * kSectorSize);
    auto sector = [&](size_t i) { return Sector(set.data() + i * kSectorSize, kSectorSize); };
    size_t n = 0;
    if (!EncodeVolumeDescriptor(sector(n++), FieldsOf(image.PrimaryVolume), enHierarchy::kPrimary,
                                ImageTime))
        return false;
    if (boot && !EncodeBootRecord(sector(n++), image.BootCatalogSector)) return false;
    if (joliet && !EncodeVolumeDescriptor(sector(n++), FieldsOf(image.JolietVolume),
                                          enHierarchy::kJoliet, ImageTime))
        return false;
    if (!EncodeTerminator(sector(n++))) return false;
    if (!WriteExactly(image.File, SectorOffset(kFirstDescriptorSector),
                      std::span<const std::byte>(set.data(), n * kSectorSize)))
        return false;
    if (!boot) return true;

    const IsoNode& bootNode = *image.BootNode;
    const uint32_t bootBytes = image.BootLoadSize ? image.BootLoadSize : bootNode.Size;
    // The source's media type stays: a no-emulation loader must not turn into a
    // diskette because of its size, nor a diskette into a loader. An emulated disk
    // keeps its load count too; a no-emulation image loads whole sectors.
    const bool emulated = source.mediaType != 0;
    const uint16_t count = emulated ? source.sectorCount : BootSectorCount(bootBytes);
    std::array<std::byte, kSectorSize> catalog{};
    if (!EncodeBootCatalog(catalog, source.mediaType, count, bootNode.Extent) ||
        !WriteExactly(image.File, SectorOffset(image.BootCatalogSector), catalog))
        return false;
    // Only a boot image that carries a table gets its new sector written into it.
    if ((options & cIso9660::PatchBootInfoTable) && source.hasInfoTable) {
        std::array<std::byte, 4> field{};
        cByteWriter out(field);
        out.U32Le(0, bootNode.Extent);
        if (!WriteExactly(image.File, SectorOffset(bootNode.Extent) + kBootInfoFileSectorOffset,
                          field))
            return false;
    }
    return true;
}

int Rewrite(IsoImage& image, uint32_t options, const std::function<void(int)>& progress,
            uint64_t& movedSectors) {
    const bool joliet = (image.Flags & IsoImage::hasJoliet) != 0;
    const bool boot = (image.Flags & IsoImage::hasBootRecord) != 0 && image.BootNode;
    sBootSource bootSource;
    if (boot && !ReadBootSource(image, bootSource)) return -1;

    // Descriptor sectors: primary, boot record, Joliet, terminator, then the catalog.
    uint32_t next = kFirstDescriptorSector;
    image.PrimarySector = next++;
    if (boot) ++next;
    if (joliet) image.JolietSector = next++;
    ++next;  // terminator
    if (boot) image.BootCatalogSector = next++;

    sHierarchyPlan primaryPlan, jolietPlan;
    if (joliet && !MeasureHierarchy(image, image.JolietVolume, enHierarchy::kJoliet, jolietPlan))
        return -1;
    if (!MeasureHierarchy(image, image.PrimaryVolume, enHierarchy::kPrimary, primaryPlan))
        return -1;

    uint64_t free = next;
    auto placeTables = [&](IsoVolumeInfo& volume, uint32_t bytes) {
        volume.PathTableSize = bytes;
        volume.PathTableL = static_cast<uint32_t>(free);
        volume.PathTableM = static_cast<uint32_t>(free + SectorsFor(bytes));
        free += 2 * SectorsFor(bytes);
    };
    placeTables(image.PrimaryVolume, primaryPlan.tableBytes);
    if (joliet) placeTables(image.JolietVolume, jolietPlan.tableBytes);
    image.PrimaryVolume.RootRecord.Extent = static_cast<uint32_t>(free);
    free += primaryPlan.directorySectors;
    if (joliet) {
        image.JolietVolume.RootRecord.Extent = static_cast<uint32_t>(free);
        free += jolietPlan.directorySectors;
    }
    if (free > UINT32_MAX) return -1;
    image.DataStartSector = static_cast<uint32_t>(free);

    uint32_t end = 0;
    if (!PlaceFileData(image, image.DataStartSector, progress, end, movedSectors)) return -1;

    uint64_t newSize = end;
    if (options & cIso9660::PadImageTail) {
        newSize += kTailPadSectors;
        const std::vector<std::byte> zeros(size_t{kTailPadSectors} * kSectorSize);
        if (newSize > UINT32_MAX || !WriteExactly(image.File, SectorOffset(end), zeros)) return -1;
    }
    uint32_t error = 0;
    if (!platform::Truncate(image.File, SectorOffset(newSize), error)) return -1;
    image.PrimaryVolume.VolumeSpaceSize = static_cast<uint32_t>(newSize);
    image.JolietVolume.VolumeSpaceSize = static_cast<uint32_t>(newSize);

    if (!WriteHierarchy(image, image.PrimaryVolume, enHierarchy::kPrimary,
                        primaryPlan.directorySectors))
        return -1;
    if (progress) progress(98);
    if (joliet && !(SortTree(image, enHierarchy::kJoliet) &&
                    WriteHierarchy(image, image.JolietVolume, enHierarchy::kJoliet,
                                   jolietPlan.directorySectors)))
        return -1;
    if (progress) progress(99);

    if (!WriteDescriptors(image, options, joliet, boot, bootSource)) return -1;
    // Errors the device reports late (a full disk on some file systems, I/O errors)
    // surface here; an image is only reported written once its data is down.
    if (!platform::Flush(image.File, error)) return -1;
    if (progress) progress(100);
    return 0;
}

}  // namespace

int RewriteImage(IsoImage& image, uint32_t options, const std::function<void(int)>& progress,
                 uint64_t* movedSectors) {
    uint64_t moved = 0;
    try {
        const int result = Rewrite(image, options, progress, moved);
        if (movedSectors) *movedSectors = moved;
        return result;
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace iso9660

int cIso9660::WriteImage() {
    if (!m_image) return kFailed;
    m_movedSectors = 0;
    return iso9660::RewriteImage(
        *m_image, m_options, [this](int percent) { ReportProgress(percent); }, &m_movedSectors);
}
