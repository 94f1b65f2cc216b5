#include "screens/Screeny.h"

#include <algorithm>
#include <exception>

#include "core/Exception.h"
#include "script/Binding.h"

Screeny::Screeny(IEngineLog& log, Input& input, lua_State* const& luaState)
    : IManager(log), input(input), luaState(luaState) {}

Screeny::~Screeny() {
    // Popped one at a time: a screen's Destroy may still add screens, which go the same way.
    while (!screens.empty()) {
        std::unique_ptr<Screen> screen = std::move(screens.back());
        screens.pop_back();
        if (script::ScriptsStopped()) continue; // a failed run: the screen goes without its Destroy
        try {
            screen->Close();
        } catch (const Exception& error) {
            log.Log("Couldn't destroy screen.\n" + error.Message() + " (" + error.Reason() + ")\n");
        } catch (const std::exception& error) {
            log.Log(std::string("Couldn't destroy screen.\n") + error.what() + "\n");
        }
    }
    removals.clear();
    registered.clear();
}

void Screeny::Register(std::string name, std::string path) {
    registered[std::move(name)] = std::move(path);
}

void Screeny::Unregister(const std::string& name) {
    registered.erase(name);
}

const std::string* Screeny::RegisteredPath(const std::string& name) const {
    const auto found = registered.find(name);
    return found == registered.end() ? nullptr : &found->second;
}

void Screeny::Push(std::unique_ptr<Screen> screen) {
    Screen& added = *screen;
    screens.push_back(std::move(screen));
    added.Initialize();
}

void Screeny::RequestRemoval(Screen& screen) {
    const bool onStack =
        std::any_of(screens.begin(), screens.end(), [&](const auto& held) { return held.get() == &screen; });
    // Also keeps a screen that is being closed from asking again: its address could belong to
    // a new screen by the time the request was handled.
    if (!onStack || std::find(removals.begin(), removals.end(), &screen) != removals.end()) return;
    removals.push_back(&screen);
}

void Screeny::Update(bool active) {
    // The walk covers the screens that were there when it began; screens added meanwhile go on
    // top and are first updated next frame. Nothing leaves the stack before the walk ends.
    const std::size_t count = screens.size();
    if (active) {
        bool covered = false;
        for (std::size_t position = count; position-- > 0;) {
            Screen& screen = *screens[position];
            const bool top = position == count - 1;
            if (top && !covered) screen.HandleInput(input);
            screen.Update(covered, top);
            if (!screen.IsPopup()) covered = true;
        }
    }
    ProcessRemovals();
}

void Screeny::ProcessRemovals() {
    while (!removals.empty()) {
        Screen* target = removals.back();
        removals.pop_back();
        const auto found = std::find_if(screens.begin(), screens.end(),
                                        [&](const auto& held) { return held.get() == target; });
        if (found == screens.end()) continue;
        std::unique_ptr<Screen> removed = std::move(*found);
        screens.erase(found);
        removed->Close(); // a failure ends the frame; the screen is deleted on the way out
    }
    removals.clear();
}

void Screeny::Draw(Bitmap& target) {
    // From the top down; a screen's Draw may add screens on top, which leaves the lower
    // positions where they were.
    for (std::size_t position = screens.size(); position-- > 0;) {
        Screen& screen = *screens[position];
        screen.Draw(target);
        if (!screen.IsPopup()) break;
    }
}
