#include "gui/DialogArray.h"

#include <allegro.h>

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "gui/ModalLoop.h"

namespace gui {

namespace {
// Head of the chain of dialog runs, linked through Run::outer.
DialogArray::Run* innermost = nullptr;
}

// The extra zeroed record has no procedure, which is how the library finds the end of the array.
DialogArray::DialogArray(const std::vector<element::Owned>& source)
    : elements(new DIALOG[source.size() + 1]()), count(static_cast<int>(source.size())) {
    int copied = 0;
    try {
        for (; copied < count; ++copied)
            element::CopyInto(elements[copied], *source[copied]);
    } catch (const std::exception&) {
        // The destructor doesn't run for a constructor that throws, so what the finished copies
        // own is released here.
        for (int i = copied - 1; i >= 0; --i)
            element::Release(elements[i]);
        throw;
    }
}

DialogArray::~DialogArray() {
    if (player) {
        LibraryDialogCall call;
        shutdown_dialog(player);
    }
    for (int i = count - 1; i >= 0; --i)
        element::Release(elements[i]);
    delete ownedFont;
}

DIALOG& DialogArray::At(long long index) {
    // Checked as a long long, before any narrowing: with 3 elements only 0 to 2 pass.
    if (index < 0 || index >= count) throw Exception("Invalid index.", "Logic error?");
    return elements[index];
}

Font* DialogArray::GetFont() const {
    return dialogFont.Get();
}

void DialogArray::SetFont(Font* font, bool own) {
    // The font in use stays until the run is over.
    if (running) throw Exception("The dialog is running.", "Logic error?");
    if (ownedFont && ownedFont != font) {
        delete ownedFont;
        ownedFont = nullptr;
    }
    dialogFont = Watched<Font>(font);
    if (own) ownedFont = font;
}

Bitmap* DialogArray::GetBuffer() const {
    return buffer.Get();
}

// Not owned. A run in progress keeps the target it started with; the next one picks this up.
void DialogArray::SetBuffer(Bitmap* bitmap) {
    buffer = Watched<Bitmap>(bitmap);
}

void DialogArray::PrepareElements() {
    for (int i = 0; i < count; ++i)
        element::PrepareForLibrary(elements[i]);
}

namespace {
// Keys typed before a dialog opens were meant for the game, not for the dialog's first step
// (the key that opened it, menu keys no script read): a dialog starts with an empty key buffer.
void ForgetTypedKeys() {
    clear_keybuf();
}
} // namespace

void DialogArray::EnsurePlayer() {
    // Made when first needed: the library's player needs its timer, which a headless engine lacks.
    if (player) return;
    ForgetTypedKeys();
    PrepareElements();
    {
        LibraryDialogCall call;
        player = init_dialog(elements.get(), -1);
    }
    if (!player) throw Exception("Couldn't initialize the dialog.", "Out of memory?");
}

DialogArray::Outcome DialogArray::Update(void* caller) {
    Run run(*this, Run::Kind::Dialog, caller);
    EnsurePlayer();
    if (closed) return {0, false};
    PrepareElements(); // the script may have changed elements since the last step
    InputSteps steps;
    // The script's step is the clock's step too, as a modal dialog's input step is.
    TickDialogClock();
    {
        LibraryDialogCall call;
        closed = !update_dialog(player);
    }
    steps.ThrowIfFailed();
    return {closed ? 0 : 1, run.ClickFailed()};
}

DialogArray::Outcome DialogArray::DoDialog(void* caller) {
    Run run(*this, Run::Kind::Dialog, caller);
    ForgetTypedKeys();
    PrepareElements();
    const int result = RunModal(elements.get(), false);
    return {result, run.ClickFailed()};
}

DialogArray::Outcome DialogArray::Popup(void* caller) {
    Run run(*this, Run::Kind::Dialog, caller);
    ForgetTypedKeys();
    PrepareElements();
    const int result = RunModal(elements.get(), true);
    return {result, run.ClickFailed()};
}

void DialogArray::Redraw() {
    // A redraw doesn't mark the array as running, so a click function may ask for one during its
    // own dialog's run.
    Run run(*this, Run::Kind::Redraw, nullptr);
    PrepareElements();
    int object = 0;
    dialog_message(elements.get(), MSG_DRAW, 0, &object);
}

int DialogArray::Alert(const std::string& text, const std::string& first, const std::string* second,
                       int firstKey, int secondKey) {
    Run run(*this, Run::Kind::Alert, nullptr);
    ForgetTypedKeys();
    return RunAlert(text.c_str(), first.c_str(), second ? second->c_str() : nullptr, firstKey, secondKey);
}

void DialogArray::ReInitialize() {
    if (running) throw Exception("The dialog is running.", "Logic error?");
    if (player) {
        LibraryDialogCall call;
        shutdown_dialog(player);
    }
    player = nullptr;
    closed = false;
    EnsurePlayer();
}

void DialogArray::SetColors(int fg, int bg) {
    // Recolours the existing records; the two fields are what later runs lend the library.
    set_dialog_color(elements.get(), fg, bg);
    foreground = fg;
    background = bg;
}

void DialogArray::Center() {
    if (count > 0) centre_dialog(elements.get());
}

DialogArray::Run* DialogArray::Run::Innermost() {
    return innermost;
}

DialogArray::Run::Run(DialogArray& array, Kind kind, void* caller)
    : array(array), kind(kind), caller(caller), savedForeground(gui_fg_color), savedBackground(gui_bg_color),
      savedFont(font), savedTarget(gui_get_screen()) {
    if (kind == Kind::Dialog) {
        // One run of a dialog at a time: a second would share the first one's player and records.
        if (array.running) throw Exception("The dialog is already running.", "Logic error?");
        array.running = true;
        outer = innermost;
        innermost = this;
    }
    gui_fg_color = array.foreground;
    gui_bg_color = array.background;
    if (Font* lent = array.dialogFont.Get()) {
        lentFont = Watched<Font>(lent);
        font = lent->Glyphs();
    }
    if (kind == Kind::Alert) {
        gui_set_screen(screen);
    } else if (Bitmap* target = array.buffer.Get()) {
        lentTarget = Watched<Bitmap>(target);
        gui_set_screen(target->Surface());
    } else if (array.buffer.IsSet()) {
        // The buffer went away: the dialog draws on the screen rather than into freed memory.
        gui_set_screen(nullptr);
    }
}

// For a nested run the saved values are those the outer run lent, so the outer dialog carries on
// with its own font and target.
DialogArray::Run::~Run() {
    gui_fg_color = savedForeground;
    gui_bg_color = savedBackground;
    font = savedFont;
    gui_set_screen(savedTarget);
    if (kind == Kind::Dialog) {
        array.running = false;
        innermost = outer;
    }
}

void DialogArray::Run::AfterClick() {
    // Script code may have let the lent font or buffer be collected.
    if (lentFont.IsSet() && !lentFont.Get()) {
        // Forgotten once taken back, so later clicks in this run don't repeat the reset.
        lentFont = Watched<Font>();
        font = savedFont;
    }
    if (lentTarget.IsSet() && !lentTarget.Get()) {
        lentTarget = Watched<Bitmap>();
        gui_set_screen(nullptr);
    }
}

} // namespace gui
