#pragma once
// The ISO 9660 image engine: one image held as a tree of nodes in memory, read from an
// image file, extracted to disk, edited, and rewritten in place into the same file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cFd.h"

namespace iso9660 {
class cChildArena;
}

inline constexpr uint32_t kIsoSectorSize = 2048;
// Mode bit of a directory; nodes added from disk carry the disk file's whole mode word,
// but only this bit is ever tested.
inline constexpr uint32_t kIsoModeDirectory = 0x4000;

// Seconds since 1970 UTC stamped on the descriptors and on the root's parent record of a
// written image. Set by whoever builds the engine. 64 bits, so that it survives 2038.
extern int64_t ImageTime;

// The pool of one image's names and paths. Equal strings share one stored copy, valid
// until the pool is cleared or destroyed with its image: each image owns its pool, so
// that no engine can free the names of another engine's image. Not locked: an image is
// used by one thread at a time.
class NamePool {
public:
    NamePool() = default;
    ~NamePool();
    NamePool(const NamePool&) = delete;
    NamePool& operator=(const NamePool&) = delete;

    // Returns the stored copy of the bytes, or null when memory runs out.
    const char* Intern(std::string_view text);
    // Frees every stored copy.
    void Clear();
    // Number of strings stored.
    size_t Count() const { return m_count; }

private:
    struct sSlot;
    struct sBlock;
    char* Store(std::string_view text);
    bool Grow();

    sSlot* m_slots = nullptr;  // open addressing; a power of two of slots
    size_t m_slotCount = 0;
    size_t m_count = 0;
    sBlock* m_blocks = nullptr;  // the stored copies, in large blocks
    size_t m_blockUsed = 0;
};

// One entry of the tree. Held by value in its parent's children array, copied with memcpy
// when the array grows, so it stays trivially copyable. Names point into the image's NamePool.
struct IsoNode {
    const char* Name = nullptr;        // never contains "/"; the root's name is "."
    const char* SourcePath = nullptr;  // disk file of a node added from disk; null when read
    uint32_t Extent = 0;               // sector of the data; 0 for nodes added from disk
    uint32_t NewExtent = 0;            // sector the writer assigns to a file's data
    uint32_t Size = 0;                 // bytes of data (a directory: its length)
    uint32_t DirectoryNumber = 0;      // 1-based number in the path table
    uint32_t Mode = 0;                 // kIsoModeDirectory for directories
    int64_t ModificationTime = 0;      // seconds since 1970; -1 when unknown
    IsoNode* Children = nullptr;       // null when there are none
    uint32_t ChildCount = 0;
    // Entries allocated, a multiple of 16; 0 for an array in the reader's shared blocks
    // (cChildArena), which is never freed on its own and is replaced on the first insertion.
    uint32_t ChildCapacity = 0;

    bool IsDirectory() const { return (Mode & kIsoModeDirectory) != 0; }
};

// What the writer needs of one volume descriptor (primary or Joliet).
struct IsoVolumeInfo {
    const char* SystemId = nullptr;
    const char* VolumeId = nullptr;
    const char* VolumeSetId = nullptr;
    const char* PublisherId = nullptr;
    const char* PreparerId = nullptr;
    const char* ApplicationId = nullptr;
    uint32_t VolumeSpaceSize = 0;  // sectors
    uint32_t PathTableSize = 0;    // bytes
    uint32_t PathTableL = 0;       // sector of the type L path table
    uint32_t PathTableM = 0;       // sector of the type M path table
    IsoNode RootRecord;            // extent, size and time of the volume's root directory
};

// The state of one open image.
struct IsoImage {
    static constexpr uint32_t hasJoliet = 1;      // a supplementary descriptor was read
    static constexpr uint32_t hasBootRecord = 2;  // an El Torito boot record was read
    // The primary hierarchy carries Rock Ridge entries, which the writer does not keep.
    static constexpr uint32_t hasRockRidge = 4;

    NamePool Names;  // every name and path of this image's tree
    uint32_t Flags = 0;
    platform::cFd File;  // read-write (read-only with cIso9660::OpenReadOnly)
    const char* Path = nullptr;
    uint32_t PrimarySector = 0;
    uint32_t JolietSector = 0;
    uint32_t ImageSectors = 0;  // file length / 2048 when opened
    bool Locked = false;        // opened for writing, holding the file's lock
    uint32_t BootCatalogSector = 0;
    IsoNode* BootNode = nullptr;   // a tree node, or a detached node (null name) owned here
    uint32_t DataStartSector = 0;  // first sector of file data in the image being written
    uint32_t BootLoadSize = 0;     // catalog sector count × 512 when the boot image is in the tree
    IsoVolumeInfo PrimaryVolume;
    IsoVolumeInfo JolietVolume;
    IsoNode Root;                                // the working tree
    iso9660::cChildArena* ChildArena = nullptr;  // blocks holding the children arrays as read
};

// Why OpenImage refused a file.
enum class enOpenFailure {
    kNone,
    kCannotOpen,       // the file can't be opened (missing, no permission)
    kNotWholeSectors,  // empty, or not a whole number of 2048-byte sectors
    kTooLarge,         // more sectors than 32-bit sector numbers reach
    kTooSmall,         // 16 sectors or fewer: no room for a volume descriptor
    kBadDescriptor,    // a sector of the descriptor set lacks "CD001" or version 1
    kBadVolume,     // a volume descriptor's block size is not 2048 or its root record is too long
    kBootCatalog,   // the boot catalog lies outside the image or is not of the accepted form
    kNoTerminator,  // no descriptor set terminator in sectors 16 to 23
    kNoPrimary,     // the terminator comes before any primary volume descriptor
    kOutOfMemory,
};

// Damage below the root that OpenImage passed over, leaving entries out of the tree.
namespace iso9660 {
inline constexpr uint32_t kDamageTooDeep = 1;      // folders nested deeper than the reader goes
inline constexpr uint32_t kDamageTooMany = 2;      // more entries than the reader holds
inline constexpr uint32_t kDamageLoop = 4;         // a folder that names itself or an ancestor
inline constexpr uint32_t kDamageUnreadable = 8;   // a folder outside the file or unreadable
inline constexpr uint32_t kDamageBadRecords = 16;  // records cut short or with unsafe names
}  // namespace iso9660

// Why WriteImage failed. kWriteFailed alone comes after the first byte was written: the
// image is then no longer usable. Every other reason is found while the rewrite is
// planned, and the image file is left as it was.
enum class enWriteFailure {
    kNone,
    kNoImage,           // no image is open
    kDataOutsideImage,  // a file's data (or the boot image) lies past the image's end
    kDiskFileChanged,   // a file added from disk is gone or shorter than when added
    kTooLarge,          // the new image or one of its tables can't be addressed
    kOutOfMemory,
    kWriteFailed,  // a read or write of the image failed part-way: the image is not usable
};

class cIso9660 {
public:
    // Option bits.
    static constexpr uint32_t PatchBootInfoTable = 1;  // patch the boot image's info table
    static constexpr uint32_t PadImageTail = 2;        // 150 zero sectors after the image
    static constexpr uint32_t OpenReadOnly = 4;        // open for reading only (list, extract)
    // The file is a scratch copy, deleted once read: its rewrite is not flushed to disk.
    static constexpr uint32_t ScratchImage = 8;
    // The old bytes past a shrunk image's end are cut off by a process of their own once
    // the rewrite is down, so that WriteImage does not wait while the file system frees
    // them (a dropped gigabyte can take it a good part of a second). Until the cut the
    // file keeps its old length and its lock: every opening for writing waits for it.
    static constexpr uint32_t ReleaseTailLater = 16;

    // Result codes of extraction, removal and writing.
    static constexpr int kDone = 0;
    static constexpr int kFailed = -1;
    static constexpr int kExists = 17;

    // maxLength that walks the whole path.
    static constexpr int32_t kWholePath = 0x7fffffff;

    explicit cIso9660(uint32_t options = 0) : m_options(options) {}
    virtual ~cIso9660();
    cIso9660(const cIso9660&) = delete;
    cIso9660& operator=(const cIso9660&) = delete;

    // Progress of WriteImage, 0 to 100. The base does nothing; the result is not used.
    virtual int ReportProgress(int percent);

    uint32_t Options() const { return m_options; }
    void SetOptions(uint32_t options) { m_options = options; }
    IsoImage* Image() const { return m_image; }

    // The tree.
    // Looks path ("a/b/c", relative to start) up; parentOut gets the directory it was found
    // in. Walks no component that starts at or beyond maxLength characters.
    IsoNode* FindNode(IsoNode* start, const char* path, IsoNode** parentOut, int32_t maxLength);
    // Adds the disk file diskPath at imagePath; null when it can't be read, the parent is
    // missing or the name is taken.
    IsoNode* AddFile(const char* diskPath, const char* imagePath);
    // Removes the node at imagePath with its subtree; 0, or -1 when there is none.
    int RemoveNode(const char* imagePath);
    // Releases the image, its tree and its pooled names.
    void CloseImage();

    // The name order: UTF-16 units of the part before the first ".", then of the rest.
    static int CompareNames(std::string_view a, std::string_view b);
    // Binary search of a sorted children array: the entry equal to key, else the position
    // where key would be inserted (possibly children + count).
    static IsoNode* SearchChildren(IsoNode* children, uint32_t count, std::string_view key);

    // Reading. Returns the image state, or null with no image held.
    IsoImage* OpenImage(const char* path);
    // Why the last OpenImage returned null.
    enOpenFailure OpenFailure() const { return m_openFailure; }
    // What the last successful OpenImage passed over (iso9660::kDamage... bits).
    uint32_t ReadDamage() const { return m_readDamage; }

    // Extraction. Each returns kDone, kExists (the target exists and overwrite is false)
    // or kFailed.
    int ExtractNode(const char* diskPath, const IsoNode* node, bool overwrite);
    int ExtractFile(const char* imagePath, const char* diskPath, bool overwrite);
    int ExtractDirectory(const char* diskDir, const char* imageDir, bool overwrite);

    // Writing. Rewrites the open image in place from the tree; 0 or -1. The whole new
    // layout is planned and checked before any byte of the file changes.
    int WriteImage();
    // Why the last WriteImage returned -1.
    enWriteFailure WriteFailure() const { return m_writeFailure; }

protected:
    // Inserts a copy of templ at path below root, named after the last component.
    IsoNode* InsertNode(IsoNode* root, const char* path, const IsoNode& templ);
    // Frees the node's subtree (not the node itself, which lives in its parent's array).
    static void FreeTree(IsoNode* node);

private:
    // Reading steps.
    enOpenFailure ScanDescriptors(IsoImage& image);
    void BuildTree(IsoImage& image);
    void FindBootImage(IsoImage& image);
    // Frees the image state, its tree and file (not the pooled names).
    void DiscardImage();

    uint32_t m_options = 0;
    IsoImage* m_image = nullptr;
    enOpenFailure m_openFailure = enOpenFailure::kNone;
    uint32_t m_readDamage = 0;
    enWriteFailure m_writeFailure = enWriteFailure::kNone;

    // Writing the image
    // (members of the in-place writer go below this line)
public:
    // Sectors of file data that the last WriteImage moved inside the file; 0 when every
    // file kept its place (a rewrite without edits of an image this engine wrote).
    uint64_t MovedSectors() const { return m_movedSectors; }

private:
    uint64_t m_movedSectors = 0;
};

// True for a name that may become one component of a disk path: not empty, not "." or
// "..", no "/" and no NUL byte. Extraction takes only such names, and so does the disk
// writer when it walks a tree itself.
bool IsSafeName(std::string_view name);
