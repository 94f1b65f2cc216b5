-- The dialog the dialog tests open: a box with "Yes" (Y) and "No" (N) buttons.
return function()
    local builder = DialogBuilder.Create()
    local box = Dialog.Create(DialogType.Box)
    box.X, box.Y, box.Width, box.Height = 100, 100, 200, 120
    builder:Add(box)
    local button = Dialog.Create(DialogType.Button)
    button.X, button.Y, button.Width, button.Height = 120, 180, 60, 20
    button.Text, button.Key = "Yes", Key.Y
    builder:Add(button)
    button.X, button.Text, button.Key = 200, "No", Key.N
    builder:Add(button)
    local dialog = builder:Compile()
    dialog:SetColors(Graphics.MakeColor(255, 255, 0), Graphics.MakeColor(0, 0, 128))
    return dialog
end
