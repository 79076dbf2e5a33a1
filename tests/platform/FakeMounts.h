#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/ScratchDir.h"
#include "tests/platform/ScratchFolderDevice.h"

// A mount table and a sysfs tree made up in a folder, shaped like the kernel's:
// dev/block/MAJ:MIN and class/block/NAME are relative links into
// devices/.../block/sdX[/sdXN]. Points QUOVANE_MOUNTINFO and QUOVANE_SYSFS at itself
// for its lifetime.
class cFakeMounts {
public:
    explicit cFakeMounts(const std::string& folder)
        : m_folder(folder),
          m_table("QUOVANE_MOUNTINFO", folder + "/mountinfo"),
          m_sysfs("QUOVANE_SYSFS", folder + "/sys") {
        std::filesystem::create_directories(folder + "/sys/dev/block");
        std::filesystem::create_directories(folder + "/sys/class/block");
        Write();
    }

    // The block device disk (partition 0) or diskN in sysfs, on a USB stick of its
    // own; returns its device number "MAJ:MIN". A partition lies below its disk, which
    // is added first when it is new, and has the kernel's "partition" and "start"
    // entries. The same device keeps its number.
    std::string AddDevice(const std::string& disk, unsigned partition) {
        const std::string name = partition == 0 ? disk : disk + std::to_string(partition);
        if (auto it = m_numbers.find(name); it != m_numbers.end()) return it->second;
        if (partition != 0) AddDevice(disk, 0);
        const std::string number = "8:" + std::to_string(++m_lastMinor);
        const std::string devicePath = partition == 0
                                           ? "devices/pci0000:00/0000:00:14.0/usb1/1-" +
                                                 std::to_string(m_lastMinor) + "/host" +
                                                 std::to_string(m_lastMinor) + "/block/" + disk
                                           : m_paths[disk] + "/" + name;
        namespace fs = std::filesystem;
        const fs::path sys = m_folder + "/sys";
        fs::create_directories(sys / devicePath);
        WriteText((sys / devicePath / "dev").string(), number + "\n");
        if (partition != 0) {
            // As the kernel gives partitions; partition N starts where MakeMbrDisk's
            // table entry N does.
            WriteText((sys / devicePath / "partition").string(), std::to_string(partition) + "\n");
            WriteText((sys / devicePath / "start").string(),
                      std::to_string(2048 + 1024 * (partition - 1)) + "\n");
        }
        fs::create_directory_symlink("../../" + devicePath, sys / "dev/block" / number);
        fs::create_directory_symlink("../../" + devicePath, sys / "class/block" / name);
        m_numbers[name] = number;
        m_paths[name] = devicePath;
        return number;
    }

    // A mountinfo line for mountPoint with the device number, file system type and
    // source as the kernel would write them (a blank in the mount point as \040); root
    // is the folder of the file system that is mounted there ("/" for all of it, as a
    // bind mount names one). A device mounted at a real folder of the test's scratch
    // space takes that folder's device number from here on (ScratchFolderDeviceNumber).
    void Mount(const std::string& mountPoint, const std::string& givenNumber,
               const std::string& type = "vfat", const std::string& source = "/dev/fake",
               const std::string& root = "/") {
        std::string point = mountPoint;
        while (point.size() > 1 && point.back() == '/') point.pop_back();
        const std::string number = TakeFolderNumber(givenNumber, point);
        std::string escaped;
        for (char c : point) escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
        m_lines.push_back({point, std::to_string(100 + m_lines.size()) + " 22 " + number + " " +
                                      root + " " + escaped + " rw,relatime shared:1 - " + type +
                                      " " + source + " rw\n"});
        Write();
    }

    // Gives a device of the made-up machine the number of a real one, so that a real
    // disk (a loop device) can stand for a USB stick that the tables describe.
    void SetNumber(const std::string& name, const std::string& number) { Renumber(name, number); }

    // Shows the devices as the one btrfs they make, as sysfs does under fs/btrfs.
    void AddBtrfs(const std::vector<std::string>& devices) {
        namespace fs = std::filesystem;
        const fs::path members =
            fs::path(m_folder) / "sys/fs/btrfs" /
            ("6a1b9d1e-6c3e-4f0e-9d58-0b4c2c1f00" + std::to_string(10 + m_btrfsCount++)) /
            "devices";
        fs::create_directories(members);
        for (const std::string& device : devices)
            fs::create_directory_symlink(
                fs::canonical(fs::path(m_folder) / "sys/class/block" / device), members / device);
    }

    // Removes every line of the mount point.
    void Unmount(const std::string& mountPoint) {
        std::string point = mountPoint;
        while (point.size() > 1 && point.back() == '/') point.pop_back();
        std::erase_if(m_lines, [&point](const sLine& line) { return line.point == point; });
        Write();
    }

private:
    // The number of the device mounted at point: the folder's own when point is a real
    // folder of the scratch space; that number then moves to the device from any that
    // had it.
    std::string TakeFolderNumber(const std::string& number, const std::string& point) {
        const std::string real = ScratchFolderDeviceNumber(point);
        if (real.empty() || real == number) return number;
        std::string name;
        for (const auto& [device, its] : m_numbers)
            if (its == number) name = device;
        if (name.empty()) return number;
        // A device that had the folder's number gives it up, and the lines that name
        // it follow it to its new one.
        for (const auto& [device, its] : m_numbers) {
            if (its != real) continue;
            const std::string spare = "8:" + std::to_string(++m_lastMinor);
            Renumber(device, spare);
            for (sLine& line : m_lines) {
                const size_t at = line.text.find(" 22 " + real + " ");
                if (at != std::string::npos) line.text.replace(at + 4, real.size(), spare);
            }
        }
        Renumber(name, real);
        return real;
    }

    void Renumber(const std::string& name, const std::string& number) {
        namespace fs = std::filesystem;
        const fs::path sys = m_folder + "/sys";
        fs::remove(sys / "dev/block" / m_numbers[name]);
        WriteText((sys / m_paths[name] / "dev").string(), number + "\n");
        fs::create_directory_symlink("../../" + m_paths[name], sys / "dev/block" / number);
        m_numbers[name] = number;
    }

    struct sLine {
        std::string point;
        std::string text;
    };

    void Write() {
        std::string text = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n";
        for (const sLine& line : m_lines) text += line.text;
        WriteText(m_folder + "/mountinfo", text);
    }

    std::string m_folder;
    cEnvOverride m_table;
    cEnvOverride m_sysfs;
    std::vector<sLine> m_lines;
    std::map<std::string, std::string> m_numbers;
    std::map<std::string, std::string> m_paths;  // each device's folder below sys/
    unsigned m_lastMinor = 16;
    unsigned m_btrfsCount = 0;
};
