#include "iso9660/read/ReadDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "iso9660/format/DirectoryRecord.h"
#include "iso9660/format/Sector.h"

namespace iso9660 {

namespace {

constexpr size_t kMinRecordLength = kRecordFixedLength + 1;

// Reads the directory's bytes as far as they lie inside the file.
bool ReadDirectoryData(sTreeReader& reader, const IsoNode& dir) {
    const uint64_t offset = uint64_t{dir.Extent} * kSectorSize;
    if (offset >= reader.fileBytes) return false;
    const uint64_t length =
        std::min({uint64_t{dir.Size}, reader.fileBytes - offset, kMaxDirectoryBytes});
    if (length > reader.dataCapacity) {
        // Grown without zero-filling: only the bytes read are ever looked at.
        reader.data.reset(new std::byte[static_cast<size_t>(length)]);
        reader.dataCapacity = static_cast<size_t>(length);
    }
    uint32_t error = 0;
    reader.dataLength = platform::ReadAt(
        reader.file, offset, std::span(reader.data.get(), static_cast<size_t>(length)), error);
    return reader.dataLength > 0;
}

// Turns the records of reader.data into nodes in reader.records, in disc order.
void CollectRecords(sTreeReader& reader) {
    const std::span<const std::byte> data(reader.data.get(), reader.dataLength);
    reader.records.clear();
    reader.recordNames.clear();
    size_t pos = 0;
    while (pos < data.size()) {
        const auto length = static_cast<size_t>(data[pos]);
        const size_t sectorEnd = std::min((pos / kSectorSize + 1) * kSectorSize, data.size());
        // A zero length ends the records of this sector. A record too short for its
        // fields, or one that runs over its sector or the directory, is damage; the rest
        // of its sector can't be trusted either.
        if (length < kMinRecordLength || pos + length > sectorEnd) {
            if (length != 0) reader.damage |= kDamageBadRecords;
            pos = (pos / kSectorSize + 1) * kSectorSize;
            continue;
        }
        const std::span<const std::byte> record = data.subspan(pos, length);
        pos += length;
        const auto idLength = static_cast<size_t>(record[kRecordIdLength]);
        if (kRecordFixedLength + idLength > length) {  // identifier overruns its record
            reader.damage |= kDamageBadRecords;
            continue;
        }
        const std::span<const std::byte> identifier = record.subspan(kRecordFixedLength, idLength);
        if (idLength == 1 && static_cast<uint8_t>(identifier[0]) <= 1)
            continue;  // the directory itself and its parent
        // A NUL would cut the name short in every later use of it.
        if (reader.hierarchy == enHierarchy::kPrimary &&
            std::memchr(identifier.data(), 0, idLength)) {
            reader.damage |= kDamageBadRecords;
            continue;
        }
        if (reader.nodeCount >= kMaxTreeNodes) {
            reader.damage |= kDamageTooMany;
            return;
        }
        IsoNode node;
        if (!DecodeDirectoryRecord(ReaderOf(record), reader.hierarchy, reader.clock, reader.names,
                                   node))
            continue;
        const std::string_view name(node.Name);
        if (!IsSafeName(name)) {
            reader.damage |= kDamageBadRecords;
            continue;
        }
        reader.records.push_back(node);
        reader.recordNames.push_back(name);
        ++reader.nodeCount;
    }
}

// Puts the records into the name order, keeping records of equal names in disc order.
void SortRecords(sTreeReader& reader) {
    const std::vector<std::string_view>& names = reader.recordNames;
    bool sorted = true;
    for (size_t i = 1; i < names.size() && sorted; ++i)
        sorted = cIso9660::CompareNames(names[i - 1], names[i]) <= 0;
    if (sorted) return;
    std::vector<uint32_t> order(names.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return cIso9660::CompareNames(names[a], names[b]) < 0;
    });
    std::vector<IsoNode> sortedRecords(order.size());
    for (size_t i = 0; i < order.size(); ++i) sortedRecords[i] = reader.records[order[i]];
    reader.records.swap(sortedRecords);
}

// A folder's entry must be the only one of its name among its siblings: a second entry
// of the same name (a damaged or made-up image) could not be told apart by path, so the
// folder's contents would be out of reach of lookups, edits and extraction. The first
// entry in the name order (disc order among equal names) stays; a later one of the same
// bytes goes when either of the two is a folder. Files may repeat (parts of one file).
void DropSecondFolderNames(sTreeReader& reader) {
    auto& records = reader.records;
    std::vector<IsoNode> kept;
    kept.reserve(records.size());
    size_t runStart = 0;  // first kept record of the current run of equal names
    for (IsoNode& node : records) {
        const std::string_view name(node.Name);
        while (runStart < kept.size() && cIso9660::CompareNames(kept[runStart].Name, name) != 0)
            ++runStart;
        bool clash = false;
        for (size_t i = runStart; i < kept.size() && !clash; ++i)
            clash = std::string_view(kept[i].Name) == name &&
                    (node.IsDirectory() || kept[i].IsDirectory());
        if (clash)
            reader.damage |= kDamageBadRecords;
        else
            kept.push_back(node);
    }
    if (kept.size() != records.size()) records.swap(kept);
}

}  // namespace

void ReadDirectoryTree(sTreeReader& reader, IsoNode& dir, unsigned depth) {
    if (dir.Size == 0) return;
    if (depth >= kMaxTreeDepth) {
        reader.damage |= kDamageTooDeep;
        return;
    }
    // Every directory is read once: a second record for the same directory would repeat
    // (or, pointing at an ancestor, endlessly nest) its subtree.
    if (!reader.directoriesRead.insert(dir.Extent).second) {
        reader.damage |= kDamageLoop;
        return;
    }
    if (!ReadDirectoryData(reader, dir)) {
        reader.damage |= kDamageUnreadable;
        return;
    }
    CollectRecords(reader);

    // Entries that point back at an ancestor (or at this directory) are dropped.
    auto& records = reader.records;
    reader.ancestors.push_back(dir.Extent);
    const size_t before = records.size();
    std::erase_if(records, [&](const IsoNode& node) {
        return node.IsDirectory() && node.Size != 0 &&
               std::find(reader.ancestors.begin(), reader.ancestors.end(), node.Extent) !=
                   reader.ancestors.end();
    });
    if (records.size() != before) {
        reader.damage |= kDamageLoop;
        reader.recordNames.clear();
        for (const IsoNode& node : records) reader.recordNames.emplace_back(node.Name);
    }
    if (records.empty()) {
        reader.ancestors.pop_back();
        return;
    }
    // The disc's order is not always the name order (a Joliet tree sorted by UCS-2 puts
    // "help-a.txt" before "help.txt"; upper-case primary names change order once lower-
    // cased), and lookups search by the name order, so each directory is put into it.
    SortRecords(reader);
    DropSecondFolderNames(reader);

    IsoNode* children = reader.arena.Allocate(records.size());
    if (!children) {
        reader.ancestors.pop_back();
        return;
    }
    std::memcpy(static_cast<void*>(children), records.data(), records.size() * sizeof(IsoNode));
    dir.Children = children;
    dir.ChildCount = static_cast<uint32_t>(records.size());
    dir.ChildCapacity = 0;

    for (uint32_t i = 0; i < dir.ChildCount; ++i)
        if (dir.Children[i].IsDirectory()) ReadDirectoryTree(reader, dir.Children[i], depth + 1);
    reader.ancestors.pop_back();
}

}  // namespace iso9660
