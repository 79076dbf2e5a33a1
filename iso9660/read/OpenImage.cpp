#include <new>

#include "iso9660/cIso9660.h"

IsoImage* cIso9660::OpenImage(const char* path) {
    if (!path || m_image) return nullptr;
    uint32_t error = 0;
    const auto mode =
        (m_options & OpenReadOnly) ? platform::enOpenMode::kRead : platform::enOpenMode::kReadWrite;
    platform::cFd file = platform::OpenFile(path, mode, error);
    if (!file) return nullptr;
    uint64_t length = 0;
    if (!platform::FileSizeOf(file, length) || length == 0 || length % kIsoSectorSize != 0)
        return nullptr;
    // Sector numbers are 32-bit; a longer file can't be an image of 2048-byte sectors.
    if (length / kIsoSectorSize > UINT32_MAX) return nullptr;

    auto* image = new (std::nothrow) IsoImage;
    if (!image) return nullptr;
    image->File = std::move(file);
    image->ImageSectors = static_cast<uint32_t>(length / kIsoSectorSize);
    m_image = image;
    try {
        image->Path = NamePool::Intern(path);
        if (!image->Path || !ScanDescriptors(*image)) {
            DiscardImage();
            return nullptr;
        }
        BuildTree(*image);
    } catch (const std::bad_alloc&) {
        DiscardImage();
        return nullptr;
    }
    return image;
}
