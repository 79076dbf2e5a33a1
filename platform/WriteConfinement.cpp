/*
 * Keeps a per-thread pointer to the stick root and routes path resolution through it. Both guard
 * classes save the previous pointer and restore it on destruction, so nested guards must end in
 * the reverse order of their creation. ResolveEntry and OpenPath check each path against the root.
 * Inside it they work beneath the root's descriptor; outside it only reads and direct temporary
 * files pass.
 */
#include "platform/WriteConfinement.h"

#include <cerrno>
#include <string_view>

#include "common/Win32Error.h"
#include "platform/ConfinedPaths.h"
#include "platform/ErrnoToWin32.h"
#include "platform/OpenBeneath.h"
#include "platform/SystemPaths.h"

namespace platform {
namespace {

thread_local const cStickRoot* t_root = nullptr;

// A file directly in the temporary directory, as the job's temporary files are.
bool IsTemporaryFile(std::string_view path) {
    const std::string folder = TempDirectory();
    // Example: with folder "/tmp", "/tmp/a" passes, while "/tmp/" fails the length check and
    // "/tmpx/a" fails the slash check.
    if (path.size() <= folder.size() + 1 || path.substr(0, folder.size()) != folder ||
        path[folder.size()] != '/')
        return false;
    const std::string_view name = path.substr(folder.size() + 1);
    // Rejects nested paths and the two dot names, which would name the folder itself or its
    // parent.
    return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

bool WritesOrCreates(int flags) {
    // O_RDONLY is zero, so only these bits mark an open that may change the file.
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

}  // namespace

cWriteConfinement::cWriteConfinement(const cStickRoot& root) : m_previous(t_root) {
    t_root = &root;
}

cWriteConfinement::~cWriteConfinement() {
    t_root = m_previous;
}

cConfinementLifted::cConfinementLifted() : m_previous(t_root) {
    t_root = nullptr;
}

cConfinementLifted::~cConfinementLifted() {
    t_root = m_previous;
}

const cStickRoot* ConfinedRoot() {
    return t_root;
}

bool ResolveEntry(const std::string& path, enAccess access, sEntry& entry, uint32_t& error) {
    error = 0;
    entry = sEntry{};
    const cStickRoot* root = t_root;
    std::string rel;
    if (!root || !root->Contains(path, rel)) {
        // Outside the root, reads pass, and so does a write to a direct temporary file; any other
        // access passes only when the path lies above the root, and that case is flagged in
        // isAbove.
        const bool temporaryFile = access == enAccess::kWriteFile && IsTemporaryFile(path);
        if (root && access != enAccess::kRead && !temporaryFile) {
            entry.isAbove = root->IsAbove(path);
            if (!entry.isAbove) {
                error = win32::kAccessDenied;
                return false;
            }
        }
        entry.name = path;
        return true;
    }
    if (!IsPlainRelativePath(rel)) {
        error = win32::kAccessDenied;
        return false;
    }
    while (!rel.empty() && rel.back() == '/') rel.pop_back();
    const size_t slash = rel.rfind('/');
    entry.name = slash == std::string::npos ? rel : rel.substr(slash + 1);
    // An empty rel means the root itself: the entry uses the root's descriptor, has an empty name
    // and no holder.
    if (rel.empty()) {
        entry.dir = root->Fd().Get();
        entry.isRoot = true;
        return true;
    }
    const std::string parent = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    // The parent is opened as an O_PATH directory beneath the root, and the entry is then
    // addressed by name relative to it; holder keeps that descriptor open for the entry's life.
    entry.holder = OpenBeneath(root->Fd(), parent, O_PATH | O_DIRECTORY, 0, error);
    if (!entry.holder) return false;
    entry.dir = entry.holder.Get();
    return true;
}

cFd OpenPath(const std::string& path, int flags, unsigned mode, uint32_t& error) {
    error = 0;
    const cStickRoot* root = t_root;
    std::string rel;
    if (root && root->Contains(path, rel)) return OpenBeneath(root->Fd(), rel, flags, mode, error);
    if (root && WritesOrCreates(flags) && !IsTemporaryFile(path)) {
        error = win32::kAccessDenied;
        return cFd();
    }
    cFd fd(::openat(AT_FDCWD, path.c_str(), flags | O_CLOEXEC, mode));
    if (!fd) error = ErrnoToWin32(errno);
    return fd;
}

}  // namespace platform
