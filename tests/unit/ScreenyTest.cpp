// The screen stack: input to the top screen, updates with the covered and top flags, removals at
// the end of the update, drawing down to the first screen that is not a popup, and teardown.
#include "screens/Screeny.h"
#include "ScriptFixture.h"
#include "core/Exception.h"
#include "graphics/Bitmap.h"

namespace {

class ScreenyTest : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        Ok("Tovik = {} Utilities = {} notes = {} "
           "function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end "
           "return t end "
           "function Note(text) notes[#notes + 1] = text end");
        screeny = game->GetScreeny();
        ASSERT_NE(screeny, nullptr);
        target = std::make_unique<Bitmap>(16, 8, 0);
    }

    // Writes and registers screen `name`: every callback notes its call; `update` runs at the end
    // of its Update.
    void Screen(const std::string& name, bool popup, const std::string& update = "") {
        const std::string path = folder + name + ".lua";
        WriteBytes(path, name + " = { IsPopup = " + (popup ? "true" : "false") + " }\n" + "function " + name +
                             ":Initialize() Note('" + name + " init') end\n" + "function " + name +
                             ":HandleInput(input) Note('" + name +
                             " input ' .. tostring(input.JoystickTotal)) end\n" + "function " + name +
                             ":Update(covered, top) Note('" + name +
                             " update ' .. tostring(covered) .. ' ' .. tostring(top)) " + update + " end\n" +
                             "function " + name + ":Draw(target) Note('" + name +
                             " draw ' .. target.Width) end\n" + "function " + name + ":Destroy() Note('" +
                             name + " destroy') Game.Loggy:Write('" + name + " destroy\\n') end\n");
        Ok("Game.Screeny:Register('" + name + "', '" + path + "')");
    }
    // The notes since the last call, joined by commas.
    std::string Notes() {
        const std::string text = Eval("table.concat(notes, ', ')");
        Ok("notes = {}");
        return text;
    }
    // One frame of the manager: update, then draw; returns the notes.
    std::string Frame() {
        screeny->Update(true);
        screeny->Draw(*target);
        return Notes();
    }
    void Add(const std::string& name) { Ok("Game.Screeny:Add('" + name + "')"); }

    Screeny* screeny = nullptr;
    std::unique_ptr<Bitmap> target;
};

TEST_F(ScreenyTest, PopupsLetTheScreensBelowBeUpdatedUncoveredAndDrawn) {
    struct Case {
        bool aPopup, bPopup;
        const char* frame;
    } cases[] = {
        {false, true, "B input 0, B update false true, A update false false, B draw 16, A draw 16"},
        {false, false, "B input 0, B update false true, A update true false, B draw 16"},
        {true, true, "B input 0, B update false true, A update false false, B draw 16, A draw 16"},
        {true, false, "B input 0, B update false true, A update true false, B draw 16"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Screen("A", c.aPopup);
        Screen("B", c.bPopup);
        Add("A");
        Add("B");
        EXPECT_EQ(Notes(), "A init, B init");
        EXPECT_EQ(Frame(), c.frame);
    }
}

TEST_F(ScreenyTest, RemovalHappensOnceAtTheEndOfTheUpdate) {
    Screen("A", false);
    Screen("B", true,
           "Note('total ' .. Game.Screeny.Total) self.Remove() self:Remove() "
           "Note('total ' .. Game.Screeny.Total) _G.removeB = self.Remove");
    Add("A");
    Add("B");
    Notes();
    EXPECT_EQ(Frame(),
              "B input 0, B update false true, total 2, total 2, A update false false, B destroy, A draw 16");
    EXPECT_EQ(screeny->Total(), 1);
    EXPECT_EQ(Frame(), "A input 0, A update false true, A draw 16");
    // B's Screen value outlives B: it refuses to work.
    EXPECT_EQ(Error("removeB()"), "test:1: at position 1 in stack: expected valid Screen, got null");
    EXPECT_EQ(Eval("Tovik[1] ~= nil and Tovik[2] == nil"), "true"); // B's environment is released
}

TEST_F(ScreenyTest, AScreenAddedDuringUpdateIsInitialisedAndDrawnAtOnceAndUpdatedNextFrame) {
    Screen("A", false, "if not added then added = true Game.Screeny:Add('B') end");
    Screen("B", false);
    Add("A");
    Notes();
    EXPECT_EQ(Frame(), "A input 0, A update false true, B init, B draw 16");
    EXPECT_EQ(Frame(), "B input 0, B update false true, A update true false, B draw 16");
}

TEST_F(ScreenyTest, ScreensWithoutCallbacksWork) {
    const std::string path = folder + "Empty.lua";
    WriteBytes(path, "Empty = {} _G.empty = Empty\n");
    Ok("Game.Screeny:Register('Empty', '" + path + "') Game.Screeny:Add('Empty')");
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Eval("type(empty.Reference) .. ' ' .. type(empty.Remove)"), "number userdata");
    Ok("empty.Remove()");
    EXPECT_EQ(screeny->Total(), 1);
    Frame();
    EXPECT_EQ(screeny->Total(), 0);
    EXPECT_EQ(Frame(), "");
}

TEST_F(ScreenyTest, ScriptErrors) {
    Screen("A", false);
    EXPECT_EQ(Error("Game.Screeny:Add('Nope')"), "test:1: Nope is not a registered screen");
    Ok("Game.Screeny:Register('A', 'elsewhere') Game.Screeny:Unregister('A') Game.Screeny:Unregister('A')");
    EXPECT_EQ(Error("Game.Screeny:Add('A')"), "test:1: A is not a registered screen");
    EXPECT_EQ(Error("return Game.Screeny.Foo"), "test:1: expected valid key");
    EXPECT_EQ(Error("Game.Screeny:Register('A')"),
              "test:1: bad argument #2 to 'Register' (string expected, got no value)");
    // A file that does not load makes no screen.
    WriteBytes(folder + "Broken.lua", "Broken = {\n");
    Ok("Game.Screeny:Register('Broken', '" + folder + "Broken.lua')");
    EXPECT_NE(Error("Game.Screeny:Add('Broken')").find("Broken.lua:2:"), std::string::npos);
    EXPECT_EQ(Eval("Game.Screeny.Total"), "0");
}

// The error a frame throws, as "message | reason"; `terminal` gets what only the terminal shows.
std::string FrameError(Screeny& screeny, Bitmap& target, std::string* terminal = nullptr) {
    try {
        screeny.Update(true);
        screeny.Draw(target);
    } catch (const Exception& error) {
        if (terminal) *terminal = error.Traceback();
        return error.Message() + " | " + error.Reason();
    }
    return "no error";
}

TEST_F(ScreenyTest, FailuresInsideAFrameAreEngineErrors) {
    WriteBytes(folder + "Bad.lua", "Bad = {}\nfunction Bad:Draw() error('drawn badly') end\n");
    Ok("Game.Screeny:Register('Bad', '" + folder + "Bad.lua') Game.Screeny:Add('Bad')");
    EXPECT_EQ(FrameError(*screeny, *target), folder + "Bad.lua:2: drawn badly | Syntax error?");

    // The missing tables keep their texts; the terminal also gets the file.
    std::string terminal;
    Ok("Tovik[1].Bad = nil");
    EXPECT_EQ(FrameError(*screeny, *target, &terminal), "Bad is nil. | Logic error?");
    EXPECT_EQ(terminal,
              "Bad.lua defines no table Bad: attempt to index a nil value"); // named from the game folder
    Ok("Tovik[1] = nil");
    EXPECT_EQ(FrameError(*screeny, *target, &terminal), "Reference points to nothing. | Logic error?");
    EXPECT_EQ(terminal, "calling Bad.HandleInput of Bad.lua");
    Ok("Tovik = nil");
    EXPECT_EQ(FrameError(*screeny, *target), "Tovik is nil. | Logic error?");
    Ok("Tovik = 5");
    EXPECT_NE(FrameError(*screeny, *target).find("attempt to index"), std::string::npos);
    // Reads that run script code fail as script errors, never outside a protected call.
    Ok("Tovik = { setmetatable({}, { __index = function() error('no such table') end }) }");
    EXPECT_NE(FrameError(*screeny, *target).find("no such table | Syntax error?"), std::string::npos);
}

TEST_F(ScreenyTest, MistakesInTheScriptTableNameTheFileAndTheField) {
    // A callback of the wrong kind names the file and the field, in a frame or in Add. Each
    // screen stays on the stack, where the next case's screen keeps it from being reached.
    struct Case {
        const char* name;
        const char* script;
        const char* error; // after the file's path
    } cases[] = {
        {"Starter", "Starter = { Initialize = 'go' }",
         ": Starter.Initialize: attempt to call a string value"},
        {"Reader", "Reader = { HandleInput = {} }", ": Reader.HandleInput: attempt to call a table value"},
        {"Painter", "Painter = { Draw = true }", ": Painter.Draw: attempt to call a boolean value"},
        {"Stepper", "Stepper = { Update = 5 }",
         ": Stepper.Update: attempt to call a number value | Logic error?"},
    };
    for (const auto& c : cases) {
        const std::string path = folder + c.name + ".lua"; // named from the game folder
        WriteBytes(path, c.script);
        Ok("Game.Screeny:Register('" + std::string(c.name) + "', '" + path + "')");
        const std::string added =
            Eval("(select(2, pcall(Game.Screeny.Add, Game.Screeny, '" + std::string(c.name) + "')))");
        const std::string error = added != "nil" ? added : FrameError(*screeny, *target);
        EXPECT_NE(error.find(c.name + std::string(".lua") + c.error), std::string::npos)
            << c.name << ": " << error;
    }
    // A callback spelt in another case is never called: the terminal says so.
    WriteBytes(folder + "Speller.lua", "Speller = {} function Speller:handleInput() end");
    Ok("Game.Screeny:Register('Speller', '" + folder + "Speller.lua')");
    testing::internal::CaptureStdout();
    Ok("Game.Screeny:Add('Speller')");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Speller.lua: Speller.handleInput is never called; did you mean Speller.HandleInput?\n");
}

TEST_F(ScreenyTest, TeardownDestroysTopDownAndLogsAFailedDestroy) {
    Screen("A", false);
    WriteBytes(folder + "Sour.lua", "Sour = {}\nfunction Sour:Destroy() error('sour end') end\n");
    Ok("Game.Screeny:Register('Sour', '" + folder + "Sour.lua')");
    Screen("C", false);
    Add("A");
    Add("Sour");
    Add("C");
    game.reset();
    EXPECT_NE(LogText("Script").find("C destroy\nA destroy\n"), std::string::npos) << LogText("Script");
    EXPECT_NE(LogText("Tovik").find("Couldn't destroy screen.\n" + folder +
                                    "Sour.lua:2: sour end (Syntax error?)\n"),
              std::string::npos)
        << LogText("Tovik");
}

} // namespace
