// A fresh folder under /tmp for one test, removed with everything in it afterwards, and small
// helpers to read and write whole files as bytes.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class TempFolder {
  public:
    TempFolder() {
#ifdef _WIN32
        // A new folder under a name nobody has: create_directory fails on an existing one.
        std::random_device random;
        for (int attempt = 0;; ++attempt) {
            const auto folder =
                std::filesystem::temp_directory_path() / ("tovik-test-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(folder, error)) {
                // Forward slashes: tests put the path in Lua strings, where a backslash escapes.
                path = folder.generic_string() + "/";
                break;
            }
            if (attempt == 100) std::abort();
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "tovik-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern + "/";
#endif
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const {
        return path + name;
    }
    // Names of the files in the folder, for checking that nothing was left behind.
    std::size_t FileCount() const {
        std::size_t count = 0;
        for (auto it = std::filesystem::directory_iterator(path); it != std::filesystem::directory_iterator();
             ++it)
            ++count;
        return count;
    }

    std::string path; // with a trailing separator
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A text file the engine wrote (a log), with Windows' CRLF line ends read as LF.
inline std::string ReadText(const std::string& path) {
    std::string text = ReadBytes(path);
#ifdef _WIN32
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    text = lines;
#endif
    return text;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes written as hexadecimal pairs, spaces ignored: Hex("D0 31") is "\xD0\x31".
inline std::string Hex(const std::string& text) {
    std::string bytes;
    std::string pair;
    for (char c : text) {
        if (c == ' ') continue;
        pair += c;
        if (pair.size() == 2) {
            bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
            pair.clear();
        }
    }
    return bytes;
}
