// The screen manager: a stack of screens, bottom first. Every frame the top screen gets the
// input, every screen is updated from the top down, the screens that asked to go are deleted,
// and the stack is drawn from the top down to the first screen that is not a popup.
#pragma once
#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IManager.h"
#include "core/Lifeline.h"
#include "screens/Screen.h"

class Input;

class Screeny : public IManager {
  public:
    // `luaState` is the engine's Lua state, which comes to life after the managers: it is read
    // only when a script screen is added.
    Screeny(IEngineLog& log, Input& input, lua_State* const& luaState);
    // Deletes the screens from the top down; a screen whose Close fails is logged and deleted.
    ~Screeny() override;

    void Update(bool active) override;
    void Draw(Bitmap& target) override;

    // Screen types known by name; a new path replaces the old one.
    void Register(std::string name, std::string path);
    void Unregister(const std::string& name);
    // The path registered under `name`, or null.
    const std::string* RegisteredPath(const std::string& name) const;

    // Puts the screen on top of the stack and initialises it; the screen stays on the stack when
    // its Initialize throws.
    void Push(std::unique_ptr<Screen> screen);
    // The screen goes at the end of this frame's update; asking twice, or for a screen no longer
    // on the stack, changes nothing.
    void RequestRemoval(Screen& screen);
    // Screens on the stack, those waiting for removal included.
    int Total() const { return static_cast<int>(screens.size()); }

    lua_State* LuaState() const { return luaState; }

    Lifeline lifeline;

  private:
    void ProcessRemovals();

    Input& input;
    lua_State* const& luaState;
    std::vector<std::unique_ptr<Screen>> screens;
    std::vector<Screen*> removals;
    std::map<std::string, std::string> registered;
};
