#pragma once
#include <cstdint>

#include "iso9660/cIso9660.h"

// The image engine as the writer uses it: the rewrite's progress goes to a callback,
// and a file node can be swapped for a disk file without the image ever losing it.
class cIso9660Cb : public cIso9660 {
public:
    using ProgressCallback = void (*)(void* context, uint32_t percent);

    cIso9660Cb(uint32_t options, ProgressCallback callback, void* context)
        : cIso9660(options), m_callback(callback), m_context(context) {}

    // Passes the percentage, held to 0..100, to the callback when there is one.
    int ReportProgress(int percent) override;

    // Makes the file at imagePath take its contents from diskPath. When the disk file
    // cannot be added, the old node is put back and false returned.
    bool ReplaceWithDiskFile(const char* imagePath, const char* diskPath);

private:
    ProgressCallback m_callback = nullptr;
    void* m_context = nullptr;
};
