// The one list that publishes the whole script API into a Lua state.
#include "engine/ScriptApi.h"

#include "files/Registration.h"
#include "graphics/Registration.h"
#include "gui/Registration.h"
#include "input/Registration.h"
#include "screens/Registration.h"
#include "script/Enumerations.h"
#include "script/Registration.h"
#include "sound/Registration.h"
#include "state/Registration.h"
#include "world/Registration.h"

namespace script {

void RegisterScriptApi(lua_State* L) {
    // The classes in the order scripts and tools may rely on; later subsystems add theirs here.
    // clang-format off
    void (*const classes[])(lua_State*) = {
        RegisterBitmapClass,
        RegisterControlClass,
        RegisterControlsClass,
        RegisterDialogArrayClass,
        RegisterDialogBuilderClass,
        RegisterDialogClass,
        RegisterFontClass,
        RegisterForEachClass,
        RegisterGameClass,
        RegisterGameObjectClass,
        RegisterGraphicsTable,
        RegisterInputClass,
        RegisterLoggyClass,
        RegisterMapClass,
        RegisterMapTileClass,
        RegisterObjectorClass,
        RegisterPointClass,
        RegisterRectangleClass,
        RegisterSampleClass,
        RegisterScreenClass,
        RegisterScreenyClass,
        RegisterSMapTileClass,
        RegisterSpriteSheetClass,
        RegisterSTableClass,
        RegisterStageClass,
        RegisterStateClass,
        RegisterTileSheetClass,
        RegisterTileSheetTileClass,
    };
    // clang-format on
    for (auto registerClass : classes)
        registerClass(L);
    RegisterEnumerations(L);
    OpenStandardLibraries(L);
}

} // namespace script
