#pragma once
// A small live-CD image made by xorriso at test time, shaped like the images users
// write: the live marker, a big file system image, help pages, the boot configuration
// the job patches, and an isolinux El Torito boot image.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/platform/ScratchDir.h"
#include "tests/support/ToolProcess.h"

namespace liveimage {

// Runs a tool, its output into outputFile ("" to throw it away); true when it exited with 0.
inline bool Run(const std::vector<std::string>& argv, const std::string& outputFile = "") {
    return toolprocess::Run(argv, outputFile) == 0;
}

inline bool HaveTool(const std::string& name) {
    return !toolprocess::FindTool(name).empty();
}

inline const char* kIsolinux = "/usr/lib/ISOLINUX/isolinux.bin";
inline const char* kLdlinux = "/usr/lib/syslinux/modules/bios/ldlinux.c32";

// Whether this machine can make the image; the reason to skip when not.
inline std::string MissingTools() {
    if (!HaveTool("xorriso")) return "xorriso is not installed";
    if (!std::filesystem::exists(kIsolinux) || !std::filesystem::exists(kLdlinux))
        return "isolinux is not installed";
    return "";
}

struct sLiveImage {
    std::string bootConfig = "set timeout=0\nroot (hd0)\nchainloader +1\n";
    bool withLiveMarker = true;
    size_t keptBytes = 0;  // a file of this size that the rebuilt image keeps, when not 0
    size_t squashfsBytes = 70000;
};

// Writes the source tree under work/src-N and the image at path; true on success.
inline bool MakeLiveImage(const std::string& work, const std::string& path,
                          const sLiveImage& contents = {}) {
    namespace fs = std::filesystem;
    const std::string src = work + "/src-" + fs::path(path).filename().string();
    fs::create_directories(src + "/boot/isolinux");
    fs::create_directories(src + "/boot/grub/cfg");
    fs::create_directories(src + "/brisolt/help/pages");
    if (contents.withLiveMarker) WriteText(src + "/livecd", "live system marker\n");
    WriteText(src + "/image.squashfs", std::string(contents.squashfsBytes, 'S'));
    WriteText(src + "/brisolt/help/index.html", "<p>help</p>\n");
    WriteText(src + "/brisolt/help/pages/usage.txt", "how to use it\n");
    WriteText(src + "/brisolt/tools.bin", std::string(5000, 'T'));
    WriteText(src + "/boot/grub/cfg/boot_from_hard.cfg", contents.bootConfig);
    if (contents.keptBytes != 0) WriteText(src + "/kept.bin", std::string(contents.keptBytes, 'K'));
    fs::copy_file(kIsolinux, src + "/boot/isolinux/isolinux.bin",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(kLdlinux, src + "/boot/isolinux/ldlinux.c32",
                  fs::copy_options::overwrite_existing);
    WriteText(src + "/boot/isolinux/isolinux.cfg", "SERIAL 0 115200\nPROMPT 0\n");
    // What xorriso said goes to the test's log when it fails (seen once under load).
    std::string said;
    const int code = toolprocess::Capture(
        {"xorriso", "-as", "mkisofs", "-quiet", "-J", "-joliet-long", "-V", "RESCUE", "-b",
         "boot/isolinux/isolinux.bin", "-c", "boot/isolinux/boot.cat", "-no-emul-boot",
         "-boot-load-size", "4", "-boot-info-table", "-o", path, src},
        said, true);
    if (code != 0)
        std::cerr << "xorriso making " << path << " ended with " << code << ":\n" << said;
    return code == 0;
}

// The image's file paths by the Joliet tree ("/livecd", "/boot/grub/cfg/..."), one a
// line, as xorriso lists them.
inline std::string ListImage(const std::string& image, const std::string& work) {
    const std::string out = work + "/list.txt";
    if (!Run({"xorriso", "-read_fs", "norock", "-indev", image, "-find", "/", "-exec", "lsdl"},
             out))
        return "";
    return ReadText(out);
}

// One file of the image, read back with xorriso; "" when it is missing.
inline std::string ExtractFromImage(const std::string& image, const std::string& imagePath,
                                    const std::string& work) {
    const std::string out = work + "/extracted";
    std::filesystem::remove(out);
    if (!Run({"xorriso", "-read_fs", "norock", "-osirrox", "on", "-indev", image, "-extract",
              imagePath, out}))
        return "";
    return ReadText(out);
}

}  // namespace liveimage
