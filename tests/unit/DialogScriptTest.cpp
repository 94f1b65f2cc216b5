// What dialogs own and release, checked from the outside: click functions leave the registry
// with their last copy, and a font handed to an array goes with it.
#include "ScriptFixture.h"

namespace {

class DialogScript : public ScriptFixture {
  protected:
    // The functions the registry holds: click functions are kept there while a button needs them.
    int RegistryFunctions() {
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, LUA_REGISTRYINDEX)) {
            if (lua_isfunction(L, -1)) ++count;
            lua_pop(L, 1);
        }
        return count;
    }
    void Collect() { Ok("collectgarbage() collectgarbage()"); }
};

TEST_F(DialogScript, ClickFunctionsAreReleasedWithTheirLastCopy) {
    Collect();
    const int before = RegistryFunctions();
    Ok(R"(
        arrays = {}
        for i = 1, 50 do
            local button = Dialog.Create(DialogType.Button)
            button.OnClick = function() return i end
            button.OnClick = function() return i + 1 end -- the first one is released at once
            local builder = DialogBuilder.Create()
            builder:Add(button)
            builder:Add(button)
            arrays[i] = builder:Compile()
            builder:Compile()
        end)");
    Collect();
    // Only the arrays kept hold their functions, one per button.
    EXPECT_EQ(RegistryFunctions(), before + 50);
    EXPECT_EQ(Run("for i = 1, 50 do assert(arrays[i][1].OnClick() == i + 1) end"), std::nullopt);
    Ok("arrays = nil");
    Collect();
    EXPECT_EQ(RegistryFunctions(), before);
}

TEST_F(DialogScript, AnOwnedFontLivesAsLongAsTheArray) {
    const std::string create = std::string("Font.Create('") + TOVIK_FONT_PCX + "')";
    Ok("a = DialogBuilder.Create():Compile() f = " + create + " a:SetFont(f, true)");
    // The script's box no longer owns it: collecting a copy of the box changes nothing.
    Ok("local g = a.Font g = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Run("assert(f.Height == 8 and a.Font.Height == 8)"), std::nullopt);
    // Setting the same font again keeps it; a new one destroys it.
    Ok("a:SetFont(f) a:SetFont(f, true)");
    EXPECT_EQ(Run("assert(f.Height == 8)"), std::nullopt);
    Ok("a:SetFont(" + create + ")");
    EXPECT_NE(Run("return f.Height"), std::nullopt);
    // An array destroys a font it owns when it goes, once.
    Ok("f = " + create + " a:SetFont(f, true) a = nil collectgarbage() collectgarbage()");
    EXPECT_NE(Run("return f.Height"), std::nullopt);
}

TEST_F(DialogScript, FontsOwnedElsewhereAreNotTakenOver) {
    const std::string create = std::string("Font.Create('") + TOVIK_FONT_PCX + "')";
    Ok("a = DialogBuilder.Create():Compile() b = DialogBuilder.Create():Compile() f = " + create +
       " a:SetFont(f, true)");
    EXPECT_NE(Error("b:SetFont(f, true)").find("font is already owned"), std::string::npos);
    // Used without ownership it reads as gone once its owner destroyed it.
    Ok("b:SetFont(f) a = nil collectgarbage() collectgarbage()");
    EXPECT_NE(Error("return b.Font.Height").find("expected valid Font, got null"), std::string::npos);
}

TEST_F(DialogScript, EveryKeyOfEveryKindTakesAnyValue) {
    // Reads and writes of every key with values of every kind, on every kind of element, then
    // copies of what is left: each either works or is a script error.
    EXPECT_EQ(Run(R"(
        local keys = { "X", "Y", "XY", "Width", "Height", "Exit", "Selected", "GotFocus", "GotMouse", "Hidden",
                       "Disabled", "Dirty", "Foreground", "Background", "Key", "Text", "TextLength", "Group",
                       "Style", "Bitmap", "SelectedIcon", "DisabledIcon", "Push", "Indent", "OnClick", 1, {} }
        local values = { nil, true, 0, -1, 1, 2^31, -2^31, 1e300, 0/0, "", string.rep("\195\169", 3000), "a\0b",
                         {}, print, Point.Create(-5, 7), Game }
        local builder = DialogBuilder.Create()
        for _, type in ipairs({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11 }) do
            local element = Dialog.Create(type)
            for _, key in ipairs(keys) do
                pcall(function() return element[key] end)
                for i = 1, 16 do pcall(function() element[key] = values[i] end) end
                pcall(function() element[key] = Bitmap.Create(3, 3) end)
                pcall(function() return element[key] end)
            end
            builder:Add(element)
        end
        local array = builder:Compile()
        for i = 0, 10 do for _, key in ipairs(keys) do pcall(function() return array[i][key] end) end end
        builder = nil array = nil
        collectgarbage() collectgarbage()
    )"),
              std::nullopt);
}

} // namespace
