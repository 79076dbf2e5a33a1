#include "iso9660/write/PlaceFileData.h"

#include <algorithm>
#include <string>
#include <vector>

#include "iso9660/format/Sector.h"

namespace iso9660 {

namespace {

// Moves go in chunks of this size; reading a whole chunk before writing it keeps a
// move correct however its two ranges overlap, as long as the chunks go in the
// direction away from the destination.
constexpr uint32_t kChunkSectors = 1024;  // 2 MiB

struct sFileEntry {
    IsoNode* node = nullptr;
    uint32_t extent = 0;
    uint64_t sectors = 0;
    bool fromDisk = false;  // added from disk: its data comes from its source path
};

// A stretch of sectors that moves as a whole: the data of one file, or of files
// whose old data overlaps (files sharing their data keep sharing it).
struct sUnit {
    enum class enSource { kImage, kDisk, kMemory };
    enSource source = enSource::kImage;
    uint64_t oldStart = 0;
    uint64_t count = 0;
    uint64_t newStart = 0;
    const IsoNode* node = nullptr;  // the file a disk unit copies
};

class cProgress {
public:
    cProgress(const std::function<void(int)>& report, uint64_t end)
        : m_report(report), m_end(end) {}
    void Count(uint64_t sectors) {
        m_handled += sectors;
        if (m_end == 0) return;
        const uint64_t percent = std::min<uint64_t>(m_handled * 97 / m_end, 97);
        if (static_cast<int>(percent) != m_last) {
            m_last = static_cast<int>(percent);
            if (m_report) m_report(m_last);
        }
    }

private:
    const std::function<void(int)>& m_report;
    uint64_t m_end = 0;
    uint64_t m_handled = 0;
    int m_last = 0;
};

void CollectFiles(IsoNode& dir, std::vector<sFileEntry>& files) {
    for (uint32_t i = 0; i < dir.ChildCount; ++i) {
        IsoNode& child = dir.Children[i];
        if (child.IsDirectory())
            CollectFiles(child, files);
        else
            files.push_back(
                {&child, child.Extent, SectorsFor(child.Size), child.SourcePath != nullptr});
    }
}

bool MoveUnit(const platform::cFd& file, const sUnit& unit, std::vector<std::byte>& buffer,
              cProgress& progress) {
    if (unit.newStart == unit.oldStart) {
        progress.Count(unit.count);
        return true;
    }
    const bool upward = unit.newStart > unit.oldStart;
    uint64_t done = 0;
    while (done < unit.count) {
        const uint64_t n = std::min<uint64_t>(kChunkSectors, unit.count - done);
        // Upward moves start at the end, downward ones at the start, so that no chunk
        // is read after another chunk's write has covered it.
        const uint64_t at = upward ? unit.count - done - n : done;
        const std::span<std::byte> chunk(buffer.data(), static_cast<size_t>(n * kSectorSize));
        if (!ReadExactly(file, SectorOffset(unit.oldStart + at), chunk) ||
            !WriteExactly(file, SectorOffset(unit.newStart + at), chunk))
            return false;
        done += n;
        progress.Count(n);
    }
    return true;
}

bool CopyFromDisk(const platform::cFd& file, const sUnit& unit, std::vector<std::byte>& buffer,
                  cProgress& progress) {
    uint32_t error = 0;
    const platform::cFd source = platform::OpenFile(
        unit.node->SourcePath ? unit.node->SourcePath : "", platform::enOpenMode::kRead, error);
    if (!source) return false;
    uint64_t left = unit.node->Size;
    uint64_t sector = unit.newStart;
    uint64_t offset = 0;
    while (left > 0) {
        const uint64_t want = std::min<uint64_t>(left, buffer.size());
        const std::span<std::byte> chunk(buffer.data(), static_cast<size_t>(want));
        // A file that has shrunk since it was added can't fill the sectors laid out
        // for it: fail rather than write an image whose records lie about it.
        if (platform::ReadAt(source, offset, chunk, error) != want) return false;
        const uint64_t sectors = SectorsFor(want);
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(want),
                  buffer.begin() + static_cast<std::ptrdiff_t>(sectors * kSectorSize),
                  std::byte{0});
        if (!WriteExactly(file, SectorOffset(sector),
                          std::span<const std::byte>(buffer.data(),
                                                     static_cast<size_t>(sectors * kSectorSize))))
            return false;
        left -= want;
        offset += want;
        sector += sectors;
        progress.Count(sectors);
    }
    return true;
}

}  // namespace

bool PlaceFileData(IsoImage& image, uint32_t dataStart, const std::function<void(int)>& progress,
                   uint32_t& endSector, uint64_t& movedSectors) {
    movedSectors = 0;
    try {
        IsoNode* detached =
            (image.Flags & IsoImage::hasBootRecord) && image.BootNode && !image.BootNode->Name
                ? image.BootNode
                : nullptr;
        std::vector<sFileEntry> files;
        CollectFiles(image.Root, files);
        std::stable_sort(files.begin(), files.end(), [](const sFileEntry& a, const sFileEntry& b) {
            if (a.fromDisk != b.fromDisk) return b.fromDisk;
            if (a.extent != b.extent) return a.extent < b.extent;
            return a.sectors < b.sectors;  // an empty file before the data it points at
        });

        // Plan: every unit's new place, checked before any byte is written.
        uint64_t current = dataStart;
        std::vector<std::byte> bootData;
        sUnit bootUnit;
        if (detached) {
            const uint64_t sectors = SectorsFor(detached->Size);
            if (detached->Extent + sectors > image.ImageSectors) return false;
            bootUnit = {sUnit::enSource::kMemory, detached->Extent, sectors, current, detached};
            bootData.resize(static_cast<size_t>(sectors * kSectorSize));
            if (!ReadExactly(image.File, SectorOffset(detached->Extent), bootData)) return false;
            detached->NewExtent = static_cast<uint32_t>(current);
            current += sectors;
        }
        std::vector<sUnit> imageUnits, diskUnits;
        for (const sFileEntry& f : files) {
            if (f.sectors == 0) {
                f.node->NewExtent = static_cast<uint32_t>(current);
            } else if (f.fromDisk) {
                diskUnits.push_back({sUnit::enSource::kDisk, 0, f.sectors, current, f.node});
                f.node->NewExtent = static_cast<uint32_t>(current);
                current += f.sectors;
            } else {
                if (f.extent + f.sectors > image.ImageSectors) return false;
                sUnit* last = imageUnits.empty() ? nullptr : &imageUnits.back();
                if (last && f.extent < last->oldStart + last->count) {
                    last->count = std::max(last->count, f.extent - last->oldStart + f.sectors);
                    f.node->NewExtent =
                        static_cast<uint32_t>(last->newStart + (f.extent - last->oldStart));
                    current = last->newStart + last->count;
                } else if (last && f.extent == last->oldStart + last->count &&
                           current == last->newStart + last->count) {
                    // Next to the previous data and shifted alike: one move takes both,
                    // so that runs of small files go in large chunks.
                    last->count += f.sectors;
                    f.node->NewExtent = static_cast<uint32_t>(current);
                    current += f.sectors;
                } else {
                    imageUnits.push_back(
                        {sUnit::enSource::kImage, f.extent, f.sectors, current, f.node});
                    f.node->NewExtent = static_cast<uint32_t>(current);
                    current += f.sectors;
                }
            }
            if (current > UINT32_MAX) return false;
        }
        if (current > UINT32_MAX) return false;

        // Old ranges are disjoint and the new ones are handed out in the same order, so
        // the shift never grows from one unit to the next: the units that move up form
        // a run at the start. That run goes last to first, everything else first to last.
        cProgress report(progress, current);
        std::vector<std::byte> buffer(size_t{kChunkSectors} * kSectorSize);
        size_t upward = 0;
        while (upward < imageUnits.size() &&
               imageUnits[upward].newStart > imageUnits[upward].oldStart)
            ++upward;
        auto move = [&](const sUnit& unit) {
            if (unit.newStart != unit.oldStart) movedSectors += unit.count;
            return MoveUnit(image.File, unit, buffer, report);
        };
        for (size_t i = upward; i-- > 0;)
            if (!move(imageUnits[i])) return false;
        for (size_t i = upward; i < imageUnits.size(); ++i)
            if (!move(imageUnits[i])) return false;
        for (const sUnit& unit : diskUnits)
            if (!CopyFromDisk(image.File, unit, buffer, report)) return false;
        // Everything else has left the boot image's new place by now.
        if (detached) {
            if (bootUnit.newStart != bootUnit.oldStart) {
                if (!WriteExactly(image.File, SectorOffset(bootUnit.newStart), bootData))
                    return false;
                movedSectors += bootUnit.count;
            }
            report.Count(bootUnit.count);
            detached->Extent = detached->NewExtent;
        }
        for (const sFileEntry& f : files) f.node->Extent = f.node->NewExtent;
        endSector = static_cast<uint32_t>(current);
        return true;
    } catch (const std::exception&) {
        return false;  // out of memory for the plan or the buffers
    }
}

}  // namespace iso9660
