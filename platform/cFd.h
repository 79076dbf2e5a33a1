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
// A second descriptor of the same file whose writes each return only once their data
// and what is needed to read it back are on the device (O_DSYNC): a flush of the few
// ranges written, without flushing the rest of the file. Empty on failure.
cFd ReopenForSyncWrites(const cFd& fd);
// Takes the file's exclusive advisory lock (flock), waiting while another open file
// holds it; it is held until every descriptor of this open file is closed, in every
// process that shares it. False where the file system has no such locks.
bool LockForWriting(const cFd& fd);

}  // namespace platform
