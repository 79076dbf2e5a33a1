/*
 * Reads an entire file into a string through a close-on-exec descriptor and turns any open or read
 * failure into a Win32-style error.
 */
#include "platform/TextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoToWin32.h"
#include "platform/cFd.h"

namespace platform {

bool ReadWholeFile(const std::string& path, std::string& text, uint32_t& error) {
    const cFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file) {
        error = ErrnoToWin32(errno);
        return false;
    }
    // sysfs and procfs files tell no true size: read until the end.
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            // An interrupted read has moved no data, so it is simply retried.
            if (errno == EINTR) continue;
            error = ErrnoToWin32(errno);
            return false;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    // text is replaced only after every read has succeeded, so a failure leaves the caller's text
    // untouched.
    text = std::move(content);
    error = 0;
    return true;
}

}  // namespace platform
