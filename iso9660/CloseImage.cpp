/*
 * Tears down the open image (file, tree, detached boot node and state), then clears the pooled
 * names.
 */
#include <cstdlib>

#include "iso9660/cIso9660.h"

void cIso9660::DiscardImage() {
    if (!m_image) return;
    m_image->File.Reset();
    FreeTree(&m_image->Root);
    if (m_image->BootNode && !m_image->BootNode->Name) std::free(static_cast<void*>(m_image->BootNode));
    delete m_image;
    m_image = nullptr;
}

void cIso9660::CloseImage() {
    DiscardImage();
    NamePool::Clear();
}
