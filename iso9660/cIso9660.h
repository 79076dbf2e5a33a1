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

// One entry of the tree. Held by value in its parent's children array, copied with memcpy
// when the array grows, so it stays trivially copyable. Names point into the NamePool.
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

    uint32_t Flags = 0;
    platform::cFd File;  // read-write (read-only with cIso9660::OpenReadOnly)
    const char* Path = nullptr;
    uint32_t PrimarySector = 0;
    uint32_t JolietSector = 0;
    uint32_t ImageSectors = 0;  // file length / 2048 when opened
    uint32_t BootCatalogSector = 0;
    IsoNode* BootNode = nullptr;   // a tree node, or a detached node (null name) owned here
    uint32_t DataStartSector = 0;  // first sector of file data in the image being written
    uint32_t BootLoadSize = 0;     // catalog sector count × 512 when the boot image is in the tree
    IsoVolumeInfo PrimaryVolume;
    IsoVolumeInfo JolietVolume;
    IsoNode Root;                                // the working tree
    iso9660::cChildArena* ChildArena = nullptr;  // blocks holding the children arrays as read
};

// The one process-wide pool of names and paths. Equal strings share one stored copy,
// valid until Clear (run by cIso9660::CloseImage). Not locked: one engine at a time.
class NamePool {
public:
    // Returns the stored copy of the bytes, or null when memory runs out.
    static const char* Intern(std::string_view text);
    // Frees every stored copy.
    static void Clear();
    // Number of strings stored.
    static size_t Count();
};

class cIso9660 {
public:
    // Option bits.
    static constexpr uint32_t PatchBootInfoTable = 1;  // patch the boot image's info table
    static constexpr uint32_t PadImageTail = 2;        // 150 zero sectors after the image
    static constexpr uint32_t OpenReadOnly = 4;        // open for reading only (list, extract)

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
    // Releases the image, the tree and every pooled name.
    void CloseImage();

    // The name order: UTF-16 units of the part before the first ".", then of the rest.
    static int CompareNames(std::string_view a, std::string_view b);
    // Binary search of a sorted children array: the entry equal to key, else the position
    // where key would be inserted (possibly children + count).
    static IsoNode* SearchChildren(IsoNode* children, uint32_t count, std::string_view key);

    // Reading. Returns the image state, or null with no image held.
    IsoImage* OpenImage(const char* path);

    // Extraction. Each returns kDone, kExists (the target exists and overwrite is false)
    // or kFailed.
    int ExtractNode(const char* diskPath, const IsoNode* node, bool overwrite);
    int ExtractFile(const char* imagePath, const char* diskPath, bool overwrite);
    int ExtractDirectory(const char* diskDir, const char* imageDir, bool overwrite);

    // Writing. Rewrites the open image in place from the tree; 0 or -1.
    int WriteImage();

protected:
    // Inserts a copy of templ at path below root, named after the last component.
    IsoNode* InsertNode(IsoNode* root, const char* path, const IsoNode& templ);
    // Frees the node's subtree (not the node itself, which lives in its parent's array).
    static void FreeTree(IsoNode* node);

private:
    // Reading steps.
    bool ScanDescriptors(IsoImage& image);
    void BuildTree(IsoImage& image);
    void FindBootImage(IsoImage& image);
    // Frees the image state, its tree and file (not the pooled names).
    void DiscardImage();

    uint32_t m_options = 0;
    IsoImage* m_image = nullptr;

    // Writing the image
    // (members of the in-place writer go below this line)
public:
    // Sectors of file data that the last WriteImage moved inside the file; 0 when every
    // file kept its place (a rewrite without edits of an image this engine wrote).
    uint64_t MovedSectors() const { return m_movedSectors; }

private:
    uint64_t m_movedSectors = 0;
};
