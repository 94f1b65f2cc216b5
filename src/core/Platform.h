// The few places where Windows and POSIX systems differ for the engine: file names (UTF-8 in the
// engine, UTF-16 for Windows' own calls), creating a file only if none has its name, the
// executable's folder, whether a dialog box may wait for the user, being asked to end, and ending
// the process.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

namespace core {

// A UTF-8 file name as a path for std::filesystem, and a path's UTF-8 name: on Windows a path
// made straight from a narrow string would read it in the system's code page.
std::filesystem::path PathOf(const std::string& name);
std::string NameOf(const std::filesystem::path& path);

// fopen for a UTF-8 file name.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Creates `path` for binary writing only if no file or folder has that name, in one step that no
// other process can come between. Returns null otherwise, with errno EEXIST when the name is taken.
std::FILE* CreateNewFile(const std::string& path);

// Makes a new, empty folder under the system's temporary folder, named `prefix` and characters
// no other folder there has, and returns its UTF-8 name (no trailing separator); empty on failure,
// with errno set.
std::string MakeTemporaryFolder(const std::string& prefix);

// The folder holding the running executable, in UTF-8, with a trailing separator; empty when the
// system cannot tell.
std::string ExecutableFolder();

// Whether a failure may be shown in a dialog box that waits for the user. Not when the
// environment sets TOVIK_NO_MESSAGE_BOX (tests and scripted runs): the text then goes to the
// standard output.
bool MessageBoxAllowed();

// Calls `handler` when the system asks the program to end: SIGTERM (a desktop logging out, a
// test harness) or SIGINT (Ctrl+C) on POSIX systems, Ctrl+C or Ctrl+Break in a Windows console.
// The handler runs in a signal handler or another thread: it may only set a lock-free atomic
// flag. A second request of the same kind ends the process at once, as the system would have
// (a game stuck in a dialog still goes). Install it after the graphics library, which sets handlers of its
// own.
void CallOnEndRequest(void (*handler)());

// Ends the run with `code`, once the standard streams are flushed. On Windows the process ends
// here: the graphics library's window thread can otherwise keep it alive after main returns.
// In a web page it ends the run with `code` too. Elsewhere it returns `code` for main to return.
int FinishProcess(int code);

} // namespace core
