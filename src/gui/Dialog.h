// Dialog elements: one record of the library's DIALOG array each, made from a DialogType, and
// what a record owns (its text or edit buffer, its Bitmap, its click function). Nothing here
// knows Lua: a button reaches its click function through the ClickFunction interface.
#pragma once
#include <memory>
#include <optional>
#include <string>

struct DIALOG;
class Bitmap;
class Lifeline;

namespace gui {

enum class DialogType {
    Clear = 0,
    Box = 1,
    Bitmap = 2,
    LeftLabel = 3,
    CenterLabel = 4,
    RightLabel = 5,
    Button = 6,
    Check = 7,
    RadioButton = 8,
    IconButton = 9,
    EditBox = 10,
    Textbox = 11,
};

// What a button calls when it is clicked (or its shortcut pressed); the script binding
// implements it. Copies of a button share one function, which goes with the last of them.
class ClickFunction {
  public:
    virtual ~ClickFunction() = default;
    // Runs for `element`, a record of the running dialog guarded by `guard`; `caller` is what the
    // running dialog was started with. Returns the dialog code, or nothing when the function
    // failed: the implementation keeps the failure to report once the run is over. Never
    // throws and never unwinds: it is called from inside the library's dialog loop.
    virtual std::optional<int> Call(DIALOG& element, const Lifeline& guard, void* caller) noexcept = 0;
};

namespace element {

// An edit box takes at most this many characters.
constexpr int maxTextLength = 1 << 20;
// Positions and sizes are kept within this distance of 0, so that the library's sums of them
// cannot overflow.
constexpr int coordinateLimit = 1 << 20;
// The button's d2 when it has no click function, as a new button shows it.
constexpr int noClick = -2;

// Releases what the record owns and leaves every field 0.
void Release(DIALOG& record) noexcept;

struct Deleter {
    void operator()(DIALOG* record) const noexcept;
};
// A record on its own (a script's element, an entry of a builder); released with it.
using Owned = std::unique_ptr<DIALOG, Deleter>;

// A new element of `type`; IconButton and values outside the enumeration throw
// std::invalid_argument (the binding reports them first).
Owned Make(DialogType type);
// Fills `empty` (every field 0) as a copy of `source`: texts and edit buffers copied, the
// Bitmap copied, the click function shared. On failure `empty` is left as it was.
void CopyInto(DIALOG& empty, const DIALOG& source);
Owned Copy(const DIALOG& source);

// The element's type, from its procedure; nothing for a record no element has.
std::optional<DialogType> TypeOf(const DIALOG& record);
// The name of the element's procedure ("d_button_ex_proc" for buttons), or "unknown procedure".
const char* ProcedureName(const DIALOG& record);

// Labels, text boxes and buttons.
bool HasText(const DIALOG& record);
bool IsEditBox(const DIALOG& record);
// The text of a text element or edit box; null for an edit box that has no buffer.
const char* Text(const DIALOG& record);
// Text elements: the text is replaced. Edit boxes with a buffer: the text is cut to one
// character less than the length. The caller checks the kind first.
void SetText(DIALOG& record, const std::string& text);
// Edit boxes: a new buffer of `length` characters (1 to maxTextLength) keeping the text cut to
// length - 1 characters; the cursor stays inside the text.
void SetTextLength(DIALOG& record, int length);
// Edit boxes without a buffer get an empty one-character buffer; others are left alone.
void PrepareForLibrary(DIALOG& record);
// d2 of an edit box is its cursor: kept between 0 and the length.
void SetIndent(DIALOG& record, int value);

// Bitmap elements: the Bitmap they own, or null.
::Bitmap* GetBitmap(const DIALOG& record);
// Bitmap elements take `bitmap` over; the one they had is destroyed.
void SetBitmap(DIALOG& record, std::unique_ptr<::Bitmap> bitmap);

// Buttons: the click function, or null.
ClickFunction* GetClick(const DIALOG& record);
void SetClick(DIALOG& record, std::shared_ptr<ClickFunction> function);

int ClampCoordinate(long long value);

} // namespace element

} // namespace gui
