#pragma once
#include "platform/StickRoot.h"

namespace platform {

// Confines the file operations of the platform layer made on the calling thread to
// one stick for the life of the object: the write job holds one from the moment it
// has opened the stick's root to the end of its roll-back.
//
// While it lives, a path at or below the root is resolved beneath the root's
// descriptor, refusing symbolic links, mount crossings and ".." on every component
// (OpenBeneath), whatever the operation: opening, creating, copying, deleting,
// renaming, making and removing folders, and the queries. The root and the folders
// above it are never created (making one reports that it exists) nor removed. Any
// other path may be read as it is, but written only when it names a file directly
// in the temporary directory (the job's image copy); every other write is refused
// with kAccessDenied. Other threads are not affected.
class cWriteConfinement {
public:
    explicit cWriteConfinement(const cStickRoot& root);
    ~cWriteConfinement();
    cWriteConfinement(const cWriteConfinement&) = delete;
    cWriteConfinement& operator=(const cWriteConfinement&) = delete;

private:
    const cStickRoot* m_previous;
};

// Lifts the calling thread's confinement for its lifetime. The job that writes a disk
// image instead of a stick uses it for the one file it makes where the user chose;
// nothing that writes a stick does.
class cConfinementLifted {
public:
    cConfinementLifted();
    ~cConfinementLifted();
    cConfinementLifted(const cConfinementLifted&) = delete;
    cConfinementLifted& operator=(const cConfinementLifted&) = delete;

private:
    const cStickRoot* m_previous;
};

// The stick the calling thread is confined to; null when it is not.
const cStickRoot* ConfinedRoot();

}  // namespace platform
