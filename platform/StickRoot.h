#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cFd.h"

namespace platform {

// The root folder of the stick a job writes, opened once. Everything the job does on
// the stick is resolved beneath this descriptor (cWriteConfinement), so that a folder
// that replaces the root later, a symbolic link inside it, or a mount on one of its
// folders never leads a write elsewhere. A stick pulled while the job runs leaves the
// descriptor on a removed folder or a dead device, and the next write fails.
class cStickRoot {
public:
    // Opens the folder at path (with or without a trailing "/"). It is never created,
    // a symbolic link there is refused (kAccessDenied), and its file system must be the
    // one with the device number major:minor, the volume the drive list found mounted
    // there (kNotReady when it is not: the stick has gone, or another took its place).
    uint32_t Open(const std::string& path, uint32_t major, uint32_t minor);
    // Opens a folder that stands in for a stick's root without being a volume's (the
    // staging folder of a job that writes a disk image): never created, never a link.
    uint32_t OpenFolder(const std::string& path);

    bool IsOpen() const { return static_cast<bool>(m_fd); }
    // The root's path as given, without its trailing "/".
    const std::string& Path() const { return m_path; }
    const cFd& Fd() const { return m_fd; }

    // Whether path is the root or lies below it, by its text; rel then receives the
    // part below the root ("" for the root itself).
    bool Contains(std::string_view path, std::string& rel) const;
    // Whether path is a folder above the root ("/media" for "/media/user/STICK").
    bool IsAbove(std::string_view path) const;

private:
    cFd m_fd;
    std::string m_path;
};

}  // namespace platform
