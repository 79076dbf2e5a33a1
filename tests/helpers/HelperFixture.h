#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cChildProcess.h"
#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"

// A scratch system for the helper programs: a made-up mount table and sysfs, a device
// folder, and a way to run a helper. The helpers run are the ones built for the tests,
// which honour the QUOVANE_* settings; the product's own ignore them.
class cHelperSystem {
public:
    cScratchDir dir;
    cFakeMounts mounts{dir.Path()};
    cEnvOverride dev{"QUOVANE_DEV", Made("dev")};

    std::string Made(const std::string& name) {
        std::filesystem::create_directories(dir / name);
        return dir / name;
    }

    std::string AddDevice(const std::string& disk, unsigned partition) {
        return mounts.AddDevice(disk, partition);
    }

    // The disk as a helper's DISK argument: its device number, and the sequence number
    // when sysfs has one.
    std::string DiskArgument(const std::string& disk) {
        std::string argument = mounts.AddDevice(disk, 0);
        const std::string sequence = ReadText(
            (std::filesystem::canonical(dir / ("sys/class/block/" + disk)) / "diskseq").string());
        if (!sequence.empty()) argument += ":" + sequence.substr(0, sequence.find('\n'));
        return argument;
    }

    // Gives the disk a sequence number in sysfs, as kernels since 5.15 do.
    void SetDiskSequence(const std::string& disk, unsigned sequence) {
        WriteText(
            (std::filesystem::canonical(dir / ("sys/class/block/" + disk)) / "diskseq").string(),
            std::to_string(sequence) + "\n");
    }

    // A program that writes its arguments, one a line, to the file log and exits with exitCode.
    std::string MakeScript(const std::string& name, const std::string& log, int exitCode) {
        return MakeProgram(name, "printf '%s\\n' \"$@\" >> '" + log + "'\nexit " +
                                     std::to_string(exitCode) + "\n");
    }

    // A shell program with the given body.
    std::string MakeProgram(const std::string& name, const std::string& body) {
        const std::string path = dir / name;
        WriteText(path, "#!/bin/sh\n" + body);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // A helper built for the tests; with product, the product's own.
    static std::string HelperPath(const std::string& name, bool product = false) {
        return std::string(product ? QUOVANE_PRODUCT_DIR : QUOVANE_TEST_PRODUCT_DIR) + "/" + name;
    }

    // Runs a helper; its exit status, or -1 when it could not run.
    static int RunHelper(const std::string& name, const std::vector<std::string>& arguments,
                         bool product = false) {
        platform::cChildProcess child;
        if (child.Start(HelperPath(name, product), arguments, std::string(),
                        platform::cChildProcess::enStart::kRunning) != 0)
            return -1;
        uint32_t code = 0;
        if (child.Wait(code) != 0) return -1;
        return static_cast<int>(code);
    }
};
