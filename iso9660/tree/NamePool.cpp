#include <cstdlib>
#include <cstring>

#include "iso9660/cIso9660.h"

// The copies live in large blocks rather than one allocation each: a tree of a hundred
// thousand names is interned in a few dozen allocations and freed in as many. The table
// is open-addressed, each slot holding a copy's hash and address, so that a lookup
// touches one cache line of the table and, on a hit, the copy itself; it doubles before
// it is half full.

struct NamePool::sSlot {
    const char* text;  // null: empty slot
    uint32_t hash;
    uint32_t length;
};

struct NamePool::sBlock {
    sBlock* next;
    size_t capacity;
    char* Data() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

constexpr size_t kInitialSlots = 1024;
constexpr size_t kBlockBytes = 256 * 1024;

// Eight bytes at a time, each word mixed in by a multiplication and a shift that folds
// its high bits back: names of one folder often differ only in their last few characters, and every
// character must reach every bit of the slot index.
uint64_t Mix(uint64_t h, uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

uint32_t HashOf(std::string_view text) {
    uint64_t h = 0x243F6A8885A308D3ull ^ text.size();
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        h = Mix(h, word);
    }
    if (at < text.size()) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, text.size() - at);
        h = Mix(h, word);
    }
    h = Mix(h, 0x452821E638D01377ull);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

NamePool::~NamePool() {
    Clear();
}

char* NamePool::Store(std::string_view text) {
    const size_t bytes = text.size() + 1;
    if (!m_blocks || m_blocks->capacity - m_blockUsed < bytes) {
        const size_t capacity = bytes > kBlockBytes ? bytes : kBlockBytes;
        auto* fresh = static_cast<sBlock*>(std::malloc(sizeof(sBlock) + capacity));
        if (!fresh) return nullptr;
        fresh->next = m_blocks;
        fresh->capacity = capacity;
        m_blocks = fresh;
        m_blockUsed = 0;
    }
    char* at = m_blocks->Data() + m_blockUsed;
    m_blockUsed += bytes;
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    return at;
}

bool NamePool::Grow() {
    const size_t newCount = m_slotCount ? m_slotCount * 2 : kInitialSlots;
    auto* fresh = static_cast<sSlot*>(std::calloc(newCount, sizeof(sSlot)));
    if (!fresh) return false;
    const size_t mask = newCount - 1;
    for (size_t i = 0; i < m_slotCount; ++i) {
        if (!m_slots[i].text) continue;
        size_t at = m_slots[i].hash & mask;
        while (fresh[at].text) at = (at + 1) & mask;
        fresh[at] = m_slots[i];
    }
    std::free(static_cast<void*>(m_slots));
    m_slots = fresh;
    m_slotCount = newCount;
    return true;
}

const char* NamePool::Intern(std::string_view text) {
    if (text.size() > UINT32_MAX - 1) return nullptr;
    if (2 * (m_count + 1) > m_slotCount && !Grow() && m_count + 1 >= m_slotCount) return nullptr;
    const uint32_t hash = HashOf(text);
    const size_t mask = m_slotCount - 1;
    size_t at = hash & mask;
    for (; m_slots[at].text; at = (at + 1) & mask) {
        const sSlot& slot = m_slots[at];
        if (slot.hash == hash && slot.length == text.size() &&
            std::memcmp(slot.text, text.data(), text.size()) == 0)
            return slot.text;
    }
    const char* copy = Store(text);
    if (!copy) return nullptr;
    m_slots[at] = {copy, hash, static_cast<uint32_t>(text.size())};
    ++m_count;
    return copy;
}

void NamePool::Clear() {
    while (m_blocks) {
        sBlock* next = m_blocks->next;
        std::free(m_blocks);
        m_blocks = next;
    }
    std::free(static_cast<void*>(m_slots));
    m_slots = nullptr;
    m_slotCount = 0;
    m_count = 0;
    m_blockUsed = 0;
}
