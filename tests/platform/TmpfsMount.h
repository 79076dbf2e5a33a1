#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/ToolProcess.h"

// A tmpfs of a fixed size mounted on a folder: a stand-in for a stick with real free
// space and a real "disk full". Needs root; Mounted() tells whether it worked.
class cTmpfsMount {
public:
    cTmpfsMount(const std::string& dir, const std::string& size) : m_dir(dir) {
        std::filesystem::create_directories(dir);
        if (::geteuid() != 0) return;
        const std::string mount = toolprocess::FindTool("mount");
        if (mount.empty()) return;
        m_mounted =
            toolprocess::Run({mount, "-t", "tmpfs", "-o", "size=" + size, "none", dir}) == 0;
    }
    ~cTmpfsMount() {
        if (m_mounted) (void)toolprocess::Run({toolprocess::FindTool("umount"), m_dir});
    }
    cTmpfsMount(const cTmpfsMount&) = delete;
    cTmpfsMount& operator=(const cTmpfsMount&) = delete;

    bool Mounted() const { return m_mounted; }

private:
    std::string m_dir;
    bool m_mounted = false;
};

// Contents that differ from chunk to chunk, so that a misplaced chunk shows.
inline std::string PatternBytes(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 4096) & 0xff);
    return data;
}
