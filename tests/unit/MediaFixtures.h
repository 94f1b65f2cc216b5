// The media fixtures (tests/media/make_fixtures.py): images and sounds made at test time.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TempFolder.h"

// The fixtures are made once per run by the fixture script, or, where this program cannot start it
// (the Windows build under Wine), read from the folder TOVIK_MEDIA_FIXTURES names, made beforehand.
inline std::string Fixtures() {
    if (const char* made = std::getenv("TOVIK_MEDIA_FIXTURES"); made && *made) return made;
    static TempFolder folder;
    static const bool made =
        std::system(
            ("'" TOVIK_PYTHON "' '" TOVIK_SOURCE_ROOT "/tests/media/make_fixtures.py' '" + folder.path + "'")
                .c_str()) == 0;
    if (!made) ADD_FAILURE() << "the fixture script failed (needs ImageMagick, sox and python3-pil)";
    return folder.path;
}
