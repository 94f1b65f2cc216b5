// A screen whose callbacks are the functions of a script table: a screen file N.lua runs in an
// environment of its own, held in the global table `Tovik` under `reference`, and defines the
// table N there. Every callback is optional.
#pragma once
#include <lua.hpp>

#include <string>

#include "core/Lifeline.h"
#include "screens/Screen.h"

class Screeny;

namespace ZLua::ZScreen {

class LScreen : public Screen {
  public:
    // `path` is the screen's script file, named in errors.
    LScreen(Screeny& manager, int reference, lua_State* luaState, std::string globalTableName,
            std::string name, std::string path = {});
    // Releases the environment reference if Close did not.
    ~LScreen() override;

    // Calls Initialize(table), then reads table.IsPopup once: when it is not nil, its truth
    // value says whether this screen is a popup.
    void Initialize() override;
    // Sets table.Reference and table.Remove (a Screen value that asks for this screen's removal
    // when called), then calls Update(table, covered, top).
    void Update(bool covered, bool top) override;
    void HandleInput(Input& input) override;
    void Draw(Bitmap& target) override;
    // Calls Destroy(table), then releases the environment reference.
    void Close() override;

    Screeny& Manager() { return manager; }
    int Reference() const { return reference; }
    const std::string& Name() const { return name; }
    const char* GlobalTableName() const { return globalTableName.c_str(); }
    // Pushes the Screen value of this screen: one borrowed box, made once.
    void PushRemoveValue(lua_State* L);

    // One callback call; defined beside the protected code that runs it.
    struct Call;

    Lifeline lifeline;

  private:
    // Fetches the script table and calls the callback in protected mode. Throws
    // Exception(error text, "Syntax error?") when the call fails, and Exception(..., "Logic
    // error?") when the global table, the environment or the script table is missing (the
    // terminal also gets the file) or the callback is not a function ("Title.lua:
    // Title.Update: attempt to call a number value").
    void Run(Call& call);
    void Release();

    Screeny& manager;
    int reference;
    lua_State* luaState;
    std::string globalTableName;
    std::string name;
    std::string path;
    int removeBox = LUA_NOREF; // registry reference of the Screen value handed to the script
    bool released = false;
};

} // namespace ZLua::ZScreen
