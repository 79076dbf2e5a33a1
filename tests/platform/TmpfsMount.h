#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A tmpfs of a fixed size mounted on a folder: a stand-in for a stick with real free
// space and a real "disk full". Needs root; Mounted() tells whether it worked.
class cTmpfsMount {
public:
    cTmpfsMount(const std::string& dir, const std::string& size) : m_dir(dir) {
        std::filesystem::create_directories(dir);
        if (::geteuid() != 0) return;
        const std::string command = "mount -t tmpfs -o size=" + size + " none '" + dir + "' 2>/dev/null";
        m_mounted = std::system(command.c_str()) == 0;
    }
    ~cTmpfsMount() {
        if (m_mounted) {
            const std::string command = "umount '" + m_dir + "'";
            (void)std::system(command.c_str());
        }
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
