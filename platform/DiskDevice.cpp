/*
 * Names whole-disk devices and reads or writes one 512-byte sector at byte offset index times 512,
 * turning a short transfer without an errno into kGeneric.
 */
#include "platform/DiskDevice.h"

#include "common/Win32Error.h"
#include "platform/SystemPaths.h"

namespace platform {

std::string DiskDevicePath(uint32_t diskNumber) {
    // Bijective base 26: a..z, then aa..zz, then aaa...
    std::string letters;
    uint64_t n = uint64_t{diskNumber} + 1;
    while (n > 0) {
        // Decrementing before each digit makes the numbering bijective: disk 26 gives n 27, then
        // digit 26 ('a') with n 1, then digit 0 ('a'), so sdaa.
        --n;
        letters.insert(letters.begin(), static_cast<char>('a' + n % 26));
        n /= 26;
    }
    return DevDirectory() + "/sd" + letters;
}

bool ReadSector(const cFd& fd, uint64_t index, Sector& sector, uint32_t& error) {
    const size_t got = ReadAt(fd, index * sector.size(), sector, error);
    if (got == sector.size()) return true;
    if (error == 0) error = win32::kGeneric;
    return false;
}

bool WriteSector(const cFd& fd, uint64_t index, const Sector& sector, uint32_t& error) {
    const size_t put = WriteAt(fd, index * sector.size(), sector, error);
    if (put == sector.size()) return true;
    if (error == 0) error = win32::kGeneric;
    return false;
}

}  // namespace platform
