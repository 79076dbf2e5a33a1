// The engine's life: built with its options, closed when destroyed.
#include "iso9660/cIso9660.h"

#include <cstdlib>

#include "iso9660/tree/cChildArena.h"

int64_t ImageTime = 0;

cIso9660::~cIso9660() {
    CloseImage();
}

int cIso9660::ReportProgress(int) {
    return 0;
}

void cIso9660::DiscardImage() {
    if (!m_image) return;
    m_image->File.Reset();
    // A boot node found in the tree lives in a children array: decide before the tree goes.
    IsoNode* detached = m_image->BootNode && !m_image->BootNode->Name ? m_image->BootNode : nullptr;
    m_image->BootNode = nullptr;
    FreeTree(&m_image->Root);
    std::free(static_cast<void*>(detached));
    delete m_image->ChildArena;
    delete m_image;
    m_image = nullptr;
}

void cIso9660::CloseImage() {
    DiscardImage();
}
