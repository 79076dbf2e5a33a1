/*
 * Finds the byte ranges of an ISO image that the temporary copy must hold. cPartsWalk sorts the
 * action table's paths into dropped ones and read ones. It walks the image's tree, marking each
 * node's sectors as needed or, for a dropped file, as a hole, and Holes cuts every needed stretch
 * out of the holes. ImagePartsToCopy also marks the header, path tables, root and boot data as
 * needed, then returns the ranges between the holes.
 */
#include "writer/stages/ImagePartsToCopy.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "iso9660/cIso9660.h"
#include "platform/FileOps.h"

namespace {

using enAction = cBrisoltDiskMgrImpl::enAction;

// Sectors [first, end).
struct sSectors {
    uint64_t first = 0;
    uint64_t end = 0;
};

// A hole is worth leaving only where it saves a real copy.
constexpr uint64_t kSmallestHole = 512;  // sectors: 1 MiB
// The system area and the volume descriptors.
constexpr uint64_t kHeaderSectors = 32;

uint64_t SectorsOf(uint64_t bytes) {
    // Rounds up: a one-byte file takes one sector, and an empty one takes none.
    return (bytes + kIsoSectorSize - 1) / kIsoSectorSize;
}

// Whether path is name or lies below it.
bool IsWithin(std::string_view path, std::string_view name) {
    // The '/' test stops "boot" from matching "bootx" while "boot/a" still matches.
    return path == name ||
           (path.size() > name.size() && path.starts_with(name) && path[name.size()] == '/');
}

class cPartsWalk {
public:
    explicit cPartsWalk(std::span<const cBrisoltDiskMgrImpl::ActionRow> table) {
        for (const auto& row : table) {
            if (row.action == cBrisoltDiskMgrImpl::actEnd || !row.name) break;
            switch (row.action) {
                case cBrisoltDiskMgrImpl::actRemoveFile:
                case cBrisoltDiskMgrImpl::actRemoveDir:
                    // Removal rows name what the rebuild drops; extract and patch rows name what
                    // it still reads, and in IsDropped a read path outranks a drop.
                    m_dropped.emplace_back(row.name);
                    break;
                case cBrisoltDiskMgrImpl::actExtractFile:
                case cBrisoltDiskMgrImpl::actExtractDir:
                case cBrisoltDiskMgrImpl::actPatchRootHd:
                    m_read.emplace_back(row.name);
                    break;
                default:
                    break;
            }
        }
    }

    // Every node below folder, its image path being path.
    void Walk(const IsoNode& folder, const std::string& path) {
        for (uint32_t i = 0; i < folder.ChildCount; ++i) {
            const IsoNode& node = folder.Children[i];
            if (!node.Name) continue;
            const std::string child = path.empty() ? node.Name : path + "/" + node.Name;
            const sSectors sectors{node.Extent, node.Extent + SectorsOf(node.Size)};
            // Folders are always kept, even inside a dropped folder, because the reader lists
            // them.
            if (node.IsDirectory()) {
                Keep(sectors);
                Walk(node, child);
            } else if (IsDropped(child)) {
                if (sectors.end > sectors.first) m_holes.push_back(sectors);
            } else {
                Keep(sectors);
            }
        }
    }

    void Keep(sSectors sectors) {
        if (sectors.end > sectors.first) m_needed.push_back(sectors);
    }

    // The dropped stretches that nothing needed overlaps, large ones only.
    std::vector<sSectors> Holes() {
        // Both lists are sorted and merged first, so one forward pass with next finds every
        // overlap.
        Merge(m_holes);
        Merge(m_needed);
        std::vector<sSectors> holes;
        size_t next = 0;
        for (sSectors hole : m_holes) {
            while (next < m_needed.size() && m_needed[next].end <= hole.first) ++next;
            // Each needed stretch inside the hole splits it: the part before it is offered and the
            // hole resumes after it. Hole [100,2000) with needed [600,700) gives [100,600), too
            // short to keep, and [700,2000).
            for (size_t i = next; i < m_needed.size() && m_needed[i].first < hole.end; ++i) {
                if (m_needed[i].first > hole.first) Add(holes, {hole.first, m_needed[i].first});
                hole.first = std::max(hole.first, m_needed[i].end);
            }
            // The rest after the last overlap; if that overlap reached past the hole, first
            // exceeds end and Add rejects it.
            Add(holes, hole);
        }
        return holes;
    }

private:
    bool IsDropped(std::string_view path) const {
        const auto within = [path](const std::string& name) { return IsWithin(path, name); };
        return std::any_of(m_dropped.begin(), m_dropped.end(), within) &&
               std::none_of(m_read.begin(), m_read.end(), within);
    }

    static void Add(std::vector<sSectors>& holes, sSectors hole) {
        if (hole.end >= hole.first + kSmallestHole) holes.push_back(hole);
    }

    static void Merge(std::vector<sSectors>& stretches) {
        std::sort(stretches.begin(), stretches.end(),
                  [](const sSectors& a, const sSectors& b) { return a.first < b.first; });
        std::vector<sSectors> merged;
        for (const sSectors& s : stretches) {
            // Touching stretches join as well: [0,5) and [5,9) become [0,9).
            if (!merged.empty() && s.first <= merged.back().end)
                merged.back().end = std::max(merged.back().end, s.end);
            else
                merged.push_back(s);
        }
        stretches = std::move(merged);
    }

    std::vector<std::string> m_dropped, m_read;
    std::vector<sSectors> m_holes, m_needed;
};

void KeepVolume(cPartsWalk& walk, const IsoVolumeInfo& volume) {
    // The L and M path tables share one size.
    const uint64_t table = SectorsOf(volume.PathTableSize);
    walk.Keep({volume.PathTableL, volume.PathTableL + table});
    walk.Keep({volume.PathTableM, volume.PathTableM + table});
    const IsoNode& root = volume.RootRecord;
    walk.Keep({root.Extent, root.Extent + SectorsOf(root.Size)});
}

}  // namespace

void ImagePartsToCopy(const cStringObj& imageFile,
                      std::span<const cBrisoltDiskMgrImpl::ActionRow> table,
                      std::vector<platform::sByteRange>& parts) {
    parts.clear();
    uint64_t fileBytes = 0;
    // A size that cannot be read, or an image that will not open, leaves parts empty, which means
    // the whole file.
    if (platform::FileSize(imageFile, fileBytes) != 0) return;
    cIso9660 engine(cIso9660::OpenReadOnly);
    const IsoImage* image = engine.OpenImage(imageFile.c_str());
    if (!image) return;

    cPartsWalk walk(table);
    // What the reader reads besides the tree's own directories and files.
    walk.Keep({0, kHeaderSectors});
    KeepVolume(walk, image->PrimaryVolume);
    if (image->Flags & IsoImage::hasJoliet) KeepVolume(walk, image->JolietVolume);
    if (image->Flags & IsoImage::hasBootRecord) {
        walk.Keep({image->BootCatalogSector, uint64_t{image->BootCatalogSector} + 1});
        if (const IsoNode* boot = image->BootNode) {
            // The larger of the boot file's size and its load size is kept, so sectors loaded
            // beyond the file stay.
            const uint64_t bytes = std::max<uint64_t>(boot->Size, image->BootLoadSize);
            walk.Keep({boot->Extent, boot->Extent + SectorsOf(bytes)});
        }
    }
    walk.Walk(image->Root, "");

    uint64_t at = 0;
    for (const sSectors& hole : walk.Holes()) {
        // Bounds are clamped to the file size, because a sector-rounded end can pass the file's
        // end.
        const uint64_t from = std::min(hole.first * kIsoSectorSize, fileBytes);
        const uint64_t to = std::min(hole.end * kIsoSectorSize, fileBytes);
        if (from > at) parts.push_back({at, from - at});
        at = std::max(at, to);
    }
    if (parts.empty() && at == 0) return;  // nothing to leave out: the whole file
    if (fileBytes > at) parts.push_back({at, fileBytes - at});
}
