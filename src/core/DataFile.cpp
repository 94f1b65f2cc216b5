#include "core/DataFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/Exception.h"
#include "core/Platform.h"
#include "core/RegularFile.h"

#ifdef _WIN32
#include <io.h>
#define TOVIK_GETC _getc_nolock
#define TOVIK_PUTC _putc_nolock
#else
#include <sys/stat.h>
#include <unistd.h>
#define TOVIK_GETC getc_unlocked
#define TOVIK_PUTC putc_unlocked
#endif

namespace {

constexpr std::size_t readChunk = 64 * 1024;
constexpr std::size_t bufferSize = 64 * 1024;

[[noreturn]] void FailOpen(const std::string& path) {
    throw Exception(path + " couldn't be opened.", "Invalid permissions? Stuff like that?");
}

// Makes a new file beside `path` that nobody else is using (created exclusively, under a name
// no other file has), or returns null. It gets the permissions a new file would get.
std::FILE* OpenTemporary(const std::string& path, std::string& temporaryPath) {
#ifdef _WIN32
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = path + ".tmp" + std::to_string(attempt);
        if (std::FILE* file = core::CreateNewFile(temporaryPath)) return file;
        if (errno != EEXIST) break;
    }
#else
    std::string name = path + ".tmpXXXXXX";
    const int descriptor = mkstemp(name.data());
    if (descriptor >= 0) {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(descriptor, 0666 & ~mask);
        if (std::FILE* file = fdopen(descriptor, "wb")) {
            temporaryPath = name;
            return file;
        }
        close(descriptor);
        std::remove(name.c_str());
    }
#endif
    temporaryPath.clear();
    return nullptr;
}

// Whether `name` is one this platform's OpenTemporary makes for the file `target`: the target's
// name, ".tmp", then exactly what the system puts in (six letters and digits, or one or two
// digits on Windows).
bool IsTemporaryName(const std::string& name, const std::string& target) {
    const std::string stem = target + ".tmp";
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return false;
    const std::string tail = name.substr(stem.size());
#ifdef _WIN32
    if (tail.size() > 2) return false;
    for (char c : tail)
        if (c < '0' || c > '9') return false;
#else
    if (tail.size() != 6) return false;
    for (char c : tail)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
#endif
    return true;
}

// Removes the temporary files that saves of `target` left behind when they were killed (a
// save that fails in the process removes its own). A temporary file changed within the last
// minute is left alone: another process may still be writing it.
void RemoveLeftovers(const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path targetPath = core::PathOf(target);
    const std::string name = core::NameOf(targetPath.filename());
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!IsTemporaryName(core::NameOf(it->path().filename()), name)) continue;
        std::error_code statusError;
        if (!fs::is_regular_file(it->symlink_status(statusError)) || statusError) continue;
        const auto changed = fs::last_write_time(it->path(), statusError);
        if (statusError || now - changed < std::chrono::minutes(1)) continue;
        fs::remove(it->path(), statusError);
    }
}

bool SyncToDisk(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

} // namespace

const char* DataFile::ModeFor(std::uint32_t mode) {
    const bool read = mode & Read, write = mode & Write, append = mode & Append, create = mode & Create;
    if (read && write) return create ? "wb+" : "rb+";
    if (read && append) return "ab+";
    if (read) return "rb";
    if (write) return "wb";
    if (append) return "ab";
    return nullptr;
}

DataFile::DataFile(const std::string& path, std::uint32_t mode)
    : mode(mode), path(path), exceptionsAtOpen(std::uncaught_exceptions()) {
    const char* cMode = ModeFor(mode);
    if (!cMode) FailOpen(path);
    if (std::strcmp(cMode, "wb") != 0) {
        // Only regular files: a FIFO or a device would block the open or the reads, or never end.
        if (std::strcmp(cMode, "rb") == 0) {
            file = core::OpenRegularFile(path);
        } else {
            std::error_code error;
            const auto status = std::filesystem::status(core::PathOf(path), error);
            if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
                file = core::OpenFile(path, cMode);
        }
        if (!file) FailOpen(path);
        std::setvbuf(file, nullptr, _IOFBF, bufferSize);
        return;
    }
    // A replacing write. Through a symbolic link the file it points to is replaced, as writing
    // to the link would. Anything else there that is not a regular file (a device, a FIFO, which
    // could block) is refused with the save error: a save never turns it into a file.
    std::error_code error;
    targetPath = path;
    if (std::filesystem::is_symlink(core::PathOf(path), error)) {
        const auto resolved = std::filesystem::weakly_canonical(core::PathOf(path), error);
        if (!error) targetPath = core::NameOf(resolved);
    }
    const auto target = std::filesystem::status(core::PathOf(targetPath), error);
    const bool exists = !error && std::filesystem::exists(target);
    if (exists && std::filesystem::is_directory(target)) FailOpen(path); // as opening it would
    if (exists && !std::filesystem::is_regular_file(target))
        throw Exception(path + " couldn't be written.", "Out of disk space? Invalid permissions?");
    // The target must be writable (or not exist yet), exactly as opening it with "wb" would
    // require, but it is left untouched until the new bytes are complete.
    if (std::FILE* probe = core::OpenFile(targetPath, "rb+"))
        std::fclose(probe);
    else if (errno != ENOENT)
        FailOpen(path);
    file = OpenTemporary(targetPath, temporaryPath);
    if (!file) FailOpen(path);
    std::setvbuf(file, nullptr, _IOFBF, bufferSize);
    if (exists) std::filesystem::permissions(core::PathOf(temporaryPath), target.permissions(), error);
}

DataFile::~DataFile() {
    if (!file) return;
    if (!temporaryPath.empty() && std::uncaught_exceptions() > exceptionsAtOpen) {
        Abandon();
        return;
    }
    try {
        Close();
    } catch (const Exception&) {
        // Nothing can be reported from here; the old file is still in place.
    }
}

void DataFile::Abandon() {
    std::fclose(file);
    file = nullptr;
    std::error_code ignored;
    std::filesystem::remove(core::PathOf(temporaryPath), ignored);
    temporaryPath.clear();
}

void DataFile::Close() {
    if (!file) return;
    std::FILE* closing = file;
    file = nullptr;
    const bool writing = mode & (Write | Append);
    bool written = !writeFailed && !std::ferror(closing) && std::fflush(closing) == 0;
    if (written && !temporaryPath.empty()) written = SyncToDisk(closing);
    written = std::fclose(closing) == 0 && written;
    if (!temporaryPath.empty()) {
        std::error_code error;
        if (written) std::filesystem::rename(core::PathOf(temporaryPath), core::PathOf(targetPath), error);
        if (!written || error) {
            written = false;
            std::filesystem::remove(core::PathOf(temporaryPath), error);
        } else {
            RemoveLeftovers(targetPath);
        }
        temporaryPath.clear();
    }
    if (writing && !written) FailWrite();
}

void DataFile::FailWrite() {
    writeFailed = true;
    throw Exception(path + " couldn't be written.", "Out of disk space? Invalid permissions?");
}

void DataFile::WriteByte(int byte) {
    if (TOVIK_PUTC(byte, file) == EOF) FailWrite();
}

void DataFile::WriteInt(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        if (TOVIK_PUTC(static_cast<int>((bits >> shift) & 0xff), file) == EOF) FailWrite();
}

void DataFile::WriteShort(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    if (TOVIK_PUTC(static_cast<int>(bits & 0xff), file) == EOF ||
        TOVIK_PUTC(static_cast<int>((bits >> 8) & 0xff), file) == EOF)
        FailWrite();
}

void DataFile::WriteDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
    WriteInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32)));
}

void DataFile::WriteString(const std::string& text) {
    WriteInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(text.size())));
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size()) FailWrite();
}

int DataFile::ReadByte() {
    return TOVIK_GETC(file);
}

bool DataFile::AtEnd() const {
    return std::feof(file) != 0;
}

std::uint64_t DataFile::BytesLeft() {
#ifdef _WIN32
    const long long position = _ftelli64(file);
#else
    const long long position = ftello(file);
#endif
    std::error_code error;
    const auto status = std::filesystem::status(core::PathOf(path), error);
    if (error || position < 0 || !std::filesystem::is_regular_file(status)) return 0;
    const auto size = std::filesystem::file_size(core::PathOf(path), error);
    if (error || size < static_cast<std::uint64_t>(position)) return 0;
    return size - static_cast<std::uint64_t>(position);
}

std::int32_t DataFile::ReadInt() {
#ifdef __GLIBC__
    // Four bytes straight from the C library's own buffer when it holds them: what getc_unlocked
    // does for one byte, done once for four. Near the end the bytes go one at a time below.
    if (file->_IO_read_end - file->_IO_read_ptr >= 4) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(file->_IO_read_ptr);
        file->_IO_read_ptr += 4;
        return static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                         (static_cast<std::uint32_t>(bytes[3]) << 24));
    }
#endif
    std::uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int byte = TOVIK_GETC(file);
        if (byte == EOF) return -1;
        bits |= static_cast<std::uint32_t>(byte) << shift;
    }
    return static_cast<std::int32_t>(bits);
}

double DataFile::ReadDouble() {
    const auto low = static_cast<std::uint32_t>(ReadInt());
    const auto high = static_cast<std::uint32_t>(ReadInt());
    const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string DataFile::ReadString() {
    // A negative length counts as a huge unsigned one: the read then simply ends with the file.
    std::uint32_t remaining = static_cast<std::uint32_t>(ReadInt());
    std::string text;
    while (remaining > 0) {
        const std::size_t want = remaining < readChunk ? remaining : readChunk;
        const std::size_t before = text.size();
        text.resize(before + want);
        const std::size_t got = std::fread(text.data() + before, 1, want, file);
        text.resize(before + got);
        if (got < want) break;
        remaining -= static_cast<std::uint32_t>(got);
    }
    return text;
}
