-- Dialogs without a window: stepped ones run, modal ones answer from a recording or fail clearly.
local function yesNo()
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

describe("a dialog stepped once a frame", function()
    it("runs, into its buffer or the screen", function()
        local dialog = yesNo()
        for _ = 1, 3 do
            expect(dialog:Update()).to_be(true)
        end
        dialog.Buffer = Bitmap.Create(640, 480)
        expect(dialog:Update()).to_be(true)
        dialog:Redraw()
    end)
end)

describe("a dialog that waits for input", function()
    for _, call in ipairs({ "DoDialog", "Popup", "Alert" }) do
        it(call .. " fails with a clear error when nothing answers it", function()
            local dialog = yesNo()
            expect(function()
                if call == "Alert" then return dialog:Alert("Really?", "Yes", "No", Key.Y, Key.N) end
                return dialog[call](dialog)
            end).to_fail("can't run without a window")
        end)
    end
    it("is answered by the dialog steps of a replay", function()
        local dialog = yesNo()
        Walker.dialog = function() return dialog:Popup() end
        expect(Replay.Run("dialog.rec")).to_be(3)
        expect(Walker.answer).to_be(2)
    end)
    it("an alert too", function()
        local dialog = yesNo()
        Walker.dialog = function() return dialog:Alert("Really?", "Yes", "No", Key.Y, Key.N) end
        expect(Replay.Run("alert.rec")).to_be(3)
        expect(Walker.answer).to_be(2)
    end)
    it("stops the replay with an error when the steps run out", function()
        local dialog = yesNo()
        Walker.dialog = function() return dialog:DoDialog() end
        expect(function() Replay.Run("walk.rec") end).to_fail("has no more input for the dialog open in frame 1")
    end)
end)
