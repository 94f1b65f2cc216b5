// Regular-file opening and bounded whole-file reads for every loader.
#include "core/RegularFile.h"

#include "core/Platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace core {

std::FILE* OpenRegularFile(const std::string& path) {
#ifdef _WIN32
    // Windows has no FIFOs to block on; devices and folders are refused by the type check on the
    // open file.
    std::FILE* file = OpenFile(path, "rb");
    if (!file) return nullptr;
    struct _stat64 info {};
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        errno = EINVAL;
        return nullptr;
    }
    return file;
#else
    // Opened non-blocking so that a FIFO with no writer cannot hold the open; the type is then
    // checked on the open descriptor itself, so the file cannot be swapped in between.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        errno = EINVAL;
        return nullptr;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (!file) ::close(descriptor);
    return file;
#endif
}

bool IsRegularFile(const std::string& path) {
    std::FILE* file = OpenRegularFile(path);
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, Buffer& bytes, std::string& why) {
    bytes.clear();
    std::FILE* file = OpenRegularFile(path);
    if (!file) {
        why = errno == EINVAL ? "not a regular file" : std::strerror(errno);
        return false;
    }
    long long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
#ifdef _WIN32
        size = _ftelli64(file);
#else
        size = static_cast<long long>(ftello(file));
#endif
    }
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        why = "cannot find the file's size";
        return false;
    }
    if (static_cast<unsigned long long>(size) > maxBytes) {
        std::fclose(file);
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // Only what was read is kept: the bytes past a file cut meanwhile were never written.
    bytes.resize(static_cast<std::size_t>(size));
    const std::size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        bytes.clear();
        why = "read error";
        return false;
    }
    bytes.resize(read);
    return true;
}

} // namespace core
