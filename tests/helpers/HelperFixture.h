#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cChildProcess.h"
#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"

// A scratch system for the helper programs: a made-up mount table and sysfs, a device
// folder, and a way to run a helper from the build's product directory.
class cHelperSystem {
public:
    cScratchDir dir;
    cFakeMounts mounts{dir.Path()};
    cEnvOverride dev{"QUOVANE_DEV", Made("dev")};

    std::string Made(const std::string& name) {
        std::filesystem::create_directories(dir / name);
        return dir / name;
    }

    // A device in the made-up sysfs, as AddDevice, with the "partition" entry the
    // kernel gives partitions and an entry for the partition's disk.
    std::string AddDevice(const std::string& disk, unsigned partition) {
        if (partition != 0) mounts.AddDevice(disk, 0);
        const std::string number = mounts.AddDevice(disk, partition);
        if (partition != 0) {
            const auto node = std::filesystem::canonical(
                dir / ("sys/class/block/" + disk + std::to_string(partition)));
            WriteText((node / "partition").string(), std::to_string(partition) + "\n");
        }
        return number;
    }

    // A program that writes its arguments, one a line, to the file log and exits with exitCode.
    std::string MakeScript(const std::string& name, const std::string& log, int exitCode) {
        const std::string path = dir / name;
        WriteText(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\nexit " +
                            std::to_string(exitCode) + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // Runs a helper of the product directory; its exit status, or -1 when it could not run.
    static int RunHelper(const std::string& name, const std::vector<std::string>& arguments) {
        platform::cChildProcess child;
        if (child.Start(std::string(QUOVANE_PRODUCT_DIR) + "/" + name, arguments, std::string(),
                        platform::cChildProcess::enStart::kRunning) != 0)
            return -1;
        uint32_t code = 0;
        if (child.Wait(code) != 0) return -1;
        return static_cast<int>(code);
    }
};
