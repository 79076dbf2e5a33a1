// Opening an image: the volume descriptor set, then the tree of the hierarchy read
// (Joliet when there is one), then the boot image's place in it.
#include <array>
#include <cstdlib>
#include <new>

#include "iso9660/cIso9660.h"
#include "iso9660/format/DirectoryRecord.h"
#include "iso9660/format/ElTorito.h"
#include "iso9660/format/Sector.h"
#include "iso9660/format/VolumeDescriptor.h"
#include "iso9660/read/ReadDirectory.h"

using namespace iso9660;

namespace {

constexpr uint32_t kDescriptorEnd = 24;  // the scan looks at no more than eight sectors

using tSector = std::array<std::byte, kSectorSize>;

bool ReadSector(const platform::cFd& file, uint32_t sector, tSector& out) {
    return ReadExactly(file, SectorOffset(sector), out);
}

// The first file, depth first in the children's order, whose data starts at extent.
// Directories and empty files are passed over: neither can be the boot image, and
// empty files may all share one placeholder sector.
IsoNode* FindFileAt(IsoNode& node, uint32_t extent) {
    if (!node.IsDirectory() && node.Size != 0 && node.Extent == extent) return &node;
    for (uint32_t i = 0; i < node.ChildCount; ++i)
        if (IsoNode* found = FindFileAt(node.Children[i], extent)) return found;
    return nullptr;
}

}  // namespace

IsoImage* cIso9660::OpenImage(const char* path) {
    if (!path || m_image) return nullptr;
    m_readDamage = 0;
    m_openFailure = enOpenFailure::kCannotOpen;
    uint32_t error = 0;
    const auto mode =
        (m_options & OpenReadOnly) ? platform::enOpenMode::kRead : platform::enOpenMode::kReadWrite;
    platform::cFd file = platform::OpenFile(path, mode, error);
    if (!file) return nullptr;
    // A rewrite's tail may still be being cut off (ReleaseTailLater); the length is read
    // once that is done, and no two rewrites of one file overlap.
    const bool locked = mode == platform::enOpenMode::kReadWrite && platform::LockForWriting(file);
    uint64_t length = 0;
    if (!platform::FileSizeOf(file, length)) return nullptr;
    m_openFailure = enOpenFailure::kNotWholeSectors;
    if (length == 0 || length % kSectorSize != 0) return nullptr;
    // Sector numbers are 32-bit; a longer file can't be an image of 2048-byte sectors.
    m_openFailure = enOpenFailure::kTooLarge;
    if (length / kSectorSize > UINT32_MAX) return nullptr;

    m_openFailure = enOpenFailure::kOutOfMemory;
    auto* image = new (std::nothrow) IsoImage;
    if (!image) return nullptr;
    image->File = std::move(file);
    image->ImageSectors = static_cast<uint32_t>(length / kSectorSize);
    image->Locked = locked;
    m_image = image;
    try {
        image->Path = image->Names.Intern(path);
        m_openFailure = image->Path ? ScanDescriptors(*image) : enOpenFailure::kOutOfMemory;
        if (m_openFailure != enOpenFailure::kNone) {
            DiscardImage();
            return nullptr;
        }
        BuildTree(*image);
    } catch (const std::bad_alloc&) {
        m_openFailure = enOpenFailure::kOutOfMemory;
        DiscardImage();
        return nullptr;
    }
    return image;
}

enOpenFailure cIso9660::ScanDescriptors(IsoImage& image) {
    if (image.ImageSectors <= kFirstDescriptorSector) return enOpenFailure::kTooSmall;
    const uint32_t end = image.ImageSectors < kDescriptorEnd ? image.ImageSectors : kDescriptorEnd;
    bool sawPrimary = false;
    tSector sector{};
    for (uint32_t n = kFirstDescriptorSector; n < end; ++n) {
        uint8_t type = 0;
        if (!ReadSector(image.File, n, sector)) return enOpenFailure::kCannotOpen;
        if (!DecodeDescriptorHeader(sector, type)) return enOpenFailure::kBadDescriptor;
        switch (type) {
            case kDescriptorTerminator:
                return sawPrimary ? enOpenFailure::kNone : enOpenFailure::kNoPrimary;
            case kDescriptorPrimary:
                if (!DecodeVolumeDescriptor(sector, enHierarchy::kPrimary, image.Names,
                                            image.PrimaryVolume))
                    return enOpenFailure::kBadVolume;
                image.PrimarySector = n;
                sawPrimary = true;
                break;
            case kDescriptorSupplementary:
                if (!DecodeVolumeDescriptor(sector, enHierarchy::kJoliet, image.Names,
                                            image.JolietVolume))
                    return enOpenFailure::kBadVolume;
                image.JolietSector = n;
                image.Flags |= IsoImage::hasJoliet;
                break;
            case kDescriptorBootRecord: {
                const uint32_t catalogSector = DecodeBootRecord(sector);
                tSector catalog{};
                sBootCatalog entry;
                if (catalogSector >= image.ImageSectors ||
                    !ReadSector(image.File, catalogSector, catalog) ||
                    !DecodeBootCatalog(catalog, entry))
                    return enOpenFailure::kBootCatalog;
                if (!image.BootNode) {
                    image.BootNode = static_cast<IsoNode*>(std::calloc(1, sizeof(IsoNode)));
                    if (!image.BootNode) return enOpenFailure::kOutOfMemory;
                }
                image.BootNode->Extent = entry.loadSector;
                image.BootNode->Size = uint32_t{entry.sectorCount} * 512;
                image.BootCatalogSector = catalogSector;
                image.Flags |= IsoImage::hasBootRecord;
                break;
            }
            default:
                break;
        }
    }
    return enOpenFailure::kNoTerminator;  // the sectors ran out before a terminator
}

void cIso9660::BuildTree(IsoImage& image) {
    const IsoNode& primaryRoot = image.PrimaryVolume.RootRecord;
    tSector first{};
    if (primaryRoot.Size != 0 && primaryRoot.Extent < image.ImageSectors &&
        ReadSector(image.File, primaryRoot.Extent, first) && HasRockRidge(first))
        image.Flags |= IsoImage::hasRockRidge;

    const bool joliet = (image.Flags & IsoImage::hasJoliet) != 0;
    image.Root = joliet ? image.JolietVolume.RootRecord : image.PrimaryVolume.RootRecord;
    image.Root.Children = nullptr;
    image.Root.ChildCount = 0;
    image.Root.ChildCapacity = 0;
    // The root is a directory whatever its record's flags say; everything hangs below it.
    image.Root.Mode |= kIsoModeDirectory;

    image.ChildArena = new cChildArena;
    sTreeReader reader{.file = image.File,
                       .arena = *image.ChildArena,
                       .names = image.Names,
                       .fileBytes = SectorOffset(image.ImageSectors),
                       .hierarchy = joliet ? enHierarchy::kJoliet : enHierarchy::kPrimary,
                       .clock = {},
                       .directoriesRead = {},
                       .ancestors = {},
                       .records = {},
                       .recordNames = {},
                       .data = {}};
    ReadDirectoryTree(reader, image.Root, 0);
    m_readDamage = reader.damage;

    if (image.Flags & IsoImage::hasBootRecord) FindBootImage(image);
}

void cIso9660::FindBootImage(IsoImage& image) {
    IsoNode* detached = image.BootNode;
    if (!detached || detached->Name) return;
    IsoNode* found = FindFileAt(image.Root, detached->Extent);
    if (!found) return;  // the boot image lies outside the tree and stays a node of its own
    image.BootLoadSize = detached->Size;
    std::free(static_cast<void*>(detached));
    image.BootNode = found;
}
