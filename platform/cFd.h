#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Owns one open file descriptor; closes it on destruction. Move-only, so that
// every early return releases the file.
class cFd {
public:
    cFd() = default;
    explicit cFd(int fd) : m_fd(fd) {}
    cFd(const cFd&) = delete;
    cFd& operator=(const cFd&) = delete;
    cFd(cFd&& other) noexcept : m_fd(other.Release()) {}
    cFd& operator=(cFd&& other) noexcept;
    ~cFd();

    explicit operator bool() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    int Release();
    void Reset();

private:
    int m_fd = -1;
};

enum class enOpenMode { kRead, kReadWrite, kCreateExclusive, kCreateTruncate };

// Opens a file, close-on-exec; on failure the result is empty and error holds a
// Win32-style number. While the thread is confined to a stick (cWriteConfinement) a
// path there is opened beneath the stick's root.
cFd OpenFile(const std::string& path, enOpenMode mode, uint32_t& error);

// Positional I/O that goes on through short transfers and EINTR. Each returns the
// number of bytes moved; fewer than asked means end of file (read) or an error,
// whose Win32-style number is put in error (0 at end of file).
size_t ReadAt(const cFd& fd, uint64_t offset, std::span<std::byte> out, uint32_t& error);
size_t WriteAt(const cFd& fd, uint64_t offset, std::span<const std::byte> data, uint32_t& error);

// Size of an open file in bytes; false on failure.
bool FileSizeOf(const cFd& fd, uint64_t& size);
// Sets the file's length; false on failure.
bool Truncate(const cFd& fd, uint64_t size, uint32_t& error);
// Flushes the file's data to its device.
bool Flush(const cFd& fd, uint32_t& error);

}  // namespace platform
