// The script side of state trees where C++ has to look: load failures seen by scripts, the
// options tree shared with the engine, and the life of table nodes that scripts hold views of.
#include "ScriptFixture.h"
#include "TempFolder.h"
#include "script/Binding.h"
#include "state/Serializer.h"
#include "state/State.h"

namespace {

using StateScript = ScriptFixture;

TEST_F(StateScript, LoadFailuresAreScriptErrorsInTheDescriptionForm) {
    const std::string path = folder + "Data/bad.state";
    // The length is given explicitly because the literal holds zero bytes: 4 for the prefix and 5
    // for the tag. Without it the string would stop after the first byte.
    const std::string header = std::string("\x05\0\0\0Table", 9);
    const struct {
        std::string bytes, error;
    } cases[] = {
        {std::string("\x05\0\0\0table", 9), "Invalid file.\nNo header `Table'"},
        {header + std::string("\x07\0\0\0Integer", 11), "Invalid ID: Integer\nInvalid file?"},
        {header + std::string("\x06\0\0\0Number\0\0", 12), "Invalid table.\nInvalid file?"},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        // `pcall` returns false and then the error, and `select(2, ...)` drops the false. The
        // message and reason are joined by a line break.
        EXPECT_EQ(Eval("select(2, pcall(State.Create, '" + path + "'))"), c.error);
    }
    EXPECT_EQ(Eval("'still running'"), "still running");
}

TEST_F(StateScript, AStringLoadedWithAZeroByteReadsUpToIt) {
    const std::string path = folder + "Data/zero.state";
    // The value declares five bytes, `ab`, a zero and `cd`. The key `k` is still found behind it,
    // so the file reader takes all five and the cut at the zero happens on the way to the script.
    WriteBytes(path, std::string("\x05\0\0\0Table\x06\0\0\0String\x05\0\0\0ab\0cd\x01\0\0\0k"
                                 "\x08\0\0\0EndTable",
                                 45));
    EXPECT_EQ(Eval("#State.Create('" + path + "').k"), "2");
    EXPECT_EQ(Eval("State.ToTable(State.Create('" + path + "')).k"), "ab");
}

TEST_F(StateScript, OptionsAreTheEnginesTree) {
    // Checks both directions: a node set from C++ is visible to the script, and a Lua table
    // assigned by the script becomes an STable that C++ can read.
    game->Options()->SetChild("FromEngine", game->Options()->MakeNode("String"));
    Ok("Game.Options.FromScript = {Width = 640}");
    EXPECT_EQ(Eval("Game.Options.FromEngine"), "");
    const auto& table = dynamic_cast<const STable&>(*game->Options()->GetChild("FromScript"));
    EXPECT_EQ(dynamic_cast<const NumberState&>(*table.GetChild("Width")).value, 640);
    EXPECT_EQ(Eval("Game.Options.__name"), "State");
}

// Table nodes that count how many of them are alive.
int liveTables = 0;
struct CountedTable : STable {
    CountedTable() { ++liveTables; }
    ~CountedTable() override { --liveTables; }
};
struct CountedTableSerializer : ISerializer {
    std::unique_ptr<IStateObject> Create() const override { return std::make_unique<CountedTable>(); }
};

TEST_F(StateScript, ReplacedTablesServeOldViewsAndGoWithTheirTree) {
    // Built without the engine's serializers so that `Table` can be registered with the counting
    // type. The root is a plain State and is not counted, hence 50 below and not 51.
    auto state = std::make_unique<State>();
    state->AdoptSerializer(std::make_unique<NumberSerializer>(), "Number");
    state->AdoptSerializer(std::make_unique<CountedTableSerializer>(), "Table");
    script::PushObject(L, state.release(), false, "State");
    lua_setglobal(L, "counted");

    // Each assignment replaces the table of the round before. The 49 replaced ones stay alive
    // because `views` holds a view of each.
    Ok("views = {} for i = 1, 50 do counted.t = {n = i} views[i] = counted.t end");
    EXPECT_EQ(liveTables, 50);
    // 1 + 50 + 50: the first view still reads its replaced table, and the last one is the table
    // now in the tree.
    EXPECT_EQ(Eval("views[1].n + views[50].n + counted.t.n"), "101");
    Ok("views[1].extra = 1");
    EXPECT_EQ(Eval("views[1].extra"), "1");

    Ok("counted = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(liveTables, 0) << "the whole tree, replaced tables included, went with its State";
    // `views` still exists, but its tables are gone; each use must end in a script error and not
    // touch freed memory.
    for (const char* use : {"return views[1].n", "views[2].n = 3", "return State.ToTable(views[3])"})
        EXPECT_EQ(Error(use), "test:1: at position 1 in stack: expected valid STable, got null") << use;
}

TEST_F(StateScript, DeepTreesFromScriptsSaveLoadAndCollect) {
    const std::string path = folder + "Data/deep.state";
    Ok("local s = State.Create() local t = s for i = 1, 50000 do t.x = {} t = t.x end t.leaf = 'bottom' "
       "s:SaveToFile('" +
       path + "')");
    // The State is kept in `s`: a view alone does not keep its tree alive.
    EXPECT_EQ(Eval("(function() local s = State.Create('" + path +
                   "') local t = s for i = 1, 50000 do t = t.x end return t.leaf end)()"),
              "bottom");
    // Neither tree can be reached by now, so this frees tables nested 50,000 deep, which would
    // strain the stack if done recursively.
    Ok("collectgarbage() collectgarbage()");
}

} // namespace
