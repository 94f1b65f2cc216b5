// A runnable dialog: copies of a builder's elements in the library's terminated DIALOG array,
// the library's dialog player, and the colours, font and target it lends the library while it
// runs. Nothing here knows Lua.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Lifeline.h"
#include "gui/Dialog.h"

struct DIALOG_PLAYER;
struct BITMAP;
struct FONT;
class Bitmap;
class Font;

namespace gui {

// A pointer to an object with a lifeline that reads as null once the object is gone.
template <class T> class Watched {
  public:
    Watched() = default;
    explicit Watched(T* object)
        : object(object), index(object ? object->lifeline.Index() : 0),
          generation(object ? object->lifeline.Generation() : 0) {}
    T* Get() const { return object && Lifeline::IsAlive(index, generation) ? object : nullptr; }
    // True when an object was given, gone or not.
    bool IsSet() const { return object != nullptr; }

  private:
    T* object = nullptr;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

class DialogArray {
  public:
    // Copies of the elements in order, then the end record.
    explicit DialogArray(const std::vector<element::Owned>& source);
    DialogArray(const DialogArray&) = delete;
    DialogArray& operator=(const DialogArray&) = delete;
    ~DialogArray();

    int Count() const { return count; }
    // Exception("Invalid index.", "Logic error?") outside 0 to Count() - 1.
    DIALOG& At(long long index);

    int Foreground() const { return foreground; }
    int Background() const { return background; }
    void SetForeground(int colour) { foreground = colour; }
    void SetBackground(int colour) { background = colour; }

    // The font lent to the library while running, or null (none set, or gone).
    Font* GetFont() const;
    // With `own`, the array takes the font over and destroys it when it is replaced or the array
    // goes. A font the array owns is destroyed when replaced, unless it is the new font itself.
    void SetFont(Font* font, bool own);
    bool Owns(const Font* font) const { return font && font == ownedFont; }
    // The target lent to the library while running, or null (none set, or gone: then the
    // dialog draws on the screen).
    Bitmap* GetBuffer() const;
    void SetBuffer(Bitmap* bitmap);

    // True while a run of this array (Update, DoDialog, Popup) is in progress.
    bool IsRunning() const { return running; }

    // What a run ends with: the library's answer, and whether a click function failed (then the
    // caller reports the failure; the library's settings are already restored).
    struct Outcome {
        int result;
        bool clickFailed;
    };
    // One step of the dialog player: result 1 while the dialog runs, 0 once it closed (and on
    // every later step until ReInitialize).
    Outcome Update(void* caller);
    // Runs the dialog until it closes: result is the index of the element that closed it.
    Outcome DoDialog(void* caller);
    Outcome Popup(void* caller);
    // Every element draws itself into the lent target.
    void Redraw();
    // The library's alert box on the screen, with this array's colours and font: 1 or 2.
    int Alert(const std::string& text, const std::string& first, const std::string* second, int firstKey,
              int secondKey);
    // Restarts the dialog player.
    void ReInitialize();
    void SetColors(int fg, int bg);
    void Center();

    // The running environment: lends the library this array's colours, font and target (the
    // screen for an alert) and restores the library's own on every way out. A run (as opposed
    // to a redraw or an alert) is also what a button's click function runs in.
    class Run {
      public:
        enum class Kind { Dialog, Redraw, Alert };
        Run(DialogArray& array, Kind kind, void* caller);
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        ~Run();

        // The innermost run of a dialog, or null.
        static Run* Innermost();
        const Lifeline& Guard() const { return array.lifeline; }
        void* Caller() const { return caller; }
        bool ClickFailed() const { return clickFailed; }
        void SetClickFailed() { clickFailed = true; }
        // After script code ran: a lent font or target that went away is taken back.
        void AfterClick();

      private:
        DialogArray& array;
        Kind kind;
        void* caller;
        bool clickFailed = false;
        Run* outer = nullptr;
        int savedForeground, savedBackground;
        FONT* savedFont;
        BITMAP* savedTarget;
        Watched<Font> lentFont;
        Watched<Bitmap> lentTarget;
    };

    // Guards the boxes of this array and of its elements.
    Lifeline lifeline;

  private:
    void PrepareElements();
    void EnsurePlayer();
    void ReleaseFont();

    std::unique_ptr<DIALOG[]> elements;
    DIALOG_PLAYER* player = nullptr;
    int count = 0;
    int foreground = 0;
    int background = 0;
    Watched<Font> dialogFont;
    Font* ownedFont = nullptr; // the font the array destroys, when it owns dialogFont
    Watched<Bitmap> buffer;
    bool running = false;
    bool closed = false; // the player's dialog closed; it stays closed until restarted
};

} // namespace gui
