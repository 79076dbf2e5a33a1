#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Puts numbers and bytes at given offsets of a caller's buffer. Every call checks
// that the field lies wholly inside the buffer and returns false, writing nothing,
// when it does not; so an encoder can never run past the record it fills.
class cByteWriter {
public:
    explicit cByteWriter(std::span<std::byte> out) : m_out(out) {}

    size_t Size() const { return m_out.size(); }

    bool U8(size_t offset, uint8_t value) {
        if (!Fits(offset, 1)) return false;
        m_out[offset] = std::byte{value};
        return true;
    }
    bool U16Le(size_t offset, uint16_t value) { return Put(offset, value, 2, false); }
    bool U16Be(size_t offset, uint16_t value) { return Put(offset, value, 2, true); }
    bool U32Le(size_t offset, uint32_t value) { return Put(offset, value, 4, false); }
    bool U32Be(size_t offset, uint32_t value) { return Put(offset, value, 4, true); }

    bool Bytes(size_t offset, std::span<const std::byte> data) {
        if (!Fits(offset, data.size())) return false;
        for (size_t i = 0; i < data.size(); ++i) m_out[offset + i] = data[i];
        return true;
    }
    bool Text(size_t offset, std::string_view text) {
        if (!Fits(offset, text.size())) return false;
        for (size_t i = 0; i < text.size(); ++i)
            m_out[offset + i] = static_cast<std::byte>(text[i]);
        return true;
    }
    bool Fill(size_t offset, size_t count, uint8_t value) {
        if (!Fits(offset, count)) return false;
        for (size_t i = 0; i < count; ++i) m_out[offset + i] = std::byte{value};
        return true;
    }

private:
    bool Fits(size_t offset, size_t count) const {
        return offset <= m_out.size() && count <= m_out.size() - offset;
    }
    bool Put(size_t offset, uint32_t value, size_t width, bool bigEndian) {
        if (!Fits(offset, width)) return false;
        for (size_t i = 0; i < width; ++i) {
            size_t shift = 8 * (bigEndian ? width - 1 - i : i);
            m_out[offset + i] = static_cast<std::byte>((value >> shift) & 0xFF);
        }
        return true;
    }

    std::span<std::byte> m_out;
};
