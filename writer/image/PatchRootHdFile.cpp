#include "writer/image/PatchRootHdFile.h"

#include <span>
#include <string_view>

#include "platform/cFd.h"
#include "writer/job/ResultCodes.h"

namespace {
constexpr std::string_view kFrom = "root (hd0)";
constexpr std::string_view kTo = "root (hd1)";
// A boot configuration is a few lines; anything larger is not the file we know.
constexpr uint64_t kLargestPatchFile = 1024;
}  // namespace

bool ReplaceRootHd(std::string& text) {
    const size_t at = text.find(kFrom);
    if (at == std::string::npos) return false;
    text.replace(at, kFrom.size(), kTo);
    return true;
}

uint32_t PatchRootHdFile(const cStringObj& path) {
    uint32_t error = 0;
    const platform::cFd file = platform::OpenFile(path, platform::enOpenMode::kReadWrite, error);
    if (!file) return kResultGeneral;
    uint64_t length = 0;
    if (!platform::FileSizeOf(file, length) || length == 0 || length > kLargestPatchFile)
        return kResultBadPatchFile;

    std::string text(static_cast<size_t>(length), '\0');
    if (platform::ReadAt(file, 0, std::as_writable_bytes(std::span(text)), error) != text.size())
        return kResultBadPatchFile;
    // Every byte goes back, a NUL inside the file included: only the match changes.
    if (!ReplaceRootHd(text)) return kResultOk;
    if (platform::WriteAt(file, 0, std::as_bytes(std::span(text)), error) != text.size())
        return kResultRebuildFailed;
    if (!platform::Truncate(file, text.size(), error)) return kResultRebuildFailed;
    return kResultOk;
}
