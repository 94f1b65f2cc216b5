-- Every kind of dialog in the demo game without a window: a dialog stepped every frame runs, the
-- demo's own options dialog (F2, a Popup) and the dialogs that wait for input (DoDialog, Alert)
-- take their input from a recording (a file each: a recording plays from the game's start), and
-- with nothing to answer them they fail with a clear error.
-- Run by tests/e2e/test_demo_dialogs.sh, which writes the recordings into the game folder.

local helpers = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "helpers.lua")
local yesNo, duringFrames = helpers.yesNo, helpers.duringFrames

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
end)
