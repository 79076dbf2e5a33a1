/*
 * These helpers build test images and turn trees into comparable text. MakeTree writes a source
 * tree under a temporary folder, MakeIso runs an external tool over it, and tests then open the
 * image with the engine. EngineListing walks the engine's node tree and XorrisoListing parses
 * xorriso's output; both produce "dir/" and "file\tsize" strings, spelled alike through
 * NormaliseName, so the two sets can be compared directly. FindBytes, JolietBytes and PatchFile
 * locate records in an image's raw bytes and overwrite them in place to make damaged images.
 */
#include "IsoReadFixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/ToolProcess.h"

namespace isotest {

cTempDir::cTempDir() {
    // mkdtemp replaces the XXXXXX in the buffer itself, so it needs the string's writable data;
    // failure throws.
    std::string pattern = (fs::temp_directory_path() / "isoread-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    m_path = pattern;
}

cTempDir::~cTempDir() {
    // The error_code overload keeps cleanup in the destructor from throwing.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

// The pieces of text between separators (streams are avoided: at -O3 the library's
// stream buffers set off false null-dereference warnings).
std::vector<std::string> Split(const std::string& text, char separator) {
    // Empty pieces between adjacent separators are kept, a trailing empty piece is not, and empty
    // text gives no pieces. For example, "a::b:" gives "a", "" and "b".
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    if (start < text.size()) parts.push_back(text.substr(start));
    return parts;
}

bool HaveTool(const std::string& name) {
    // When PATH is unset, the search falls back to two fixed folders.
    const char* path = std::getenv("PATH");
    for (const std::string& dir : Split(path ? path : "/usr/bin:/bin", ':'))
        if (::access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    return false;
}

int RunTool(const std::vector<std::string>& argv, std::string* out) {
    std::string text;
    const int exitCode = toolprocess::Capture(argv, text);
    // out is replaced even when the tool failed.
    if (out) *out = std::move(text);
    return exitCode;
}

int RunToolWritingTo(const std::vector<std::string>& argv, const char* stdoutPath) {
    return toolprocess::Run(argv, stdoutPath);
}

void WriteFile(const fs::path& path, const std::string& content) {
    // "wb" truncates any existing file. A file that cannot be opened is silently left alone.
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
}

std::string ReadFile(const fs::path& path) {
    std::string content;
    // A missing file gives an empty string, just as an empty file does.
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            content.append(buffer, n);
        std::fclose(file);
    }
    return content;
}

void MakeTree(const fs::path& root, const std::vector<tTreeEntry>& entries) {
    fs::create_directories(root);
    for (const auto& [path, content] : entries) {
        // A trailing "/" makes a folder. Any other entry first gets its parent folders, then the
        // file.
        if (!path.empty() && path.back() == '/') {
            fs::create_directories(root / path);
        } else {
            fs::create_directories((root / path).parent_path());
            WriteFile(root / path, content);
        }
    }
}

std::string MakeIso(const cTempDir& dir, const std::string& name,
                    const std::vector<tTreeEntry>& entries, std::vector<std::string> command) {
    // The source tree lies beside the image under the name plus ".src". The command is taken by
    // value, so appending the output arguments leaves the caller's vector unchanged.
    const fs::path src = dir.Path() / (name + ".src");
    MakeTree(src, entries);
    const std::string image = dir / name;
    command.insert(command.end(), {"-quiet", "-o", image, src.string()});
    return RunTool(command) == 0 ? image : std::string();
}

std::string NormaliseName(const std::string& name, enListForm form) {
    std::string n = name;
    // A ";" suffix is removed only when one or more digits follow the last semicolon. "A.TXT;1"
    // becomes "A.TXT", while "x;" and "x;a" stay as they are.
    if (const size_t semi = n.rfind(';');
        semi != std::string::npos &&
        n.find_first_not_of("0123456789", semi + 1) == std::string::npos && semi + 1 < n.size())
        n.resize(semi);
    // In the primary form a trailing dot goes and letters are upper-cased, so "readme.;1" becomes
    // "README".
    if (form == enListForm::kPrimary) {
        if (!n.empty() && n.back() == '.') n.pop_back();
        std::transform(n.begin(), n.end(), n.begin(), [](char c) {
            return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        });
    }
    return n;
}

namespace {

void ListInto(const IsoNode& dir, const std::string& prefix, enListForm form,
              std::set<std::string>& out) {
    // Folders add "path/" and recurse with that prefix, and files add "path\tsize". The result is
    // a set, so order does not matter and equal entries collapse.
    for (uint32_t i = 0; i < dir.ChildCount; ++i) {
        const IsoNode& child = dir.Children[i];
        const std::string path = prefix + NormaliseName(child.Name, form);
        if (child.IsDirectory()) {
            out.insert(path + "/");
            ListInto(child, path + "/", form, out);
        } else {
            out.insert(path + "\t" + std::to_string(child.Size));
        }
    }
}

}  // namespace

std::set<std::string> EngineListing(const IsoNode& root, enListForm form) {
    std::set<std::string> out;
    ListInto(root, "", form, out);
    return out;
}

std::set<std::string> XorrisoListing(const std::string& image, enListForm form) {
    std::string text;
    // Each output line ends with the quoted path. The path is taken from the first quote up to the
    // last character, dropping the closing quote, and its leading "/" is removed; the root itself
    // is skipped.
    RunTool({"xorriso", "-read_fs", form == enListForm::kJoliet ? "norock" : "ecma119", "-indev",
             image, "-find", "/", "-exec", "lsdl"},
            &text);
    std::set<std::string> out;
    for (const std::string& line : Split(text, '\n')) {
        const size_t quote = line.find('\'');
        if (quote == std::string::npos || line.size() < 2) continue;
        std::string path = line.substr(quote + 1, line.size() - quote - 2);
        if (path == "/") continue;
        path.erase(0, 1);
        if (form == enListForm::kPrimary) {
            std::string spelled;
            // Each component is normalised on its own. Limiting slash to path.size() makes the
            // last component end at the string's end.
            for (size_t start = 0; start <= path.size();) {
                const size_t slash = std::min(path.find('/', start), path.size());
                if (!spelled.empty()) spelled += '/';
                spelled += NormaliseName(path.substr(start, slash - start), form);
                start = slash + 1;
            }
            path = spelled;
        }
        std::vector<std::string> fields;
        // The text before the quote is split on spaces with empty fields dropped. The fifth field
        // is the size, a first field starting with 'd' marks a folder, and shorter lines are
        // skipped.
        for (const std::string& field : Split(line.substr(0, quote), ' '))
            if (!field.empty()) fields.push_back(field);
        if (fields.size() < 5) continue;
        const std::string& size = fields[4];
        if (fields[0][0] == 'd')
            out.insert(path + "/");
        else
            out.insert(path + "\t" + size);
    }
    return out;
}

std::map<std::string, std::string> FilesBelow(const fs::path& root, enListForm form,
                                              bool normalise) {
    std::map<std::string, std::string> out;
    // Only regular files are collected, so empty folders leave no trace. The relative path is
    // rebuilt with "/" between its normalised components.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string rel;
        for (const auto& part : fs::relative(entry.path(), root)) {
            if (!rel.empty()) rel += '/';
            rel += normalise ? NormaliseName(part.string(), form) : part.string();
        }
        out[rel] = ReadFile(entry.path());
    }
    return out;
}

std::vector<uint64_t> FindBytes(const std::string& file, const std::string& needle) {
    const std::string data = ReadFile(file);
    std::vector<uint64_t> hits;
    // The next search starts one byte past each hit, so overlapping occurrences are all found.
    for (size_t at = data.find(needle); at != std::string::npos; at = data.find(needle, at + 1))
        hits.push_back(at);
    return hits;
}

void PatchFile(const std::string& file, uint64_t offset, const std::string& bytes) {
    // Without O_CREAT the file must already exist. A failed open returns without reporting, while
    // a short write adds a test failure.
    const int fd = ::open(file.c_str(), O_WRONLY);
    if (fd < 0) return;
    if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
        static_cast<ssize_t>(bytes.size()))
        ADD_FAILURE() << "could not patch " << file;
    ::close(fd);
}

std::string JolietBytes(const std::string& ascii) {
    std::string out;
    // Each character becomes a zero high byte followed by the character, so "ab" gives 00 61 00
    // 62. This is only right for ASCII input.
    for (char c : ascii) {
        out.push_back('\0');
        out.push_back(c);
    }
    return out;
}

}  // namespace isotest
