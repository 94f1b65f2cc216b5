/*
 * Gives the engine one set of calls for files, folders, end requests and process exit, with a
 * Windows and a POSIX body chosen at compile time. Names travel as UTF-8 strings; the Windows
 * bodies widen them just before a system call and narrow what comes back. A file or folder that
 * cannot be made or found shows as null or an empty string.
 */
#include "core/Platform.h"

#include <cerrno>
#include <cstdlib>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core {

#ifdef _WIN32
namespace {
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    // The first call has no output buffer and only returns the length needed; the second fills a
    // string of that size. A length of 0 would be an error to the system, hence the early return
    // above.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                        nullptr, nullptr);
    return narrow;
}
} // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

std::FILE* CreateNewFile(const std::string& path) {
    // The C library's "x" mode is ignored by some Windows runtimes; _O_EXCL is not.
    const int descriptor =
        _wopen(Wide(path).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    // A stream closes its descriptor along with itself; only when none could be made is the
    // descriptor still ours to close.
    if (!file) _close(descriptor);
    return file;
}

std::string MakeTemporaryFolder(const std::string& prefix) {
    std::wstring base(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(base.size()), base.data());
    // 0 is a failure, and a value above the buffer's size is the length needed, so neither leaves
    // a path in base.
    if (length == 0 || length > base.size()) {
        errno = ENOENT;
        return {};
    }
    base.resize(length);
    // CreateDirectoryW fails on a name already taken, so the folder made is always a new one.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring folder = base + Wide(prefix + std::to_string(random()));
        if (CreateDirectoryW(folder.c_str(), nullptr)) return Narrow(folder);
        // Only a taken name is worth another random number.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    errno = EEXIST;
    return {};
}

std::string ExecutableFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A length equal to the buffer's size means the name was cut, so the buffer doubles, from
        // 260 to 520 and on, until the name is strictly shorter.
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    const auto separator = name.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::string() : Narrow(name.substr(0, separator + 1));
}

namespace {
void (*endRequestHandler)() = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    static volatile LONG requests = 0;
    if (InterlockedIncrement(&requests) > 1) return FALSE; // the system's default: end now
    endRequestHandler();
    return TRUE;
}
} // namespace

void CallOnEndRequest(void (*handler)()) {
    // Stored before the system knows of the callback, which calls it without a null test and may
    // run at once.
    endRequestHandler = handler;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

int FinishProcess(int code) {
    std::fflush(nullptr);
    // ExitProcess does not return, so no value follows it.
    ExitProcess(static_cast<UINT>(code));
}
#else
namespace {
void (*endRequestHandler)() = nullptr;

void OnEndSignal(int) {
    endRequestHandler();
}
} // namespace

void CallOnEndRequest(void (*handler)()) {
    endRequestHandler = handler;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Once answered, the signal's default comes back: a second one ends a game that hangs.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::FILE* CreateNewFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (!file) ::close(descriptor);
    return file;
}

std::string MakeTemporaryFolder(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X's in place, so they must end a writable string. An unset or empty
    // TMPDIR gives /tmp.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

std::string ExecutableFolder() {
    std::string name(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", name.data(), name.size());
        if (length < 0) return {};
        // readlink cuts a long name silently and adds no terminator: a full buffer may hold a cut
        // name, so it is doubled and read again.
        if (static_cast<std::size_t>(length) < name.size()) {
            name.resize(static_cast<std::size_t>(length));
            break;
        }
        name.resize(name.size() * 2);
    }
    const auto separator = name.rfind('/');
    return separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
}

int FinishProcess(int code) {
    std::fflush(nullptr);
#ifdef __EMSCRIPTEN__
    // In a web page, main's return after the frame loop has handed the page control reaches no
    // one (the runtime then reports 0): the run ends here, with its code.
    std::exit(code);
#else
    return code;
#endif
}
#endif

std::filesystem::path PathOf(const std::string& name) {
    // The char8_t string tells the path that the bytes are UTF-8, whatever the locale.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string NameOf(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

bool MessageBoxAllowed() {
    const char* value = std::getenv("TOVIK_NO_MESSAGE_BOX");
    // Unset, empty and exactly "0" allow the box; values such as "1" or "00" forbid it.
    return value == nullptr || *value == '\0' || (value[0] == '0' && value[1] == '\0');
}

} // namespace core
