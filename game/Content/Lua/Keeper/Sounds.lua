-- Sound effects, synthesised at start instead of loaded from files. Sample.Create(rate, length,
-- duration, wave, offset, amplitude, frequencies) makes `length` 8-bit samples at `rate` per
-- second; the first rate x duration of them are split into one tone per frequency.
local Sounds = {}

local samples = {}

-- A sound of `seconds` that plays each frequency in turn, for equal parts of the time.
local function Tones(seconds, wave, amplitude, frequencies)
    local rate = 11025
    return Sample.Create(rate, math.floor(rate * seconds), seconds, wave, 128, amplitude, frequencies)
end

function Sounds.Make()
    samples.pick = Tones(0.15, SampleWave.Sine, 90, { 880, 1320 })
    samples.bite = Tones(0.3, SampleWave.Square, 60, { 110, 90 })
    samples.level = Tones(0.6, SampleWave.Sine, 90, { 523, 659, 784, 1047 })
    samples.over = Tones(0.9, SampleWave.Triangle, 80, { 392, 330, 262 })
    samples.start = Tones(0.5, SampleWave.Sine, 90, { 660, 990 })
    samples.pause = Tones(0.5, SampleWave.Triangle, 40, { 330, 220, 330, 220 })
end

-- Plays a sound by name unless the options turned sound effects off. Volume 0 to 255, pan 128
-- is the middle, frequency 1000 the recorded pitch.
function Sounds.Play(name, pitch)
    local found, on = pcall(function() return Game.Options.SoundEffects end)
    if found and not on then return end
    samples[name]:Play(200, 128, pitch or 1000)
end

return Sounds
