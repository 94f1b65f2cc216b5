-- docs/api/sound.lua
return {
  classes = {
    {
      name = "Sample",
      summary = "A digital sound, loaded from a file or synthesised as a run of tone segments; played through the library's voices and saved as a RIFF WAVE file.",
      properties = {},
      statics = {
        { name = "Create", summary = "Loads a sound file: WAV (8, 16, 24 and 32-bit PCM, float, u-law, a-law, ADPCM, the extensible header, streamed sizes), Ogg Vorbis, Opus, FLAC, AIFF or VOC, recognised by the file's bytes, not its name. 8-bit and 16-bit PCM load sample for sample; other encodings become 16-bit, rounded (the conversion, or why a file was refused, is written to Logs/Debug.log and the terminal). Or synthesises an 8-bit mono sample: `length` samples at `rate` per second, in which rate x duration samples are split into one equal segment per frequency, each starting at phase 0. Square is a rising ramp (x x amplitude + offset), Sine sin(2 pi x) x amplitude + offset, Triangle asin(sin(2 pi x)) x amplitude + offset, where x is n / rate x frequency; each value is truncated and its low 8 bits stored. Offset and amplitude use their low 8 bits. Samples no segment reaches stay 0.",
          signatures = {
            { params = { { "path", "string" } }, returns = { "Sample" } },
            { params = { { "rate", "integer" }, { "length", "integer" }, { "duration", "integer" }, { "wave", "SampleWave" },
                         { "offset", "integer" }, { "amplitude", "integer" }, { "frequencies", "table" } },
              returns = { "Sample" } },
          },
          errors = { "\"file couldn't be found or something\"", "\"expected argument #7 to be a table!\"",
                     "\"invalid enumeration value\"", "\"Couldn't allocate sample.\\nInvalid rate?\" (rate not 1 to 524287)",
                     "\"Couldn't allocate sample.\\nInvalid length?\" (length below 1)",
                     "\"Couldn't allocate sample.\\nOut of memory?\" (length over 8388608, or no memory)" } },
      },
      methods = {
        { name = "Play", summary = "Starts a voice playing the sample: volume and pan 0 to 255 (pan 0 left, 255 right), frequency 1000 for the recorded pitch; loops when `loop` is true. Values out of range are clamped. Returns the voice, negative when none was free; without a sound card the silent driver plays nothing and returns 0.",
          signatures = { { params = { { "volume", "integer" }, { "pan", "integer" }, { "frequency", "integer" }, { "loop?", "boolean" } },
                           returns = { "integer" } } } },
        { name = "Adjust", summary = "Changes the voice playing this sample, if any, with the arguments of Play.",
          signatures = { { params = { { "volume", "integer" }, { "pan", "integer" }, { "frequency", "integer" }, { "loop?", "boolean" } },
                           returns = {} } } },
        { name = "Stop", summary = "Stops every voice playing this sample.",
          signatures = { { params = {}, returns = {} } } },
        { name = "SaveToFile", summary = "Writes the sample as a RIFF WAVE file (PCM, 8 or 16 bits, mono or stereo). The file is replaced only when the whole write succeeded.",
          signatures = { { params = { { "path", "string" } }, returns = {} } },
          errors = { "\"<path> couldn't be written.\\nOut of disk space? Invalid permissions?\"" } },
      },
    },
  },
  enumerations = {},
}
