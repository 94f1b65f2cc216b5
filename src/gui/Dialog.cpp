/*
 * Builds, copies, edits and frees single DIALOG records, whose procedure pointer doubles as the
 * type tag that TypeOf reads back. That tag decides what dp, dp2 and dp3 hold and who frees them,
 * so Make, CopyInto and Release have to agree on the layout. Buttons and bitmaps go through
 * wrapper procedures; a button's closing click reaches its click function by way of the innermost
 * DialogArray::Run. PrepareForLibrary has to come before the library sees a record, since a new
 * edit box has no buffer and a text box may be too narrow.
 */
#include "gui/Dialog.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "graphics/Bitmap.h"
#include "gui/DialogArray.h"

namespace gui {

namespace {

using Shared = std::shared_ptr<ClickFunction>;

// A bitmap element without a Bitmap draws nothing.
int BitmapProcedure(int message, DIALOG* d, int c) {
    if (!d->dp) return D_O_K;
    return d_bitmap_proc(message, d, c);
}

// A button whose click (or shortcut) would close the dialog calls its click function instead,
// and the function's result decides. The function runs in protected mode; when it fails, the
// dialog closes and the failure is reported by whoever started the run, after the library's
// settings are restored.
int ButtonProcedure(int message, DIALOG* d, int c) {
    // The library answers D_CLOSE only for a button with D_EXIT, which Make sets; without that
    // flag the click function isn't reached.
    const int result = d_button_proc(message, d, c);
    auto* shared = static_cast<Shared*>(d->dp3);
    if (result != D_CLOSE || !shared || !*shared) return result;
    DialogArray::Run* run = DialogArray::Run::Innermost();
    if (!run) return result;
    // After one failure no further click function is called in this run.
    if (run->ClickFailed()) return D_CLOSE;
    // Keep the function alive even if the call replaces the button's own.
    const Shared function = *shared;
    const std::optional<int> code = function->Call(*d, run->Guard(), run->Caller());
    // Needed on failure too: the function may have lost the lent font or target before it failed.
    run->AfterClick();
    if (!code) {
        run->SetClickFailed();
        return D_CLOSE;
    }
    return *code;
}

// The copy belongs to the caller and is freed with delete[], as Release does for dp.
char* CopyText(const char* text) {
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The library's edit procedure needs room for four bytes a character and the terminator.
std::size_t BufferBytes(int length) {
    return (static_cast<std::size_t>(length) + 1) * 4;
}

// The end of the first `characters` UTF-8 characters of text (up to its first zero byte),
// never more than maxBytes.
std::size_t CutPoint(const char* text, std::size_t size, int characters, std::size_t maxBytes) {
    // For "aéb" (4 bytes) and 2 characters, end goes 0, 1, 3: the second byte of é is taken along
    // with its first.
    std::size_t end = 0;
    int count = 0;
    while (end < size && text[end] != '\0' && count < characters) {
        std::size_t next = end + 1;
        while (next < size && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        // A character that would cross maxBytes is left out whole. Malformed text needs this, as a
        // long run of continuation bytes counts as one character.
        if (next > maxBytes) break;
        end = next;
        ++count;
    }
    return end;
}

int CursorLimit(const DIALOG& record) {
    return static_cast<int>(std::strlen(static_cast<const char*>(record.dp)));
}

} // namespace

namespace element {

// Compares with the procedures Make stores, wrappers included, so a record with the library's
// plain d_bitmap_proc or d_button_proc has no type here. Neither has a zeroed record.
std::optional<DialogType> TypeOf(const DIALOG& record) {
    const auto proc = record.proc;
    if (proc == d_clear_proc) return DialogType::Clear;
    if (proc == d_box_proc) return DialogType::Box;
    if (proc == BitmapProcedure) return DialogType::Bitmap;
    if (proc == d_text_proc) return DialogType::LeftLabel;
    if (proc == d_ctext_proc) return DialogType::CenterLabel;
    if (proc == d_rtext_proc) return DialogType::RightLabel;
    if (proc == ButtonProcedure) return DialogType::Button;
    if (proc == d_check_proc) return DialogType::Check;
    if (proc == d_radio_proc) return DialogType::RadioButton;
    if (proc == d_edit_proc) return DialogType::EditBox;
    if (proc == d_textbox_proc) return DialogType::Textbox;
    return std::nullopt;
}

const char* ProcedureName(const DIALOG& record) {
    const auto type = TypeOf(record);
    if (!type) return "unknown procedure";
    switch (*type) {
    case DialogType::Clear:
        return "d_clear_proc";
    case DialogType::Box:
        return "d_box_proc";
    case DialogType::Bitmap:
        return "d_bitmap_proc";
    case DialogType::LeftLabel:
        return "d_text_proc";
    case DialogType::CenterLabel:
        return "d_ctext_proc";
    case DialogType::RightLabel:
        return "d_rtext_proc";
    case DialogType::Button:
        return "d_button_ex_proc";
    case DialogType::Check:
        return "d_check_proc";
    case DialogType::RadioButton:
        return "d_radio_proc";
    case DialogType::IconButton:
        return "d_icon_proc";
    case DialogType::EditBox:
        return "d_edit_proc";
    case DialogType::Textbox:
        return "d_textbox_proc";
    }
    return "unknown procedure";
}

// A record without a type compares unequal to each of these and gives false. So do check boxes and
// radio buttons, though they own a label in dp.
bool HasText(const DIALOG& record) {
    const auto type = TypeOf(record);
    return type == DialogType::LeftLabel || type == DialogType::CenterLabel ||
           type == DialogType::RightLabel || type == DialogType::Textbox || type == DialogType::Button;
}

bool IsEditBox(const DIALOG& record) {
    return record.proc == d_edit_proc;
}

// The type is read before the record is zeroed, as it says which pointers are owned. A second call
// finds no type and frees nothing.
void Release(DIALOG& record) noexcept {
    const auto type = TypeOf(record);
    if (type == DialogType::Bitmap) {
        // dp is the surface belonging to this Bitmap, so it isn't freed separately.
        delete static_cast<::Bitmap*>(record.dp2);
    } else if (type == DialogType::Button) {
        delete static_cast<Shared*>(record.dp3);
        delete[] static_cast<char*>(record.dp);
    } else if (type) {
        // Texts, edit buffers and the labels of check boxes and radio buttons.
        delete[] static_cast<char*>(record.dp);
    }
    record = DIALOG{};
}

void Deleter::operator()(DIALOG* record) const noexcept {
    Release(*record);
    delete record;
}

// The record is owned from the start, so a throw from CopyText or the default branch frees it.
Owned Make(DialogType type) {
    Owned record(new DIALOG{});
    DIALOG& r = *record;
    switch (type) {
    case DialogType::Clear:
        r.proc = d_clear_proc;
        break;
    case DialogType::Box:
        r.proc = d_box_proc;
        break;
    case DialogType::Bitmap:
        r.proc = BitmapProcedure;
        break;
    case DialogType::LeftLabel:
        r.proc = d_text_proc;
        r.dp = CopyText("");
        break;
    case DialogType::CenterLabel:
        r.proc = d_ctext_proc;
        r.dp = CopyText("");
        break;
    case DialogType::RightLabel:
        r.proc = d_rtext_proc;
        r.dp = CopyText("");
        break;
    case DialogType::Button:
        r.proc = ButtonProcedure;
        r.flags = D_EXIT;
        r.d2 = noClick;
        r.dp = CopyText("");
        break;
    case DialogType::Check:
        // The library draws dp as the label: an empty one, never a missing one.
        r.proc = d_check_proc;
        r.dp = CopyText("");
        break;
    case DialogType::RadioButton:
        r.proc = d_radio_proc;
        r.dp = CopyText("");
        break;
    case DialogType::EditBox:
        // dp stays null and d1 0 until SetTextLength gives the box a buffer; SetText throws before
        // that.
        r.proc = d_edit_proc;
        break;
    case DialogType::Textbox:
        r.proc = d_textbox_proc;
        r.dp = CopyText("");
        break;
    default:
        throw std::invalid_argument("invalid procedure");
    }
    return record;
}

void CopyInto(DIALOG& empty, const DIALOG& source) {
    DIALOG copy = source;
    // The struct copy brought the source's pointers along. Once cleared, one that the branches
    // below don't replace ends up null instead of owned by two records.
    copy.dp = copy.dp2 = copy.dp3 = nullptr;
    const auto type = TypeOf(source);
    if (type == DialogType::Bitmap) {
        if (source.dp2) {
            auto* bitmap = new ::Bitmap(static_cast<::Bitmap*>(source.dp2)->Surface(), false);
            copy.dp2 = bitmap;
            // dp has to point into the new Bitmap, as the source's may be destroyed first.
            copy.dp = bitmap->Surface();
        }
    } else if (type == DialogType::EditBox) {
        if (source.dp) {
            // Sized by d1 and not by the text, so the copy has the same room for typing as the
            // source.
            char* buffer = new char[BufferBytes(source.d1)]();
            std::strcpy(buffer, static_cast<const char*>(source.dp));
            copy.dp = buffer;
        }
    } else if (type) {
        // The unique_ptr holds the text while the next allocation can still throw. Each button
        // gets its own Shared, but both point to the same function.
        std::unique_ptr<char[]> text(source.dp ? CopyText(static_cast<const char*>(source.dp)) : nullptr);
        if (type == DialogType::Button && source.dp3)
            copy.dp3 = new Shared(*static_cast<const Shared*>(source.dp3));
        copy.dp = text.release();
    }
    empty = copy;
}

Owned Copy(const DIALOG& source) {
    Owned record(new DIALOG{});
    CopyInto(*record, source);
    return record;
}

// A bitmap element keeps its surface in dp, so the caller must know the kind first.
const char* Text(const DIALOG& record) {
    return static_cast<const char*>(record.dp);
}

void SetText(DIALOG& record, const std::string& text) {
    if (IsEditBox(record)) {
        if (!record.dp || record.d1 < 1) throw std::logic_error("text field hasn't been initialized");
        // With d1 = 5, at most 4 characters and 16 bytes are kept; with the terminator they fit
        // the 24 bytes from BufferBytes.
        const std::size_t end =
            CutPoint(text.data(), text.size(), record.d1 - 1, static_cast<std::size_t>(record.d1 - 1) * 4);
        char* buffer = static_cast<char*>(record.dp);
        std::memcpy(buffer, text.data(), end);
        buffer[end] = '\0';
        record.d2 = std::min(record.d2, CursorLimit(record));
        return;
    }
    // Copied before the old text is freed, so a failed allocation leaves the record unchanged.
    char* copy = CopyText(text.c_str());
    delete[] static_cast<char*>(record.dp);
    record.dp = copy;
}

void SetTextLength(DIALOG& record, int length) {
    if (length < 1 || length > maxTextLength) throw std::invalid_argument("invalid length");
    // The buffer is zero-filled, which terminates the text copied below and leaves a box without
    // earlier text empty.
    char* buffer = new char[BufferBytes(length)]();
    if (const char* old = static_cast<const char*>(record.dp)) {
        const std::size_t size = std::strlen(old);
        // A length of 1 leaves room for no characters, so it empties the box.
        const std::size_t end = CutPoint(old, size, length - 1, static_cast<std::size_t>(length - 1) * 4);
        std::memcpy(buffer, old, end);
    }
    delete[] static_cast<char*>(record.dp);
    record.dp = buffer;
    record.d1 = length;
    record.d2 = std::clamp(record.d2, 0, CursorLimit(record));
}

// The library's text box wraps its text into lines that must each hold at least one character
// beside its frame and scroll bar: narrower than that, it looks for a line break for ever. The
// width it is given is raised to what the text's widest character needs in the current font.
int TextboxMinimumWidth(const DIALOG& record) {
    const char* text = static_cast<const char*>(record.dp);
    int widest = 0;
    char glyph[8];
    for (const char* at = text; ugetc(at) != 0; at += uwidth(at)) {
        // usetc returns the bytes it wrote, which puts the terminator right after the character.
        glyph[usetc(glyph, ugetc(at))] = 0;
        widest = std::max(widest, text_length(font, glyph));
    }
    // A widest character of 10 pixels gives 44; an empty text gives 24.
    return 24 + 2 * widest;
}

// Runs again before each player step, so it has to be repeatable: an existing buffer is kept, and
// a width is raised but not lowered again when the text gets narrower.
void PrepareForLibrary(DIALOG& record) {
    if (IsEditBox(record) && !record.dp) SetTextLength(record, 1);
    if (TypeOf(record) == DialogType::Textbox && record.dp && font)
        record.w = std::max(record.w, TextboxMinimumWidth(record));
}

// Without a buffer there is no text to limit the cursor, so only negative values are corrected;
// SetTextLength applies the upper limit later.
void SetIndent(DIALOG& record, int value) {
    if (IsEditBox(record) && record.dp)
        record.d2 = std::clamp(value, 0, CursorLimit(record));
    else if (IsEditBox(record))
        record.d2 = std::max(value, 0);
    else
        record.d2 = value;
}

::Bitmap* GetBitmap(const DIALOG& record) {
    return TypeOf(record) == DialogType::Bitmap ? static_cast<::Bitmap*>(record.dp2) : nullptr;
}

// The bitmap must not be null. dp2 owns it, while dp only borrows its surface for the library to
// draw.
void SetBitmap(DIALOG& record, std::unique_ptr<::Bitmap> bitmap) {
    delete static_cast<::Bitmap*>(record.dp2);
    record.dp = bitmap->Surface();
    record.dp2 = bitmap.release();
}

ClickFunction* GetClick(const DIALOG& record) {
    auto* shared = static_cast<const Shared*>(record.dp3);
    return TypeOf(record) == DialogType::Button && shared ? shared->get() : nullptr;
}

void SetClick(DIALOG& record, std::shared_ptr<ClickFunction> function) {
    // Allocated before the old one is deleted, so a throw leaves the button as it was. A function
    // replaced during its own call lives on through ButtonProcedure's copy.
    auto* replacement = new Shared(std::move(function));
    delete static_cast<Shared*>(record.dp3);
    record.dp3 = replacement;
}

// Takes a long long so that values beyond int are clamped before narrowing: 3000000000 becomes
// 1048576.
int ClampCoordinate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -coordinateLimit, coordinateLimit));
}

} // namespace element

} // namespace gui
