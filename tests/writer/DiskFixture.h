#pragma once
#include <cstdint>
#include <fstream>
#include <string>

// A file standing in for a whole disk: 1 MiB with a master boot record whose first
// two partition entries carry the given boot indicators. Without signature the
// sector ends in zeros, as on a disk that has no partition table.
inline void MakeMbrDisk(const std::string& path, uint8_t firstBoot, uint8_t secondBoot,
                        bool signature = true) {
    std::string disk(1u << 20, '\0');
    for (size_t i = 0; i < 440; ++i) disk[i] = static_cast<char>(0x90);  // boot code
    auto entry = [&](size_t at, uint8_t boot, uint32_t start, uint32_t count) {
        disk[at] = static_cast<char>(boot);
        disk[at + 4] = 0x0c;  // FAT32 with LBA
        for (int b = 0; b < 4; ++b) {
            disk[at + 8 + static_cast<size_t>(b)] = static_cast<char>((start >> (8 * b)) & 0xff);
            disk[at + 12 + static_cast<size_t>(b)] = static_cast<char>((count >> (8 * b)) & 0xff);
        }
    };
    entry(446, firstBoot, 2048, 1024);
    entry(462, secondBoot, 3072, 1024);
    if (signature) {
        disk[510] = 0x55;
        disk[511] = static_cast<char>(0xAA);
    }
    std::ofstream(path, std::ios::binary) << disk;
}
