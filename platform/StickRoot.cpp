/*
 * Opens and checks a stick's root folder and answers, by text alone, whether a path lies at or
 * below that root or above it. Open calls OpenFolder, then compares the device of the opened
 * descriptor, not of the path, with the expected numbers. Contains and IsAbove read only m_path,
 * which OpenFolder sets even when opening fails.
 */
#include "platform/StickRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "common/PathParts.h"
#include "common/Win32Error.h"
#include "platform/ErrnoToWin32.h"

namespace platform {

uint32_t cStickRoot::Open(const std::string& path, uint32_t major, uint32_t minor) {
    if (const uint32_t error = OpenFolder(path); error != 0) return error;
    struct stat info {};
    if (::fstat(m_fd.Get(), &info) != 0) {
        const uint32_t error = ErrnoToWin32(errno);
        m_fd.Reset();
        return error;
    }
    if (::major(info.st_dev) != major || ::minor(info.st_dev) != minor) {
        m_fd.Reset();
        return win32::kNotReady;
    }
    return 0;
}

uint32_t cStickRoot::OpenFolder(const std::string& path) {
    m_fd.Reset();
    m_path = std::string(WithoutTrailingSlash(path));
    if (m_path.empty() || m_path.front() != '/') return win32::kPathNotFound;
    cFd fd(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        // A link there, opened with O_NOFOLLOW and O_DIRECTORY, is "not a directory".
        const int failure = errno;
        struct stat entry {};
        // ELOOP covers a kernel that reports the link itself; the lstat check catches the ENOTDIR
        // case.
        if (failure == ELOOP || (::lstat(m_path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)))
            return win32::kAccessDenied;
        return ErrnoToWin32(failure);
    }
    m_fd = std::move(fd);
    return 0;
}

bool cStickRoot::Contains(std::string_view path, std::string& rel) const {
    if (m_path.empty()) return false;
    // For the root "/" the prefix is empty, so "/media" yields rel "media".
    const std::string_view root = m_path == "/" ? std::string_view() : std::string_view(m_path);
    if (path.substr(0, root.size()) != root) return false;
    std::string_view rest = path.substr(root.size());
    // Under root "/media/STICK", "/media/STICK2" fails here because the next character is '2'.
    if (!rest.empty() && rest.front() != '/') return false;
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    rel = std::string(rest);
    return true;
}

bool cStickRoot::IsAbove(std::string_view path) const {
    const std::string_view above = WithoutTrailingSlash(path);
    if (above.empty() || above.size() >= m_path.size()) return false;
    if (above == "/") return true;
    return m_path.compare(0, above.size(), above) == 0 && m_path[above.size()] == '/';
}

}  // namespace platform
