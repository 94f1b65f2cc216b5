/*
 * Runs a script's `Shade` over the cells of a stage view, in an environment that the constructor
 * loads and the destructor releases. The object holds little more than the Lua state and the
 * reference to that environment. Since a call may destroy the shader or the view, Run works from
 * locals and two watches, and tests them before it touches either again.
 */
#include "world/Shader.h"

#include "core/Exception.h"
#include "script/Binding.h"
#include "script/ScriptHost.h"
#include "world/StageView.h"

namespace {

int ReleaseEnvironment(lua_State* L) {
    script::ReleaseScriptEnvironment(L, *static_cast<int*>(lua_touserdata(L, 1)));
    return 0;
}

} // namespace

Shader::Shader(lua_State* L, const std::string& path)
    : L(L), reference(script::LoadScriptEnvironment(L, path)) {}

Shader::~Shader() {
    // Protected: reading the global Tovik may run a metamethod, and a destructor raises nothing.
    if (!script::ScriptsStopped() && lua_cpcall(L, ReleaseEnvironment, &reference) != 0) lua_pop(L, 1);
}

void Shader::Run(StageView& view) {
    lua_State* const state = L;
    const Lifeline::Watch self = lifeline.Watched();
    const Lifeline::Watch viewLife = view.lifeline.Watched();
    const std::int32_t columns = view.Columns(), rows = view.Rows();
    script::StackGuard guard(state);
    script::PushEnvironment(state, reference);
    const int environment = lua_gettop(state);
    // The key pushed once: a lookup by a string already on the stack hashes nothing.
    lua_pushliteral(state, "Shade");
    const int shadeKey = lua_gettop(state);
    lua_pushliteral(state, "SMapTile");
    const int cellClass = lua_gettop(state);
    if (!self.Alive() || !viewLife.Alive()) return;
    // Carries the view's lifeline slot, so a cell box that a script keeps goes stale with the
    // view.
    const script::Box cellGuard{"SMapTile", nullptr, true, true, viewLife.index, viewLife.generation};
    for (std::int32_t x = 0; x < columns; ++x) {
        for (std::int32_t y = 0; y < rows; ++y) {
            if (!self.Alive() || !viewLife.Alive()) return;
            lua_pushvalue(state, shadeKey);
            lua_gettable(state, environment);
            // The lookup may run an __index metamethod that destroys the view. Only the view
            // matters here, as the rest of this step reads no member of the shader.
            if (!viewLife.Alive()) return;
            script::PushBoxGuardedLike(state, &view.At(x, y), true, "SMapTile", cellGuard, cellClass);
            if (script::ProtectedCall(state, 1, 0) != 0) script::ThrowCallFailure(state, guard.top);
        }
    }
}
