// Script tests that draw into memory bitmaps and read the pixels back.
#pragma once
#include <allegro.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

#include "ScriptFixture.h"
#include "graphics/Bitmap.h"
#include "script/Binding.h"

// Where the pixels of one colour lie: how many, and their bounding box.
struct Extent {
    int count = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Extent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Extent& e) {
    return out << e.count << " pixels in (" << e.left << ", " << e.top << ")-(" << e.right << ", " << e.bottom
               << ")";
}

// Every pixel for which `match` holds.
template <class Match> Extent FindPixels(BITMAP* surface, Match match) {
    Extent e;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            if (!match(getpixel(surface, x, y))) continue;
            if (e.count == 0) e = {0, x, y, x, y};
            ++e.count;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    return e;
}

inline Extent FindColour(BITMAP* surface, int colour) {
    return FindPixels(surface, [colour](int pixel) { return pixel == colour; });
}

class GraphicsFixture : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        ResetDrawing();
    }
    void TearDown() override {
        ResetDrawing();
        ScriptFixture::TearDown();
    }

    // The drawing mode and blender are the library's global state: every test starts from the
    // engine's own start (solid drawing, a translucent blender at full strength).
    static void ResetDrawing() {
        solid_mode();
        set_trans_blender(0, 0, 0, 255);
    }

    // The error of code that must fail, without the caller's position "test:LINE: ".
    std::string Message(const std::string& code) {
        std::string message = Error(code);
        if (message.rfind("test:", 0) == 0 && message.find(": ") != std::string::npos)
            message.erase(0, message.find(": ") + 2);
        return message;
    }

    // The surface of the Bitmap held by script global `name`.
    BITMAP* Surface(const char* name) {
        lua_getglobal(L, name);
        auto* box = static_cast<script::Box*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (!box || !box->object) throw std::runtime_error(std::string(name) + " is not a bitmap");
        return static_cast<Bitmap*>(box->object)->Surface();
    }
};
