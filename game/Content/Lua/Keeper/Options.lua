-- The options dialog (F2): three switches kept in the options (Data/Game/Options.state, which
-- the engine loads at start and saves when the game ends normally).
local Options = {}

-- An option's value, or `default` when the options file does not have it yet: reading a missing
-- key is an error.
function Options.Get(name, default)
    local found, value = pcall(function() return Game.Options[name] end)
    if found then return value end
    return default
end

function Options.Open()
    local white, blue = Graphics.MakeColor(255, 255, 255), Graphics.MakeColor(0, 64, 128)
    local builder = DialogBuilder.Create()
    -- The builder keeps a copy of each element: everything is set before it is added.
    local function Add(type, x, y, width, height, text, key, selected, onClick)
        local element = Dialog.Create(type)
        element.X, element.Y, element.Width, element.Height = x, y, width, height
        if text then element.Text = text end
        if key then element.Key = key end
        element.Selected = selected
        if onClick then element.OnClick = onClick end
        builder:Add(element)
    end
    Add(DialogType.Box, 170, 150, 300, 175)
    Add(DialogType.CenterLabel, 170, 160, 300, 10, "Options")
    Add(DialogType.Check, 190, 190, 14, 14, nil, Key.A, Options.Get("EnableAdditiveBlending", true))
    Add(DialogType.LeftLabel, 212, 193, 200, 10, "&Additive blending")
    Add(DialogType.Check, 190, 215, 14, 14, nil, Key.T, Options.Get("EnableTranslucentBlending", true))
    Add(DialogType.LeftLabel, 212, 218, 200, 10, "&Translucent blending")
    Add(DialogType.Check, 190, 240, 14, 14, nil, Key.S, Options.Get("SoundEffects", true))
    Add(DialogType.LeftLabel, 212, 243, 200, 10, "&Sound effects")
    local menu = nil
    local function Save()
        -- menu[i] is the live element i (from 0) of the running dialog.
        Game.Options.EnableAdditiveBlending = menu[2].Selected
        Game.Options.EnableTranslucentBlending = menu[4].Selected
        Game.Options.SoundEffects = menu[6].Selected
        Game.Loggy:Write("Options saved: additive " .. tostring(menu[2].Selected) .. ", translucent " ..
            tostring(menu[4].Selected) .. ", sound " .. tostring(menu[6].Selected) .. "\n")
        return DialogReturn.Close
    end
    Add(DialogType.Button, 200, 285, 100, 24, "&OK", Key.O, nil, Save)
    Add(DialogType.Button, 340, 285, 100, 24, "&Cancel", Key.C)
    menu = builder:Compile()
    menu:SetColors(white, blue)
    menu:SetFont(Game.Font)
    Game.Loggy:Write("Options menu open\n")
    Game.Loggy:Write("Options menu closed by element " .. menu:Popup() .. "\n")
    Game.Input:ClearKeyBuffer()
end

return Options
