#pragma once
// Bounds-checked reads of little-endian numbers from a byte buffer: every read returns
// false rather than look past the end, so a damaged record can never be read beyond.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class cByteReader {
public:
    cByteReader() = default;
    explicit cByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    size_t Size() const { return m_bytes.size(); }

    bool U8(size_t offset, uint8_t& value) const {
        if (offset >= m_bytes.size()) return false;
        value = m_bytes[offset];
        return true;
    }
    bool U16Le(size_t offset, uint16_t& value) const {
        if (!Fits(offset, 2)) return false;
        value = static_cast<uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
        return true;
    }
    bool U32Le(size_t offset, uint32_t& value) const {
        if (!Fits(offset, 4)) return false;
        value = static_cast<uint32_t>(m_bytes[offset]) |
                (static_cast<uint32_t>(m_bytes[offset + 1]) << 8) |
                (static_cast<uint32_t>(m_bytes[offset + 2]) << 16) |
                (static_cast<uint32_t>(m_bytes[offset + 3]) << 24);
        return true;
    }
    // The bytes [offset, offset + length), or false when they are not all there.
    bool Bytes(size_t offset, size_t length, std::span<const uint8_t>& out) const {
        if (!Fits(offset, length)) return false;
        out = m_bytes.subspan(offset, length);
        return true;
    }
    // A sub-reader over [offset, offset + length).
    bool Sub(size_t offset, size_t length, cByteReader& out) const {
        std::span<const uint8_t> part;
        if (!Bytes(offset, length, part)) return false;
        out = cByteReader(part);
        return true;
    }

private:
    bool Fits(size_t offset, size_t length) const {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }

    std::span<const uint8_t> m_bytes;
};
