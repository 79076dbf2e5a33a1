#include <cstdlib>
#include <cstring>

#include "iso9660/cIso9660.h"

// Entries live in large blocks rather than one allocation each: a tree of a hundred
// thousand names is interned in a few dozen allocations and freed in as many.
// The table starts at 1024 buckets and doubles whenever it holds twice as many strings
// as buckets, so that chains stay short on large trees.
namespace {

struct sPoolEntry {
    sPoolEntry* next;
    uint32_t hash;
    uint32_t length;
    // the bytes and a terminating zero follow
    char* Text() { return reinterpret_cast<char*>(this + 1); }
};

struct sPoolBlock {
    sPoolBlock* next;
    size_t used;
    size_t capacity;
    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

constexpr size_t kInitialBuckets = 1024;
constexpr size_t kBlockBytes = 256 * 1024;

struct sPool {
    sPoolEntry** buckets = nullptr;
    size_t bucketCount = 0;
    size_t count = 0;
    sPoolBlock* blocks = nullptr;
};

sPool g_pool;

uint32_t HashOf(std::string_view text) {
    uint32_t h = 0;
    for (char c : text) h = h * 37u + static_cast<unsigned char>(c);
    return h;
}

void* Allocate(size_t bytes) {
    bytes = (bytes + alignof(sPoolEntry) - 1) & ~(alignof(sPoolEntry) - 1);
    sPoolBlock* block = g_pool.blocks;
    if (!block || block->capacity - block->used < bytes) {
        const size_t capacity = bytes > kBlockBytes ? bytes : kBlockBytes;
        auto* fresh = static_cast<sPoolBlock*>(std::malloc(sizeof(sPoolBlock) + capacity));
        if (!fresh) return nullptr;
        fresh->next = g_pool.blocks;
        fresh->used = 0;
        fresh->capacity = capacity;
        g_pool.blocks = fresh;
        block = fresh;
    }
    void* at = block->Data() + block->used;
    block->used += bytes;
    return at;
}

bool Grow() {
    const size_t newCount = g_pool.bucketCount ? g_pool.bucketCount * 2 : kInitialBuckets;
    auto** fresh = static_cast<sPoolEntry**>(std::calloc(newCount, sizeof(sPoolEntry*)));
    if (!fresh) return false;
    for (size_t i = 0; i < g_pool.bucketCount; ++i) {
        for (sPoolEntry* e = g_pool.buckets[i]; e;) {
            sPoolEntry* next = e->next;
            sPoolEntry*& head = fresh[e->hash % newCount];
            e->next = head;
            head = e;
            e = next;
        }
    }
    std::free(static_cast<void*>(g_pool.buckets));
    g_pool.buckets = fresh;
    g_pool.bucketCount = newCount;
    return true;
}

}  // namespace

const char* NamePool::Intern(std::string_view text) {
    if (text.size() > UINT32_MAX - 1) return nullptr;
    if (!g_pool.buckets && !Grow()) return nullptr;
    const uint32_t hash = HashOf(text);
    for (sPoolEntry* e = g_pool.buckets[hash % g_pool.bucketCount]; e; e = e->next) {
        if (e->hash == hash && e->length == text.size() &&
            std::memcmp(e->Text(), text.data(), text.size()) == 0)
            return e->Text();
    }
    if (g_pool.count >= 2 * g_pool.bucketCount) Grow();  // a failed growth only lengthens chains
    auto* entry = static_cast<sPoolEntry*>(Allocate(sizeof(sPoolEntry) + text.size() + 1));
    if (!entry) return nullptr;
    entry->hash = hash;
    entry->length = static_cast<uint32_t>(text.size());
    if (!text.empty()) std::memcpy(entry->Text(), text.data(), text.size());
    entry->Text()[text.size()] = '\0';
    sPoolEntry*& head = g_pool.buckets[hash % g_pool.bucketCount];
    entry->next = head;
    head = entry;
    ++g_pool.count;
    return entry->Text();
}

void NamePool::Clear() {
    while (g_pool.blocks) {
        sPoolBlock* next = g_pool.blocks->next;
        std::free(g_pool.blocks);
        g_pool.blocks = next;
    }
    std::free(static_cast<void*>(g_pool.buckets));
    g_pool = sPool{};
}

size_t NamePool::Count() {
    return g_pool.count;
}
