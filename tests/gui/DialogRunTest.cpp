// Dialogs run by the library's dialog manager: shortcuts, click functions, errors, the alert box,
// stepping into a memory buffer, and the library settings lent and restored around every run.
// The library needs its timer, keyboard and a window here: run under Xvfb.
#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <atomic>
#include <deque>
#include <memory>

#include "GraphicsFixture.h"
#include "core/Exception.h"
#include "graphics/Font.h"
#include "gui/ModalLoop.h"

namespace {

// A part of a bitmap to search in, freed with the statement that uses it.
std::unique_ptr<BITMAP, void (*)(BITMAP*)> RegionOf(BITMAP* parent, int x, int y, int width, int height) {
    return {create_sub_bitmap(parent, x, y, width, height), destroy_bitmap};
}

// A box with two buttons: "Yes" (shortcut Y, index 1) and "No" (shortcut N, index 2).
const char* const yesNo = R"(
    FG = Graphics.MakeColor(255, 255, 0) BG = Graphics.MakeColor(0, 0, 128)
    local b = DialogBuilder.Create()
    local box = Dialog.Create(DialogType.Box)
    box.X, box.Y, box.Width, box.Height = 100, 100, 200, 120
    b:Add(box)
    local button = Dialog.Create(DialogType.Button)
    button.X, button.Y, button.Width, button.Height = 120, 180, 60, 20
    button.Text, button.Key = 'Yes', Key.Y
    b:Add(button)
    button.X, button.Text, button.Key = 200, 'No', Key.N
    b:Add(button)
    a = b:Compile()
    a:SetColors(FG, BG)
    a.ForegroundColor, a.BackgroundColor = FG, BG
)";

// Keys for a dialog: a dialog empties the key buffer when it starts, so each is typed once a dialog
// runs, when it reads the mouse buttons with no key waiting (one at a time, as a player types).
std::deque<int> keysForTheDialog;
int (*libraryMouseButtons)() = nullptr;
int TypeForTheDialog() {
    if (!keysForTheDialog.empty() && !keypressed()) {
        simulate_keypress(keysForTheDialog.front());
        keysForTheDialog.pop_front();
    }
    return libraryMouseButtons();
}

void Press(int scancode, int character) {
    keysForTheDialog.push_back((scancode << 8) | character);
}

// A key pressed by the timer a little after the call that waits for it has started.
std::atomic<int> pendingKey{0};
std::atomic<int> ticks{0};
void PressLater() {
    if (++ticks == 10) simulate_keypress(pendingKey.exchange(0));
}
END_OF_FUNCTION(PressLater)

class DialogRun : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        clear_keybuf();
        keysForTheDialog.clear();
        libraryMouseButtons = gui_mouse_b;
        gui_mouse_b = TypeForTheDialog;
        gui_fg_color = 7;
        gui_bg_color = 8;
        gui_set_screen(nullptr);
        libraryFont = font;
        Ok(yesNo);
    }
    void TearDown() override {
        remove_int(PressLater);
        gui_mouse_b = libraryMouseButtons;
        EXPECT_TRUE(keysForTheDialog.empty()) << "keys left that no dialog took";
        clear_keybuf();
        font = libraryFont;
        gui_set_screen(nullptr);
        GraphicsFixture::TearDown();
    }
    void PressWhileRunning(int scancode, int character) {
        ticks = 0;
        pendingKey = (scancode << 8) | character;
        install_int(PressLater, 20);
    }
    int Number(const std::string& expression) { return std::stoi(Eval(expression)); }

    FONT* libraryFont = nullptr;
};

TEST_F(DialogRun, ShortcutClosesWithTheButtonsIndex) {
    Press(KEY_N, 'n');
    EXPECT_EQ(Eval("a:DoDialog()"), "2");
    Press(KEY_Y, 'y');
    EXPECT_EQ(Eval("a:Popup()"), "1");
}

TEST_F(DialogRun, ClickFunctionDecidesWhetherTheDialogCloses) {
    Ok("clicks = 0 a[1].OnClick = function(element) clicks = clicks + 1 "
       "  assert(element.Text == 'Yes') return DialogReturn.Ok end");
    Press(KEY_Y, 'y');
    Press(KEY_Y, 'y');
    Press(KEY_N, 'n');
    EXPECT_EQ(Eval("a:DoDialog()"), "2");
    EXPECT_EQ(Eval("clicks"), "2");

    Ok("a[1].OnClick = function() clicks = clicks + 1 return DialogReturn.Close end");
    Press(KEY_Y, 'y');
    EXPECT_EQ(Eval("a:DoDialog()"), "1");
    EXPECT_EQ(Eval("clicks"), "3");
}

TEST_F(DialogRun, ClickFunctionsReachTheRunningDialog) {
    // The element box a click function gets changes the live dialog, and stays guarded after.
    Ok("a[1].OnClick = function(element) element.Text = 'Done' kept = element return DialogReturn.Close end");
    Press(KEY_Y, 'y');
    EXPECT_EQ(Eval("a:DoDialog()"), "1");
    EXPECT_EQ(Eval("a[1].Text"), "Done");
    EXPECT_EQ(Message("a = nil collectgarbage() collectgarbage() return kept.Text"),
              "at position 1 in stack: expected valid Dialog, got null");
}

TEST_F(DialogRun, ClickErrorReachesTheScriptAfterTheSettingsAreRestored) {
    Ok(std::string("f = Font.Create('") + TOVIK_FONT_PCX +
       "') a:SetFont(f) buffer = Bitmap.Create(640, 480) a.Buffer = buffer");
    BITMAP* target = create_bitmap(8, 8);
    gui_set_screen(target);
    // Stepped a few times first, the dialog draws into its buffer with its own colours.
    for (int step = 0; step < 3; ++step)
        ASSERT_EQ(Eval("a:Update()"), "true");
    EXPECT_EQ(getpixel(Surface("buffer"), 100, 100), makecol(255, 255, 0));
    EXPECT_EQ(gui_get_screen(), target);

    Ok("a[1].OnClick = function() error('boom') end");
    for (const char* run : {"while a:Update() do end", "a:DoDialog()", "a:Popup()"}) {
        SCOPED_TRACE(run);
        Press(KEY_Y, 'y');
        EXPECT_EQ(Eval(std::string("select(2, pcall(function() ") + run + " end))"), "test:1: boom");
        EXPECT_EQ(gui_fg_color, 7);
        EXPECT_EQ(gui_bg_color, 8);
        EXPECT_EQ(font, libraryFont);
        EXPECT_EQ(gui_get_screen(), target);
    }
    // And it can run again.
    Press(KEY_N, 'n');
    EXPECT_EQ(Eval("a:DoDialog()"), "2");
    gui_set_screen(nullptr);
    destroy_bitmap(target);
}

TEST_F(DialogRun, ClickResultMustBeANumber) {
    Ok("a[1].OnClick = function() end");
    Press(KEY_Y, 'y');
    EXPECT_EQ(Message("a:DoDialog()"), "click function returned nil instead of a DialogReturn value");
}

TEST_F(DialogRun, ADialogDoesNotRunInsideItself) {
    for (const char* call : {"a:DoDialog()", "a:Update()", "a:ReInitialize()", "a:SetFont(f)"}) {
        SCOPED_TRACE(call);
        Ok(std::string("f = Font.Create('") + TOVIK_FONT_PCX + "') a[1].OnClick = function() " + call +
           " return DialogReturn.Close end");
        Press(KEY_Y, 'y');
        const std::string message = Message("a:DoDialog()");
        EXPECT_NE(message.find("the dialog is"), std::string::npos) << message;
        EXPECT_EQ(gui_fg_color, 7);
    }
    // Another dialog may run inside a click function.
    Ok("inner = DialogBuilder.Create() inner:Add(a[2]) inner = inner:Compile() "
       "a[1].OnClick = function() return inner:DoDialog() + DialogReturn.Close end");
    Press(KEY_Y, 'y');
    Press(KEY_N, 'n');
    EXPECT_EQ(Eval("a:DoDialog()"), "1");
}

TEST_F(DialogRun, KeysTypedBeforeADialogOpensAreNotItsInput) {
    // "n" waits in the buffer, typed for the game before the dialog opened; each way of running a
    // dialog answers only to the "y" typed while it runs.
    Ok("function Stepped() a:ReInitialize() local steps = 0 "
       "while a:Update() do steps = steps + 1 if steps == 50 then return 'still open' end end "
       "return a:Update() == false and 'closed' end");
    const struct {
        const char* run;
        const char* answer;
    } cases[] = {{"a:DoDialog()", "1"},
                 {"a:Popup()", "1"},
                 {"a:Alert('Really?', 'Yes', 'No', Key.Y, Key.N)", "1"},
                 {"Stepped()", "closed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        simulate_keypress((KEY_N << 8) | 'n');
        Press(KEY_Y, 'y');
        EXPECT_EQ(Eval(c.run), c.answer);
        EXPECT_FALSE(keypressed());
    }
    // Which button closed the stepped dialog: "y", the button the buffered "n" would not press.
    Ok("a[1].OnClick = function() pressed = 'Yes' return DialogReturn.Close end "
       "a[2].OnClick = function() pressed = 'No' return DialogReturn.Close end");
    simulate_keypress((KEY_N << 8) | 'n');
    Press(KEY_Y, 'y');
    EXPECT_EQ(Eval("Stepped()"), "closed");
    EXPECT_EQ(Eval("pressed"), "Yes");
}

TEST_F(DialogRun, AlertAnsweredWhileItRuns) {
    PressWhileRunning(KEY_N, 'n');
    EXPECT_EQ(Eval("a:Alert('Really?', 'Yes', 'No', Key.Y, Key.N)"), "2");
    PressWhileRunning(KEY_O, 'o');
    EXPECT_EQ(Eval("a:Alert('Done.', 'OK', Key.O)"), "1");
    EXPECT_EQ(gui_fg_color, 7);
    EXPECT_EQ(gui_get_screen(), screen);
}

TEST_F(DialogRun, UpdateStepsADialogDrawnIntoItsBuffer) {
    Ok("buffer = Bitmap.Create(640, 480) a.Buffer = buffer");
    const int yellow = makecol(255, 255, 0);
    clear_to_color(screen, 0);
    for (int step = 0; step < 5; ++step)
        ASSERT_EQ(Eval("a:Update()"), "true");
    // The frame of the box and of the buttons, in the dialog's colours, only in the buffer.
    BITMAP* buffer = Surface("buffer");
    EXPECT_EQ(getpixel(buffer, 100, 100), yellow);
    EXPECT_EQ(getpixel(buffer, 299, 219), yellow);
    EXPECT_EQ(getpixel(buffer, 150, 150), makecol(0, 0, 128));
    EXPECT_EQ(getpixel(screen, 100, 100), 0);
    // The button texts: ink inside the buttons.
    EXPECT_GT(FindColour(RegionOf(buffer, 121, 181, 57, 17).get(), yellow).count, 10);

    Press(KEY_N, 'n');
    int steps = 0;
    while (Eval("a:Update()") == "true" && steps < 50)
        ++steps;
    EXPECT_LT(steps, 50);
    // It stays closed until it is restarted.
    EXPECT_EQ(Eval("a:Update()"), "false");
    Ok("a:ReInitialize()");
    EXPECT_EQ(Eval("a:Update()"), "true");
}

TEST_F(DialogRun, ACollectedBufferDrawsOnTheScreen) {
    clear_to_color(screen, 0);
    Ok("a.Buffer = Bitmap.Create(640, 480) collectgarbage() collectgarbage() a:Redraw()");
    EXPECT_EQ(getpixel(screen, 100, 100), makecol(255, 255, 0));
    // A buffer collected while the dialog runs is given back too.
    Ok("a.Buffer = Bitmap.Create(640, 480) a[1].OnClick = function() a.Buffer = Bitmap.Create(1, 1) "
       "collectgarbage() collectgarbage() return DialogReturn.RedrawAll end");
    Press(KEY_Y, 'y');
    Press(KEY_N, 'n');
    EXPECT_EQ(Eval("a:DoDialog()"), "2");
}

// Modal input that has nothing to give, as a replay without dialog input.
class NoModalInput : public gui::ModalInput {
  public:
    void Step() override { throw Exception("no input for the dialog"); }
};

TEST_F(DialogRun, AFailedModalStepTakesThePointerOffTheBuffer) {
    // The library keeps drawing its pointer on the bitmap it was shown on: left on a buffer the
    // script then frees, the next dialog's pointer would be drawn through freed memory.
    NoModalInput noInput;
    gui::SetModalInput(&noInput);
    for (const char* run : {"a:DoDialog()", "a:Popup()", "a:Alert('Sure?', 'Yes', 'No', Key.Y, Key.N)"}) {
        SCOPED_TRACE(run);
        Ok("a.Buffer = Bitmap.Create(640, 480)");
        EXPECT_NE(Message(run).find("no input for the dialog"), std::string::npos);
        EXPECT_EQ(_mouse_screen, nullptr);
        Ok("a.Buffer = Bitmap.Create(1, 1) collectgarbage() collectgarbage()");
    }
    gui::SetModalInput(nullptr);
    // The next dialog shows and hides the pointer on its own target.
    Press(KEY_N, 'n');
    EXPECT_EQ(Eval("a:DoDialog()"), "2");
    EXPECT_EQ(_mouse_screen, nullptr);
}

TEST_F(DialogRun, ElementsWithoutTextOrBitmapDraw) {
    Ok(R"(
        local b = DialogBuilder.Create()
        for _, t in ipairs({DialogType.Check, DialogType.RadioButton, DialogType.Bitmap, DialogType.EditBox}) do
            local d = Dialog.Create(t) d.X, d.Y, d.Width, d.Height = 10, 10 + t * 20, 100, 16 b:Add(d)
        end
        c = b:Compile() c:SetColors(Graphics.MakeColor(255, 255, 0), 0)
        buffer = Bitmap.Create(200, 300) c.Buffer = buffer
        c:Redraw())");
    // The check box and the radio button drew their squares and circles; the edit box got an
    // empty buffer of one character.
    EXPECT_GT(FindColour(RegionOf(Surface("buffer"), 0, 150, 200, 20).get(), makecol(255, 255, 0)).count, 10);
    EXPECT_GT(FindColour(RegionOf(Surface("buffer"), 0, 170, 200, 20).get(), makecol(255, 255, 0)).count, 10);
    // The bitmap element without a bitmap left its place empty.
    EXPECT_EQ(
        FindPixels(RegionOf(Surface("buffer"), 0, 45, 200, 25).get(), [](int p) { return p != 0; }).count, 0);
    EXPECT_EQ(Eval("c[3].Text .. c[3].TextLength"), "1");
}

TEST_F(DialogRun, ATextBoxTooNarrowForItsTextStillDraws) {
    // The library would look for a line break for ever: every way of running the dialog, and a
    // width changed while it runs, returns.
    Ok(R"(
        local b = DialogBuilder.Create()
        for _, width in ipairs({-5, 0, 1, 12}) do
            local d = Dialog.Create(DialogType.Textbox)
            d.X, d.Y, d.Width, d.Height, d.Text = 10, 10, width, 40, 'some words to wrap'
            b:Add(d)
        end
        c = b:Compile() c.Buffer = Bitmap.Create(200, 100)
        c:Redraw() c:ReInitialize() c:Update() c[1].Width = 2 c:Update())");
    EXPECT_GE(std::stoi(Eval("c[1].Width")), 24);
}

// An element that notes what the screen shows at the dialog's corner once the dialog is drawn,
// then closes it.
int cornerSeen = -1;
int NoteCornerAndClose(int message, DIALOG*, int) {
    if (message != MSG_IDLE) return D_O_K;
    cornerSeen = getpixel(screen, 100, 100);
    return D_EXIT;
}

// A popup puts back what it covered on the screen; a dialog run plainly leaves itself drawn.
TEST_F(DialogRun, APopupPutsBackWhatItCovered) {
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x)
            putpixel(screen, x, y, makecol(x % 256, y % 256, (x + y) % 200));
    std::unique_ptr<BITMAP, void (*)(BITMAP*)> before{create_bitmap(screen->w, screen->h), destroy_bitmap};
    blit(screen, before.get(), 0, 0, 0, 0, screen->w, screen->h);
    const int yellow = makecol(255, 255, 0), blue = makecol(0, 0, 128);
    DIALOG dialog[] = {{d_box_proc, 100, 100, 200, 120, yellow, blue, 0, 0, 0, 0, nullptr, nullptr, nullptr},
                       {d_box_proc, 250, 200, 80, 60, yellow, blue, 0, 0, 0, 0, nullptr, nullptr, nullptr},
                       {NoteCornerAndClose, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
                       {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr}};
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "plain");
        cornerSeen = -1;
        EXPECT_EQ(gui::RunModal(dialog, popup), 2);
        EXPECT_EQ(cornerSeen, yellow) << "drawn while it ran";
        int changed = 0;
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x)
                changed += getpixel(screen, x, y) != getpixel(before.get(), x, y);
        // Both boxes are put back, the second reaching past the first.
        if (popup)
            EXPECT_EQ(changed, 0);
        else
            EXPECT_EQ(getpixel(screen, 329, 259), yellow);
    }
}

TEST_F(DialogRun, CenterPutsTheDialogInTheMiddle) {
    Ok("a:Center()");
    EXPECT_EQ(Eval("a[0].X .. ',' .. a[0].Y .. ',' .. a[1].X"), "220,180,240");
}

} // namespace

int main(int argc, char** argv) {
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0 || install_timer() != 0 ||
        install_keyboard() != 0 || install_mouse() < 0)
        return 2;
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) return 3;
    set_trans_blender(0, 0, 0, 255);
    LOCK_FUNCTION(PressLater);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
END_OF_MAIN()
