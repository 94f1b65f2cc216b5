// The binary data file stream of the engine's own formats: little-endian 32-bit integers,
// doubles as two 32-bit halves (low half first), strings as a 32-bit length and the bytes.
//
// Writing with the write flag alone is the engine's one atomic save, for every format: the bytes
// go to a temporary file beside the target (under a unique name, created exclusively, so no
// other file is touched), which is renamed over the target only when every write, the flush, the
// sync and the close succeeded. Until then (and for ever, when anything failed) the old file
// stays byte for byte as it was. A save that completes removes the temporary files of earlier
// saves of the same file that were killed before they could (unchanged for a minute, so one
// another process is still writing is left alone). A symbolic link is followed and the file it names
// replaced; a target that exists and is not a regular file is refused with the save error at once. Call
// Close() to finish a save: it reports any later failure. Text formats write through File().
// Reads go through the C library's buffer, so File() can be mixed with them freely.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class DataFile {
  public:
    enum Flag : std::uint32_t { Write = 1, Read = 2, Append = 4, Create = 8 };

    // Opens `path` in the C library mode the flags choose. Throws Exception
    // (path + " couldn't be opened.", "Invalid permissions? Stuff like that?").
    DataFile(const std::string& path, std::uint32_t mode);
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    // Closes the file. A replacing write that was not closed yet is finished when no exception
    // is on its way (a failure then cannot be reported and leaves the old file); while an
    // exception unwinds, the temporary file is thrown away and the old file kept.
    ~DataFile();

    // The C library mode for a set of flags; null when the flags name no mode.
    static const char* ModeFor(std::uint32_t mode);

    void WriteInt(std::int32_t value);
    void WriteShort(std::int32_t value); // the low 16 bits
    void WriteDouble(double value);
    void WriteString(const std::string& text);

    // -1 when the file ends before four bytes were read.
    std::int32_t ReadInt();
    // Two ReadInt halves, low first: NaN at the end of the file.
    double ReadDouble();
    // The length as an unsigned count, then up to that many bytes: stops early at the end of the
    // file. Memory grows with the bytes actually read, never with the declared length.
    std::string ReadString();

    // A single byte, as fgetc and fputc would; ReadByte gives EOF at the end of the file.
    int ReadByte();
    void WriteByte(int byte);
    // The end-of-file indicator of the underlying file: set only once a read tried to go past
    // the last byte.
    bool AtEnd() const;
    // The bytes between the read position and the end of the file, for bounding what a file can
    // hold before anything is allocated for it; 0 when the size cannot be told (not a regular file).
    std::uint64_t BytesLeft();

    // The underlying C file, for callers that read or write single bytes themselves.
    std::FILE* File() { return file; }
    const std::string& Path() const { return path; }

    // Flushes and closes. For writing, throws Exception(path + " couldn't be written.",
    // "Out of disk space? Invalid permissions?") when any write, the flush, the close or the
    // final rename failed. Does nothing when already closed.
    void Close();

  private:
    [[noreturn]] void FailWrite();
    void Abandon();

    std::FILE* file = nullptr;
    std::uint32_t mode = 0;
    std::string path;
    std::string targetPath;    // the file a replacing write replaces: `path`, or where its link points
    std::string temporaryPath; // non-empty while a replacing write is in progress
    bool writeFailed = false;
    int exceptionsAtOpen = 0;
};
