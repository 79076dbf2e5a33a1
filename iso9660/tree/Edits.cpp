// Editing the tree: adding a file from disk, inserting, removing and freeing nodes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>

#include "iso9660/cIso9660.h"
#include "iso9660/tree/Lookup.h"
#include "platform/FileStatus.h"

static_assert(std::is_trivially_copyable_v<IsoNode>, "children arrays are moved with memcpy");

namespace {

constexpr uint32_t kGrowth = 16;

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

IsoNode* cIso9660::AddFile(const char* diskPath, const char* imagePath) {
    if (!m_image || !diskPath || !imagePath) return nullptr;
    platform::sFileStatus status;
    if (!platform::GetFileStatus(diskPath, status)) return nullptr;
    // A data length is 32-bit on the disc; a larger file cannot be carried.
    if (status.size > UINT32_MAX) return nullptr;

    IsoNode templ;
    const char* lastSlash = std::strrchr(imagePath, '/');
    templ.Name = m_image->Names.Intern(lastSlash ? lastSlash + 1 : imagePath);
    templ.SourcePath = m_image->Names.Intern(diskPath);
    if (!templ.Name || !templ.SourcePath) return nullptr;
    templ.Mode = status.mode;
    templ.Size = static_cast<uint32_t>(status.size);
    templ.ModificationTime = status.modifiedTime;
    return InsertNode(&m_image->Root, imagePath, templ);
}

IsoNode* cIso9660::InsertNode(IsoNode* root, const char* path, const IsoNode& templ) {
    if (!m_image || !root || !path) return nullptr;
    if (*path == '/') ++path;
    IsoNode* parent = root;
    const char* name = path;
    if (const char* lastSlash = std::strrchr(path, '/')) {
        parent = FindNode(root, path, nullptr, static_cast<int32_t>(lastSlash - path));
        if (!parent) return nullptr;
        name = lastSlash + 1;
    }
    // A name that is empty or means "this" or "parent" could never be extracted safely.
    if (!IsPlainName(name) || !parent->IsDirectory()) return nullptr;

    if (iso9660::FindChild(*parent, name)) {
        if (!templ.IsDirectory()) std::fprintf(stderr, "warning: proto lists %s twice\n", path);
        return nullptr;
    }
    const char* pooledName = m_image->Names.Intern(name);
    if (!pooledName) return nullptr;

    // The boot node may point into this array; keep it pointing at the same entry.
    IsoImage* image = m_image;
    const std::less<const IsoNode*> before;
    const bool bootHere = image && image->BootNode && parent->Children &&
                          !before(image->BootNode, parent->Children) &&
                          before(image->BootNode, parent->Children + parent->ChildCount);
    const size_t bootIndex = bootHere ? static_cast<size_t>(image->BootNode - parent->Children) : 0;

    const size_t at = static_cast<size_t>(
        SearchChildren(parent->Children, parent->ChildCount, name) - parent->Children);
    if (parent->ChildCount >= parent->ChildCapacity) {
        if (parent->ChildCount > UINT32_MAX - kGrowth) return nullptr;
        const uint32_t capacity = (parent->ChildCount / kGrowth + 1) * kGrowth;
        void* grown = nullptr;
        if (parent->ChildCapacity == 0) {
            // The reader's shared block can't be resized: the children move out of it.
            grown = std::malloc(capacity * sizeof(IsoNode));
            if (grown && parent->ChildCount)
                std::memcpy(grown, static_cast<const void*>(parent->Children),
                            parent->ChildCount * sizeof(IsoNode));
        } else {
            grown = std::realloc(static_cast<void*>(parent->Children), capacity * sizeof(IsoNode));
        }
        if (!grown) return nullptr;
        parent->Children = static_cast<IsoNode*>(grown);
        parent->ChildCapacity = capacity;
    }
    IsoNode* slot = parent->Children + at;
    std::memmove(static_cast<void*>(slot + 1), static_cast<const void*>(slot),
                 (parent->ChildCount - at) * sizeof(IsoNode));
    std::memcpy(static_cast<void*>(slot), static_cast<const void*>(&templ), sizeof(IsoNode));
    slot->Name = pooledName;
    ++parent->ChildCount;
    if (bootHere) image->BootNode = parent->Children + bootIndex + (bootIndex >= at ? 1 : 0);
    return slot;
}

int cIso9660::RemoveNode(const char* imagePath) {
    if (!m_image) return kFailed;
    IsoNode* parent = nullptr;
    IsoNode* node = FindNode(&m_image->Root, imagePath, &parent, kWholePath);
    if (!node || !parent) return kFailed;  // the root itself is never removed

    // The boot node must outlive the removal: when it lies in the removed subtree it
    // becomes a detached node, so that the boot image is still placed from its old data;
    // when it lies after the node in the same array it moves down with its entry.
    IsoNode*& boot = m_image->BootNode;
    if (boot && boot->Name && iso9660::SubtreeContains(*node, boot)) {
        auto* detached = static_cast<IsoNode*>(std::calloc(1, sizeof(IsoNode)));
        if (!detached) return kFailed;
        detached->Extent = boot->Extent;
        detached->Size = m_image->BootLoadSize ? m_image->BootLoadSize : boot->Size;
        detached->ModificationTime = boot->ModificationTime;
        boot = detached;
        m_image->BootLoadSize = 0;
    }
    const std::less<const IsoNode*> before;
    const bool bootShifts = boot && boot->Name && before(node, boot) &&
                            before(boot, parent->Children + parent->ChildCount);

    FreeTree(node);
    const size_t after = static_cast<size_t>(parent->Children + parent->ChildCount - (node + 1));
    std::memmove(static_cast<void*>(node), static_cast<const void*>(node + 1),
                 after * sizeof(IsoNode));
    --parent->ChildCount;
    if (bootShifts) --boot;
    return kDone;
}

void cIso9660::FreeTree(IsoNode* node) {
    if (!node) return;
    for (uint32_t i = 0; i < node->ChildCount; ++i) FreeTree(&node->Children[i]);
    if (node->ChildCapacity != 0) std::free(static_cast<void*>(node->Children));
    node->Children = nullptr;
    node->ChildCount = 0;
    node->ChildCapacity = 0;
}
