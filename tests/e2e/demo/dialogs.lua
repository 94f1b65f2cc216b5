-- Every kind of dialog in the demo game without a window: a dialog stepped every frame runs, the
-- demo's own options dialog (F2, a Popup) and the dialogs that wait for input (DoDialog, Alert)
-- take their input from a recording, and with nothing to answer them they fail with a clear error.
-- Run by tests/e2e/test_demo_dialogs.sh, which writes the recordings into the game folder.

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

-- Runs `each` inside every frame's Core.Update (after the demo's own) while `run` runs frames.
local function duringFrames(each, run)
    local update = Core.Update
    Core.Update = function(core)
        update(core)
        each()
    end
    local ok, result = pcall(run)
    Core.Update = update
    if not ok then error(result, 0) end
    return result
end

describe("a dialog stepped every frame", function()
    it("runs in the demo's frames, drawn again each time", function()
        local dialog = yesNo()
        dialog.Buffer = Bitmap.Create(640, 480)
        local steps = 0
        expect(duringFrames(function()
            if dialog:Update() then steps = steps + 1 end
            dialog:Redraw()
        end, function() return Frames.Run(5) end)).to_be(5)
        expect(steps).to_be(5)
    end)
end)

describe("dialogs that wait for input", function()
    for _, call in ipairs({ "DoDialog", "Popup", "Alert" }) do
        it(call .. " with nothing to answer it is a script error", function()
            local dialog = yesNo()
            expect(function()
                if call == "Alert" then return dialog:Alert("Really?", "Yes", "No", Key.Y, Key.N) end
                return dialog[call](dialog)
            end).to_fail(
                ":%d+: A dialog that waits for input %(DoDialog, Popup, Alert%) can't run without a window%.\n")
        end)
    end

    it("the options dialog (F2) in a recording without its steps fails naming the recording", function()
        expect(function() Replay.Run("f2.rec") end)
            .to_fail("f2%.rec has no more input for the dialog open in frame 2%.")
    end)

    it("the options dialog (F2) takes its clicks from the recording", function()
        local before = Game.Options.EnableAdditiveBlending
        -- F2 in frame 1 opens the demo's Popup; its steps tick "Additive blending" and press OK.
        expect(Replay.Run("options.rec")).to_be(4)
        expect(Game.Options.EnableAdditiveBlending).to_be(not before)
    end)

    it("DoDialog answers with the button the recording clicks", function()
        local answer
        local open = function() answer = yesNo():DoDialog() end
        expect(duringFrames(function()
            if open then open(); open = nil end
        end, function() return Replay.Run("dodialog.rec") end)).to_be(3)
        expect(answer).to_be(2)
    end)

    it("Alert answers with the button the recording clicks", function()
        local answer
        local open = function() answer = yesNo():Alert("Really?", "Yes", "No", Key.Y, Key.N) end
        expect(duringFrames(function()
            if open then open(); open = nil end
        end, function() return Replay.Run("alert.rec") end)).to_be(3)
        expect(answer).to_be(2)
    end)
end)
