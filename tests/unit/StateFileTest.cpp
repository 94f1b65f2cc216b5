// State trees and their file format, byte for byte, and what loading does with damaged files.
#include <gtest/gtest.h>

#include <cmath>

#include "TempFolder.h"
#include "core/Exception.h"
#include "state/Serializer.h"
#include "state/State.h"

namespace {

// The on-disk string: a little-endian 32-bit length, then the bytes.
std::string Str(const std::string& text) {
    // The unsigned cast keeps the shifts free of sign: a five-byte text such as `Table` gives 05
    // 00 00 00.
    const auto n = static_cast<std::uint32_t>(text.size());
    // The braces build the prefix from four separate chars, so its zero bytes stay in the string.
    // A plain C string literal would end at the first of them.
    return std::string{char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)} + text;
}

// Makes the node through the table's own serializers, looked up by the type name that a
// default-built Node carries. The table must have a serializer of that name, as MakeNode gives
// null for an unknown one. A child already stored under the key is replaced.
template <class Node> Node& Add(STable& table, const std::string& key) {
    auto node = table.MakeNode(Node().typeName);
    // Taken before the move below empties `node`; the tree owns the node from then on, and the
    // returned reference points into it.
    auto* raw = dynamic_cast<Node*>(node.get());
    table.SetChild(key, std::move(node));
    return *raw;
}

void AddNumber(STable& t, const std::string& key, double v) {
    Add<NumberState>(t, key).value = v;
}
void AddString(STable& t, const std::string& key, const std::string& v) {
    Add<StringState>(t, key).value = v;
}
void AddBoolean(STable& t, const std::string& key, bool v) {
    Add<BooleanState>(t, key).value = v;
}

// GetChild throws for a missing key, so a null here means a child of another type. The throw ends
// the test with the key's name instead of going through a null pointer.
template <class Node> const Node& Child(const STable& table, const std::string& key) {
    auto* node = dynamic_cast<const Node*>(table.GetChild(key));
    if (!node) throw std::runtime_error(key + " has another kind");
    return *node;
}

// Gives each test its own folder and a single file in it. `folder` has to stay declared before
// `path`, whose initializer uses it.
struct StateFile : ::testing::Test {
    TempFolder folder;
    std::string path = folder / "test.state";

    // Writes to the same file that Loaded and LoadError use, so a call overwrites what they put
    // there. The bytes are returned as a copy and outlast the next write.
    std::string Saved(const State& state) {
        state.SaveToFile(path);
        return ReadBytes(path);
    }
    std::unique_ptr<State> Loaded(const std::string& bytes) {
        WriteBytes(path, bytes);
        auto state = State::CreateWithEngineSerializers();
        state->LoadFromFile(path);
        return state;
    }
    // Loads `bytes` into a new tree that must fail; returns the message and keeps the tree.
    std::string LoadError(const std::string& bytes, std::unique_ptr<State>* partial = nullptr) {
        WriteBytes(path, bytes);
        // Declared outside the try so that the half-read tree survives the throw and the handler
        // can hand it over.
        auto state = State::CreateWithEngineSerializers();
        try {
            state->LoadFromFile(path);
        } catch (const Exception& error) {
            if (partial) *partial = std::move(state);
            return error.Message() + " | " + error.Reason();
        }
        // Matches no expected error, so a load that wrongly succeeds shows up as a failed
        // comparison. `partial` is left as it was in that case.
        return "loaded";
    }
};

// The sum is 4 + 5 for the opening tag and 4 + 8 for the end tag; the root has neither key nor
// entry count.
TEST_F(StateFile, AnEmptyTreeIs21Bytes) {
    auto state = State::CreateWithEngineSerializers();
    const std::string bytes = Saved(*state);
    EXPECT_EQ(bytes.size(), 21u);
    EXPECT_EQ(bytes, Hex("05000000") + "Table" + Hex("08000000") + "EndTable");
}

// An entry is its type tag, its value and then its key. `Name` comes out before `Volume` although
// it was added second, because keys are sorted. A number has no length prefix: 0.5 is the eight
// bytes of the double 3FE0000000000000, lowest byte first.
TEST_F(StateFile, TheWorkedExampleByteForByte) {
    auto state = State::CreateWithEngineSerializers();
    AddNumber(*state, "Volume", 0.5);
    AddString(*state, "Name", "Ann");
    EXPECT_EQ(Saved(*state), Hex("05 00 00 00") + "Table" + Hex("06 00 00 00") + "String" +
                                 Hex("03 00 00 00") + "Ann" + Hex("04 00 00 00") + "Name" +
                                 Hex("06 00 00 00") + "Number" + Hex("00 00 00 00 00 00 E0 3F") +
                                 Hex("06 00 00 00") + "Volume" + Hex("08 00 00 00") + "EndTable");
}

// A nested table's value is its own run of entries up to `EndTable`, and its key follows that.
// `Window` therefore appears only after everything inside it, and a reader learns a table's key
// last.
TEST_F(StateFile, NestedAndEmptyTablesEmptyStringsAndKeysInByteOrder) {
    auto state = State::CreateWithEngineSerializers();
    AddBoolean(*state, "b", false);
    STable& window = Add<STable>(*state, "Window");
    AddBoolean(window, "Full", true);
    STable& inner = Add<STable>(window, "Inner");
    AddString(inner, "z", "");
    Add<STable>(*state, "Empty");
    AddString(*state, "B", "x");
    AddNumber(*state, "a", -1);

    // Upper case sorts before lower case: B, Empty, Window, a, b.
    const std::string expected = Str("Table") + Str("String") + Str("x") + Str("B") + //
                                 Str("Table") + Str("EndTable") + Str("Empty") +      //
                                 Str("Table") +                                       //
                                 /**/ Str("Boolean") + Hex("01") + Str("Full") +      //
                                 /**/ Str("Table") + Str("String") + Str("") + Str("z") + Str("EndTable") +
                                 Str("Inner") +
                                 /**/ Str("EndTable") + Str("Window") + //
                                 Str("Number") + Hex("00 00 00 00 00 00 F0 BF") + Str("a") + Str("Boolean") +
                                 Hex("00") + Str("b") + Str("EndTable");
    EXPECT_EQ(Saved(*state), expected);

    auto loaded = Loaded(expected);
    EXPECT_EQ(Child<StringState>(*loaded, "B").value, "x");
    EXPECT_TRUE(Child<STable>(*loaded, "Empty").GetChildren().empty());
    const auto& loadedWindow = Child<STable>(*loaded, "Window");
    EXPECT_TRUE(Child<BooleanState>(loadedWindow, "Full").value);
    EXPECT_EQ(Child<StringState>(Child<STable>(loadedWindow, "Inner"), "z").value, "");
    EXPECT_EQ(Child<NumberState>(*loaded, "a").value, -1);
    EXPECT_FALSE(Child<BooleanState>(*loaded, "b").value);
    EXPECT_EQ(Saved(*loaded), expected) << "a loaded tree saves as the file it came from";
}

// Both entries of the first file use the key `k`, a number 2 and then a string. The string
// replaces the number, so a duplicate may even change the type.
TEST_F(StateFile, LoadingAddsToTheTreeAndLaterDuplicatesWin) {
    auto state = Loaded(Str("Table") + Str("Number") + Hex("0000000000000040") + Str("k") + //
                        Str("String") + Str("second") + Str("k") + Str("EndTable"));
    EXPECT_EQ(Child<StringState>(*state, "k").value, "second");
    AddNumber(*state, "kept", 1);
    WriteBytes(path, Str("Table") + Str("Boolean") + Hex("07") + Str("new") + Str("EndTable"));
    state->LoadFromFile(path);
    // `k`, `kept` and `new`: the second file names just the last, so loading must not clear the
    // tree first.
    EXPECT_EQ(state->GetChildren().size(), 3u);
    EXPECT_TRUE(Child<BooleanState>(*state, "new").value) << "any nonzero byte is true";
}

// If the reader went on after the root's `EndTable`, the letters `garb` would be taken as a string
// length and the load would throw.
TEST_F(StateFile, BytesAfterTheRootsEndAreNeverRead) {
    auto state = Loaded(Str("Table") + Str("EndTable") + "garbage that is no entry");
    EXPECT_TRUE(state->GetChildren().empty());
}

TEST_F(StateFile, MalformedFilesGiveTheirErrors) {
    const std::string header = Str("Table");
    // The error tells where the data ran out. A cut in a tag reports whatever was read of it as an
    // invalid ID, which is empty when the file ends right after an entry. A cut in a value or a
    // key gives `Invalid table.` instead. Header and tags are compared with their case.
    const struct {
        const char* what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"empty file", "", "Invalid file. | No header `Table'"},
        {"lower-case header", Str("table") + Str("EndTable"), "Invalid file. | No header `Table'"},
        {"other header", Str("State") + Str("EndTable"), "Invalid file. | No header `Table'"},
        {"unknown tag", header + Str("Integer") + Hex("01000000") + Str("k") + Str("EndTable"),
         "Invalid ID: Integer | Invalid file?"},
        {"tag of another case", header + Str("number") + Hex("0000000000000000") + Str("k") + Str("EndTable"),
         "Invalid ID: number | Invalid file?"},
        {"header only: the end tag reads as empty", header, "Invalid ID:  | Invalid file?"},
        {"header and part of a tag", header + Hex("06000000") + "Num", "Invalid ID: Num | Invalid file?"},
        {"ends inside a value", header + Str("Number") + Hex("00000000"), "Invalid table. | Invalid file?"},
        {"ends inside a key", header + Str("Boolean") + Hex("00") + Hex("05000000") + "ke",
         "Invalid table. | Invalid file?"},
        {"ends after an entry", header + Str("Boolean") + Hex("01") + Str("k"),
         "Invalid ID:  | Invalid file?"},
        {"nested table never ended", header + Str("Table") + Str("Boolean") + Hex("01") + Str("k"),
         "Invalid ID:  | Invalid file?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadError(c.bytes), c.error) << c.what;
}

TEST_F(StateFile, EveryTruncationFailsCleanlyAndKeepsWhatWasRead) {
    auto state = State::CreateWithEngineSerializers();
    AddNumber(*state, "A", 1.5);
    STable& t = Add<STable>(*state, "B");
    AddString(t, "s", "text");
    Add<STable>(t, "u");
    AddBoolean(*state, "C", true);
    const std::string full = Saved(*state);

    // Tries each proper prefix, from the empty file to the one lacking just the final byte. Sizes
    // below 9 cut the `Table` header itself.
    for (std::size_t size = 0; size < full.size(); ++size) {
        std::unique_ptr<State> partial;
        const std::string error = LoadError(full.substr(0, size), &partial);
        // `rfind` with position 0 can match at the start alone, so this is a prefix test; the text
        // after it varies with the part of the tag that was read.
        const bool known = error == "Invalid file. | No header `Table'" ||
                           error == "Invalid table. | Invalid file?" || error.rfind("Invalid ID: ", 0) == 0;
        EXPECT_TRUE(known) << "cut at " << size << ": " << error;
    }

    // Cut inside the last key: the entry is stored under what was read of its key, and the
    // root then misses its end.
    const std::size_t cut = full.size() - Str("EndTable").size() - 1;
    std::unique_ptr<State> partial;
    EXPECT_EQ(LoadError(full.substr(0, full.size() - Str("EndTable").size()), &partial),
              "Invalid ID:  | Invalid file?");
    EXPECT_EQ(partial->GetChildren().size(), 3u);
    EXPECT_EQ(LoadError(full.substr(0, cut), &partial), "Invalid table. | Invalid file?");
    ASSERT_EQ(partial->GetChildren().size(), 3u);
    EXPECT_TRUE(Child<BooleanState>(*partial, "").value) << "the key was cut to nothing";
    // A number cut short reads as NaN: the file ends inside the first entry's value.
    const std::size_t inNumber = Str("Table").size() + Str("Number").size() + 3;
    EXPECT_EQ(LoadError(full.substr(0, inNumber), &partial), "Invalid table. | Invalid file?");
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(Child<NumberState>(*partial, "").value));
}

TEST_F(StateFile, HugeDeclaredLengthsReadOnlyTheBytesPresent) {
    // A string length of two billion in a 30-byte file: the tag reads as the 21 bytes left.
    const std::string bytes = Str("Table") + Hex("00 94 35 77") + std::string(17, 'x');
    ASSERT_EQ(bytes.size(), 30u);
    EXPECT_EQ(LoadError(bytes), "Invalid ID: " + std::string(17, 'x') + " | Invalid file?");
    EXPECT_EQ(LoadError(Hex("00 94 35 77") + std::string(26, 'T')), "Invalid file. | No header `Table'");
}

// Builds the file as text, since the nesting needs only repeated tags: openings first, then the
// leaf, then an end tag and key for each inner table, and the root's end without a key. The
// number's bytes are 3.0.
TEST_F(StateFile, TreesOfAnyDepthLoadSaveAndFreeWithoutRecursion) {
    const int depth = 100000;
    std::string bytes = Str("Table");
    for (int i = 0; i < depth; ++i)
        bytes += Str("Table");
    bytes += Str("Number") + Hex("0000000000000840") + Str("leaf");
    for (int i = 0; i < depth; ++i)
        bytes += Str("EndTable") + Str("k");
    bytes += Str("EndTable");
    {
        // The block makes the deep tree go out of scope here, so freeing it is part of the test.
        auto state = Loaded(bytes);
        const STable* table = state.get();
        for (int i = 0; i < depth; ++i)
            table = &Child<STable>(*table, "k");
        EXPECT_EQ(Child<NumberState>(*table, "leaf").value, 3);
        EXPECT_EQ(Saved(*state), bytes);
        // Registering a serializer reaches the deepest table too.
        TableSerializer extra;
        // Passes a pointer to a local object, so the tree must not delete it; AdoptSerializer is
        // the call that takes ownership.
        state->AddSerializer(&extra, "Deep");
        EXPECT_TRUE(table->HasSerializer("Deep"));
    }
    // Only openings, never closed: fails without exhausting the stack.
    std::string open = Str("Table");
    for (int i = 0; i < depth; ++i)
        open += Str("Table");
    // The partly built tree is as deep as the complete one and is freed inside LoadError, which
    // covers cleanup after a failure too.
    EXPECT_EQ(LoadError(open), "Invalid ID:  | Invalid file?");
}

TEST(StateTree, GetChildOfAMissingKey) {
    auto state = State::CreateWithEngineSerializers();
    try {
        state->GetChild("Foo");
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Invalid index, `Foo'.");
        EXPECT_EQ(error.Reason(), "Logic error?");
    }
}

TEST(StateTree, AddSerializerReachesEveryTableAndOnlyTheSubtree) {
    auto state = State::CreateWithEngineSerializers();
    STable& a = Add<STable>(*state, "a");
    STable& deep = Add<STable>(Add<STable>(a, "b"), "c");
    STable& sibling = Add<STable>(*state, "sibling");
    NumberSerializer extra;
    // Added in the middle of the tree: `a`, `b` and `c` get the name, while the root above and the
    // sibling beside them do not.
    a.AddSerializer(&extra, "Extra");
    EXPECT_TRUE(deep.HasSerializer("Extra"));
    EXPECT_TRUE(a.HasSerializer("Extra"));
    EXPECT_FALSE(state->HasSerializer("Extra"));
    EXPECT_FALSE(sibling.HasSerializer("Extra")) << "tables sharing a map are not changed through another";
    // The four engine types, Number, String, Boolean and Table, plus `Extra`.
    EXPECT_EQ(deep.GetSerializers().size(), 5u);
    // A node made by the new name is the serializer's kind.
    EXPECT_EQ(deep.MakeNode("Extra")->typeName, "Number");
    EXPECT_EQ(state->MakeNode("Extra"), nullptr);
}

TEST(StateTree, AReplacedTableOutlivesItsReplacementWhileHeld) {
    auto state = State::CreateWithEngineSerializers();
    STable& old = Add<STable>(*state, "t");
    STable& inner = Add<STable>(old, "inner");
    AddNumber(old, "x", 1);
    // The count is on `inner`, not on `old`, yet it must keep the whole replaced table alive,
    // because the lines below still use `old` itself.
    ++inner.holders;           // a view of a table inside keeps the replaced one
    AddNumber(*state, "t", 2); // replaces the table
    AddNumber(old, "y", 3);    // still a valid node, no longer in the tree
    EXPECT_EQ(old.GetChildren().size(), 3u);
    EXPECT_EQ(Child<NumberState>(*state, "t").value, 2);
    // Let go of, it is freed by a later change to the table (sanitizers catch a leak or a
    // double free).
    --inner.holders;
    // Each round replaces an unheld `u`, which may be freed, and a held `t`, which may not. The
    // first `t` made here replaces the number.
    for (int i = 0; i < 20; ++i) {
        Add<STable>(*state, "u");
        ++Add<STable>(*state, "t").holders; // kept ones stay
    }
}

} // namespace
