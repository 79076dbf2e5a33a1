#pragma once
#include <string>

// The mount options of the freshly formatted vfat volume, from the options kept of the
// old volume (VfatOptionsFrom): when they name no owner (uid=) and pkexec started the
// helper for a user, that user and the user's primary group own the volume, as the
// desktop mounts a stick for its user, so that the job running as that user can go on
// writing to it. Otherwise the options stay as they are.
std::string WithJobOwner(const std::string& options);
