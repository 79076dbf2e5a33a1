#pragma once
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

// A made-up machine may name a real folder of a test's scratch space (a cScratchDir or
// a cFakeSystem folder) as a stick's mount point. The device mounted there then takes
// the folder's real device number ("MAJ:MIN"), so that the folder, opened, is the
// volume the made-up tables name, as the write job checks before it writes. Empty for
// any other path, and for a folder that does not exist.
inline std::string ScratchFolderDeviceNumber(const std::string& path) {
    if (path.find("/quovane-test-") == std::string::npos &&
        path.find("/quovane-drives-") == std::string::npos)
        return "";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
    return std::to_string(::major(info.st_dev)) + ":" + std::to_string(::minor(info.st_dev));
}
