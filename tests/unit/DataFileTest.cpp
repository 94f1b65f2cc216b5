// The data file stream: the bytes of each primitive, the end-of-file behaviour of reads, open
// errors, and saves that never destroy the previous file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cmath>
#include <functional>

#include "TempFolder.h"
#include "core/DataFile.h"
#include "core/Exception.h"

namespace {

// Returns the bytes that reach the disk when `write` runs on a new file. Close has to come before
// ReadBytes, because a Write stream leaves the target path alone until it is closed. The name is
// the same on each call, so one case replaces the file of the case before it.
std::string Written(const TempFolder& folder, const std::function<void(DataFile&)>& write) {
    const std::string path = folder / "out.bin";
    DataFile file(path, DataFile::Write);
    write(file);
    file.Close();
    return ReadBytes(path);
}

// Expects `action` to throw an Exception with exactly this message and reason.
void ExpectException(const std::function<void()>& action, const std::string& message,
                     const std::string& reason) {
    try {
        action();
        // Reached only when `action` returns normally. An exception of another type is not caught
        // below, so it leaves this helper and GoogleTest reports it as a failure of the running
        // test.
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), message);
        EXPECT_EQ(error.Reason(), reason);
    }
}

TEST(DataFile, PrimitivesHaveTheirExactBytes) {
    TempFolder folder;
    // Numbers are expected in little-endian order: 321008080 is 0x132231D0, so its bytes are D0 31
    // 22 13. A string is a four-byte length followed by its bytes with no terminator, so "a\0b" is
    // built with an explicit count of 3 to keep the zero byte in the middle.
    const struct {
        const char* what;
        std::function<void(DataFile&)> write;
        std::string bytes;
    } cases[] = {
        {"int", [](DataFile& f) { f.WriteInt(321008080); }, Hex("D0 31 22 13")},
        {"negative int", [](DataFile& f) { f.WriteInt(-2); }, Hex("FE FF FF FF")},
        {"short", [](DataFile& f) { f.WriteShort(0x1234); }, Hex("34 12")},
        {"short keeps the low 16 bits", [](DataFile& f) { f.WriteShort(-1); }, Hex("FF FF")},
        {"double", [](DataFile& f) { f.WriteDouble(1.0); }, Hex("00 00 00 00 00 00 F0 3F")},
        {"double 0.5", [](DataFile& f) { f.WriteDouble(0.5); }, Hex("00 00 00 00 00 00 E0 3F")},
        {"empty string", [](DataFile& f) { f.WriteString(""); }, Hex("00 00 00 00")},
        {"string with a zero byte", [](DataFile& f) { f.WriteString(std::string("a\0b", 3)); },
         Hex("03 00 00 00 61 00 62")},
        {"byte", [](DataFile& f) { f.WriteByte(0xAB); }, Hex("AB")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(folder, c.write), c.bytes) << c.what;
}

TEST(DataFile, ReadsBackWhatWasWrittenAndMarksTheEndOnlyPastTheLastByte) {
    TempFolder folder;
    const std::string path = folder / "round.bin";
    {
        DataFile file(path, DataFile::Write);
        file.WriteInt(-123456789);
        file.WriteDouble(-2.75);
        file.WriteString("");
        file.WriteString(std::string("x\0y", 3));
        file.Close();
    }
    DataFile file(path, DataFile::Read);
    EXPECT_EQ(file.ReadInt(), -123456789);
    EXPECT_EQ(file.ReadDouble(), -2.75);
    EXPECT_EQ(file.ReadString(), "");
    EXPECT_EQ(file.ReadString(), std::string("x\0y", 3));
    // The file holds 4 + 8 + 4 + 7 = 23 bytes and all of them are consumed here. The end mark is
    // set by a read that finds too little, as with C streams, so a loop must test it after a read
    // and not before.
    EXPECT_FALSE(file.AtEnd()) << "every byte was read, but no read went past the last one";
    // -1 is also a value a file can hold, so only AtEnd tells a stored -1 from a failed read.
    EXPECT_EQ(file.ReadInt(), -1);
    EXPECT_TRUE(file.AtEnd());
    // NaN compares unequal even to itself, so the end value of a double has to be tested with
    // isnan.
    EXPECT_TRUE(std::isnan(file.ReadDouble()));
    EXPECT_EQ(file.ReadString(), "");
    EXPECT_EQ(file.ReadByte(), EOF);
}

TEST(DataFile, ShortFilesReadAsTheirEndValues) {
    TempFolder folder;
    const std::string path = folder / "short.bin";
    WriteBytes(path, Hex("01 02"));
    {
        DataFile file(path, DataFile::Read);
        // Two of the four bytes exist, and the result must be the plain end value, not 0x0201 put
        // together from the part that was read.
        EXPECT_EQ(file.ReadInt(), -1);
        EXPECT_TRUE(file.AtEnd());
    }
    WriteBytes(path, Hex("00 00 00 00 00 00")); // a double cut after six bytes
    {
        DataFile file(path, DataFile::Read);
        // The six bytes are zeros on purpose: a reader that returned its partly filled buffer
        // would give 0.0, which this check tells apart from NaN.
        EXPECT_TRUE(std::isnan(file.ReadDouble()));
    }
}

TEST(DataFile, StringLengthsAreNeverTrusted) {
    TempFolder folder;
    const std::string path = folder / "lying.bin";
    // With the four length bytes these 26 make up the file. 0x1B is 27, one more than is present,
    // so the last case tests the boundary.
    const std::string rest(26, 'z');
    const struct {
        const char* what;
        std::string length;
    } cases[] = {
        {"two billion", Hex("00 94 35 77")}, // 2,000,000,000
        {"negative, read as a huge count", Hex("FF FF FF FF")},
        {"just above the bytes present", Hex("1B 00 00 00")},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.length + rest); // a 30-byte file
        DataFile file(path, DataFile::Read);
        const std::string text = file.ReadString();
        // A length that is too large gives the bytes that do exist, not an empty string or an
        // exception; the caller learns of the shortage from AtEnd.
        EXPECT_EQ(text, rest) << c.what;
        EXPECT_LT(text.capacity(), 1u << 20) << c.what << ": memory follows the bytes, not the length";
        EXPECT_TRUE(file.AtEnd()) << c.what;
    }
}

TEST(DataFile, ChoosesTheCModeFromTheFlags) {
    using F = DataFile::Flag;
    // In these rows Write takes precedence over Append, so Write with Append gives "wb", and Read
    // with both gives "rb+". Create matters only beside Read and Write together, where it turns
    // "rb+", which keeps the contents, into "wb+", which empties the file. Without Read, Write or
    // Append there is no mode, hence null.
    const struct {
        std::uint32_t flags;
        const char* mode;
    } cases[] = {
        {F::Read | F::Write, "rb+"},
        {F::Read | F::Write | F::Create, "wb+"},
        {F::Read | F::Append, "ab+"},
        {F::Read | F::Write | F::Append, "rb+"},
        {F::Read, "rb"},
        {F::Read | F::Create, "rb"},
        {F::Write, "wb"},
        {F::Write | F::Append, "wb"},
        {F::Write | F::Create, "wb"},
        {F::Append, "ab"},
        {0, nullptr},
        {F::Create, nullptr},
    };
    for (const auto& c : cases) {
        const char* mode = DataFile::ModeFor(c.flags);
        // EXPECT_STREQ accepts null pointers: two nulls match, and a null differs from any string,
        // so the rows without a mode need no special case.
        EXPECT_STREQ(mode, c.mode) << "flags " << c.flags;
    }
}

TEST(DataFile, AppendAndUpdateModesWorkInPlace) {
    TempFolder folder;
    const std::string path = folder / "log.bin";
    WriteBytes(path, Hex("01"));
    {
        DataFile file(path, DataFile::Append);
        file.WriteByte(2);
        file.Close();
    }
    {
        // Read with Write opens as "rb+", which starts at the first byte and does not truncate.
        // The file goes from 01 to 01 02 by the append and then to 09 02; a truncating mode would
        // leave 09 alone.
        DataFile file(path, DataFile::Read | DataFile::Write);
        file.WriteByte(9); // overwrites the first byte
        file.Close();
    }
    EXPECT_EQ(ReadBytes(path), Hex("09 02"));
}

TEST(DataFile, OpenFailuresNameTheTargetPath) {
    TempFolder folder;
    const std::string missing = folder / "missing.bin";
    ExpectException([&] { DataFile(missing, DataFile::Read); }, missing + " couldn't be opened.",
                    "Invalid permissions? Stuff like that?");
    // The parent folders do not exist, so nothing can be created there. The message must still
    // carry the path the caller asked for, not the name of any temporary file.
    const std::string nowhere = folder / "no/such/folder/x.state";
    ExpectException([&] { DataFile(nowhere, DataFile::Write); }, nowhere + " couldn't be opened.",
                    "Invalid permissions? Stuff like that?");
    // A folder where the file should be cannot be replaced.
    std::filesystem::create_directory(folder / "taken");
    ExpectException([&] { DataFile(folder / "taken", DataFile::Write); },
                    folder / "taken" + " couldn't be opened.", "Invalid permissions? Stuff like that?");
    // Flags of 0 have no C mode, and that must surface as the same open error as a failure of the
    // file system.
    ExpectException([&] { DataFile(folder / "x", 0); }, folder / "x" + " couldn't be opened.",
                    "Invalid permissions? Stuff like that?");
    EXPECT_EQ(folder.FileCount(), 1u) << "only the folder made above";
}

TEST(DataFile, TheOldFileStaysUntilTheNewOneIsComplete) {
    TempFolder folder;
    const std::string path = folder / "save.bin";
    WriteBytes(path, "old contents");
    {
        DataFile file(path, DataFile::Write);
        file.WriteString("new contents");
        // Read through a second handle while the stream is still open, so it sees what another
        // program would see in the middle of a save.
        EXPECT_EQ(ReadBytes(path), "old contents") << "nothing replaced before the close";
        file.Close();
    }
    // 0x0C is 12, the length of "new contents".
    EXPECT_EQ(ReadBytes(path), Hex("0C 00 00 00") + "new contents");
    EXPECT_EQ(folder.FileCount(), 1u) << "no temporary file left behind";

    // A save abandoned by an exception keeps the previous file.
    WriteBytes(path, "old contents");
    try {
        DataFile file(path, DataFile::Write);
        file.WriteString("half of it");
        // Thrown while `file` is in scope, so its destructor runs during unwinding without a Close
        // before it. That destructor must drop the new data, whereas the one at the end of a
        // normal scope, tested below, must commit it.
        throw Exception("interrupted");
    } catch (const Exception&) {
    }
    EXPECT_EQ(ReadBytes(path), "old contents");
    EXPECT_EQ(folder.FileCount(), 1u);

    // A caller that forgets Close still gets its file when nothing went wrong.
    {
        DataFile file(path, DataFile::Write);
        file.WriteInt(7);
    }
    EXPECT_EQ(ReadBytes(path), Hex("07 00 00 00"));
}

#ifndef _WIN32
TEST(DataFile, SavingThroughASymbolicLinkReplacesTheFileItPointsTo) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "real");
    WriteBytes(folder / "real/file.bin", "old");
    std::filesystem::create_symlink(folder / "real/file.bin", folder / "link.bin");
    DataFile file(folder / "link.bin", DataFile::Write);
    file.WriteByte('n');
    file.Close();
    // Renaming a new file onto the link's own path would turn the link into a regular file and
    // leave real/file.bin with "old"; this check and the next one catch both halves of that.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.bin"));
    EXPECT_EQ(ReadBytes(folder / "real/file.bin"), "n");
}

TEST(DataFile, ReplacingKeepsTheTargetsPermissions) {
    TempFolder folder;
    const std::string path = folder / "shared.bin";
    WriteBytes(path, "x");
    // 0640 differs from the 0644 a new file gets under the common umask of 022, so the mode has to
    // be carried over from the old file for the test to pass there.
    chmod(path.c_str(), 0640);
    DataFile file(path, DataFile::Write);
    file.WriteInt(1);
    file.Close();
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A folder made unwritable for the life of the object: by its permissions when the tests do not
// run as root, by a read-only bind mount of itself when they do.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const std::string& path) : path(path) {
        // Root is not held back by permission bits, so chmod is of use only to other users.
        if (geteuid() != 0) {
            how = chmod(path.c_str(), 0555) == 0 ? "permissions" : "";
            return;
        }
        // The bind mount has to exist first, since the second call only changes the flags of a
        // mount already in place. If this one fails, `how` stays empty and there is nothing to
        // unmount.
        if (mount(path.c_str(), path.c_str(), "none", MS_BIND, nullptr) != 0) return;
        // Set before the remount is tried, so that the destructor also undoes a bind mount that
        // could not be made read-only.
        mounted = true;
        if (mount("none", path.c_str(), "none", MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
            how = "read-only bind mount";
    }
    ~ReadOnlyFolder() {
        // Unmounting comes before chmod, which would fail on a read-only mount. The mode must be
        // writable again before the enclosing TempFolder removes its contents.
        if (mounted) umount2(path.c_str(), MNT_DETACH);
        chmod(path.c_str(), 0755);
    }
    // An empty `how` means the folder could not be made read-only, and the test then skips.
    std::string path, how;
    bool mounted = false;
};

TEST(DataFile, SavingIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string dir = folder / "locked";
    std::filesystem::create_directory(dir);
    const std::string path = dir + "/Options.state";
    WriteBytes(path, "previous");
    // Declared after `folder`, so it is destroyed first and the folder is writable again at
    // cleanup. The old file has to be written before this point.
    ReadOnlyFolder locked(dir);
    if (locked.how.empty()) GTEST_SKIP() << "this machine cannot make a folder read-only";
    RecordProperty("ReadOnlyBy", locked.how);
    std::cout << "[ read-only folder by " << locked.how << " ]\n";
    // A 0555 folder forbids new entries but not writing to an existing file, so the expected
    // failure at opening also shows that a save does not fall back to overwriting the old file in
    // place.
    ExpectException(
        [&] {
            DataFile file(path, DataFile::Write);
            file.WriteString("replacement");
            file.Close();
        },
        path + " couldn't be opened.", "Invalid permissions? Stuff like that?");
    EXPECT_EQ(ReadBytes(path), "previous");
}

TEST(DataFile, SavingIntoAFullFileSystemFailsAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string dir = folder / "small";
    std::filesystem::create_directory(dir);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system is not allowed here";
    // Destroyed before `folder`, also when an assertion returns early, so the small file system is
    // detached before the temporary folder is removed.
    struct Unmount {
        std::string dir;
        ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
    } unmount{dir};

    const std::string path = dir + "/save.state";
    const std::string previous(20000, 'p');
    WriteBytes(path, previous);
    ASSERT_EQ(ReadBytes(path), previous);
    ExpectException(
        [&] {
            DataFile file(path, DataFile::Write);
            // Each string takes 4 + 1000 bytes, so the loop asks for 100,400 bytes where 64 KB in
            // all are available and the previous file already uses 20,000 of them.
            for (int i = 0; i < 100; ++i)
                file.WriteString(std::string(1000, 'n')); // ~100 KB
            file.Close();
        },
        path + " couldn't be written.", "Out of disk space? Invalid permissions?");
    EXPECT_EQ(ReadBytes(path), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              1)
        << "the partial temporary file is removed";

    // Space for a small save remains: nothing was lost to the failed one.
    DataFile file(path, DataFile::Write);
    // Needs only 8 bytes, and shows that the failed save left the path in a state where another
    // save can replace it.
    file.WriteString("fits");
    file.Close();
    EXPECT_EQ(ReadBytes(path), Hex("04 00 00 00") + "fits");
}
#endif

} // namespace
