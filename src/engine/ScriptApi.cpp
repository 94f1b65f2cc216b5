// The one list that publishes the whole script API into a Lua state.
#include "engine/ScriptApi.h"

#include "graphics/Registration.h"
#include "input/Registration.h"
#include "script/Enumerations.h"
#include "script/Registration.h"
#include "state/Registration.h"
#include "world/Registration.h"

namespace script {

void RegisterScriptApi(lua_State* L) {
    // The classes in the order scripts and tools may rely on; later subsystems add theirs here.
    void (*const classes[])(lua_State*) = {
        RegisterBitmapClass, RegisterControlClass,    RegisterControlsClass,  RegisterFontClass,
        RegisterGameClass,   RegisterGameObjectClass, RegisterGraphicsTable,  RegisterInputClass,
        RegisterLoggyClass,  RegisterMapClass,        RegisterMapTileClass,   RegisterObjectorClass,
        RegisterPointClass,  RegisterRectangleClass,  RegisterSMapTileClass,  RegisterStageClass,
        RegisterSTableClass, RegisterStateClass,      RegisterTileSheetClass, RegisterTileSheetTileClass,
    };
    for (auto registerClass : classes)
        registerClass(L);
    RegisterEnumerations(L);
    OpenStandardLibraries(L);
}

} // namespace script
