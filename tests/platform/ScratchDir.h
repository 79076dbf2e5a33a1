/*
 * Test helpers. cScratchDir makes a unique folder with mkdtemp and removes it, with everything in
 * it, when it ends. WriteText and ReadText do whole-file binary I/O, and MakeReadOnly leaves only
 * read permission. cEnvOverride sets an environment variable for its own lifetime and then
 * restores the earlier state.
 */
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under the temporary directory, removed with everything in it.
class cScratchDir {
public:
    cScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quovane-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the buffer must be writable; on failure m_path
        // stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~cScratchDir() {
        // The error_code overload keeps the destructor from throwing.
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    cScratchDir(const cScratchDir&) = delete;
    cScratchDir& operator=(const cScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement; a path that cannot
    // be opened writes nothing and reports nothing.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened reads as an empty string.
    if (in) out << in.rdbuf();
    return out.str();
}

inline void MakeReadOnly(const std::string& path) {
    // Replaces every permission bit: read stays for owner, group and others, and all write and
    // execute bits go.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
}

// Sets an environment variable for the life of the object, then puts the old value back.
class cEnvOverride {
public:
    cEnvOverride(const char* name, const std::string& value) : m_name(name) {
        // getenv returns null when the variable is unset; m_had keeps that apart from an empty
        // value, so the destructor can unset it instead of setting it empty.
        if (const char* old = ::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~cEnvOverride() {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    cEnvOverride(const cEnvOverride&) = delete;
    cEnvOverride& operator=(const cEnvOverride&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};
