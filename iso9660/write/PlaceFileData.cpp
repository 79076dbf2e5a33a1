#include "iso9660/write/PlaceFileData.h"

#include <algorithm>
#include <span>
#include <string>

#include "iso9660/format/Sector.h"
#include "platform/FileStatus.h"
#include "platform/LargeMemory.h"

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

// A disk file must still be there with at least the length recorded when it was added,
// or the records written for it would lie.
bool DiskFileUnchanged(const IsoNode& node) {
    platform::sFileStatus status;
    return node.SourcePath && platform::GetFileStatus(node.SourcePath, status) &&
           status.size >= node.Size;
}

bool MoveUnit(const platform::cFd& file, const sDataUnit& unit, std::span<std::byte> buffer,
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

bool CopyFromDisk(const platform::cFd& file, const sDataUnit& unit, std::span<std::byte> buffer,
                  cProgress& progress) {
    uint32_t error = 0;
    const platform::cFd source = platform::OpenFile(unit.sourcePath ? unit.sourcePath : "",
                                                    platform::enOpenMode::kRead, error);
    if (!source) return false;
    uint64_t left = unit.bytes;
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

bool PlanFileData(IsoImage& image, uint32_t dataStart, sDataPlan& plan, enWriteFailure& failure) {
    plan = sDataPlan{};
    auto refuse = [&](enWriteFailure why) {
        failure = why;
        return false;
    };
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

        uint64_t current = dataStart;
        if (detached) {
            const uint64_t sectors = SectorsFor(detached->Size);
            if (detached->Extent + sectors > image.ImageSectors)
                return refuse(enWriteFailure::kDataOutsideImage);
            plan.hasBoot = true;
            plan.bootUnit = {
                sDataUnit::enSource::kMemory, detached->Extent, sectors, current, nullptr, 0};
            plan.bootData.resize(static_cast<size_t>(sectors * kSectorSize));
            if (!ReadExactly(image.File, SectorOffset(detached->Extent), plan.bootData))
                return refuse(enWriteFailure::kDataOutsideImage);
            detached->NewExtent = static_cast<uint32_t>(current);
            current += sectors;
        }
        std::vector<sDataUnit>& imageUnits = plan.imageUnits;
        for (const sFileEntry& f : files) {
            if (f.sectors == 0) {
                f.node->NewExtent = static_cast<uint32_t>(current);
            } else if (f.fromDisk) {
                if (!DiskFileUnchanged(*f.node)) return refuse(enWriteFailure::kDiskFileChanged);
                plan.diskUnits.push_back({sDataUnit::enSource::kDisk, 0, f.sectors, current,
                                          f.node->SourcePath, f.node->Size});
                f.node->NewExtent = static_cast<uint32_t>(current);
                current += f.sectors;
            } else {
                if (f.extent + f.sectors > image.ImageSectors)
                    return refuse(enWriteFailure::kDataOutsideImage);
                sDataUnit* last = imageUnits.empty() ? nullptr : &imageUnits.back();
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
                        {sDataUnit::enSource::kImage, f.extent, f.sectors, current, nullptr, 0});
                    f.node->NewExtent = static_cast<uint32_t>(current);
                    current += f.sectors;
                }
            }
            if (current > UINT32_MAX) return refuse(enWriteFailure::kTooLarge);
        }

        // Old ranges are disjoint and the new ones are handed out in the same order, so
        // the shift never grows from one unit to the next: the units that move up form
        // a run at the start. That run goes last to first, everything else first to last.
        while (plan.upward < imageUnits.size() &&
               imageUnits[plan.upward].newStart > imageUnits[plan.upward].oldStart)
            ++plan.upward;
        if (detached) detached->Extent = detached->NewExtent;
        for (const sFileEntry& f : files) f.node->Extent = f.node->NewExtent;
        plan.endSector = static_cast<uint32_t>(current);
        return true;
    } catch (const std::exception&) {
        return refuse(enWriteFailure::kOutOfMemory);
    }
}

bool MoveFileData(const platform::cFd& file, const sDataPlan& plan,
                  const std::function<void(int)>& progress, uint64_t& movedSectors) {
    movedSectors = 0;
    try {
        cProgress report(progress, plan.endSector);
        // Mapped rather than allocated and zeroed: a few huge pages instead of a page
        // fault per 4 KiB, which on a virtual machine costs more than the moves.
        const platform::cLargeBuffer chunkMemory(size_t{kChunkSectors} * kSectorSize);
        const std::span<std::byte> buffer = chunkMemory.Bytes();
        if (buffer.empty()) return false;
        auto move = [&](const sDataUnit& unit) {
            if (unit.newStart != unit.oldStart) movedSectors += unit.count;
            return MoveUnit(file, unit, buffer, report);
        };
        const std::vector<sDataUnit>& units = plan.imageUnits;
        for (size_t i = plan.upward; i-- > 0;)
            if (!move(units[i])) return false;
        for (size_t i = plan.upward; i < units.size(); ++i)
            if (!move(units[i])) return false;
        for (const sDataUnit& unit : plan.diskUnits)
            if (!CopyFromDisk(file, unit, buffer, report)) return false;
        // Everything else has left the boot image's new place by now.
        if (plan.hasBoot) {
            const sDataUnit& boot = plan.bootUnit;
            if (boot.newStart != boot.oldStart) {
                if (!WriteExactly(file, SectorOffset(boot.newStart), plan.bootData)) return false;
                movedSectors += boot.count;
            }
            report.Count(boot.count);
        }
        return true;
    } catch (const std::exception&) {
        return false;  // out of memory for the buffer
    }
}

bool PlaceFileData(IsoImage& image, uint32_t dataStart, const std::function<void(int)>& progress,
                   uint32_t& endSector, uint64_t& movedSectors) {
    movedSectors = 0;
    sDataPlan plan;
    enWriteFailure failure = enWriteFailure::kNone;
    if (!PlanFileData(image, dataStart, plan, failure) ||
        !MoveFileData(image.File, plan, progress, movedSectors))
        return false;
    endSector = plan.endSector;
    return true;
}

}  // namespace iso9660
