-- The luacheck standard of Tovik's script API. Generated from docs/api/*.lua by `make docs`: edit those files, not this one.
-- Use: luacheck --config docs/tovik.luacheckrc Content/Lua (from a game's folder, with the path
-- to this file), or copy this file to the game's folder as .luacheckrc.
stds.tovik = {
  globals = {
    Core = {
      other_fields = true,
      read_only = false,
    },
    Tovik = {
      other_fields = true,
      read_only = false,
    },
    Utilities = {
      other_fields = true,
      read_only = false,
    },
  },
  read_globals = {
    Bitmap = {
      fields = {
        Create = {},
      },
    },
    ButtonState = {
      fields = {
        JustPressed = {},
        JustReleased = {},
        Pressed = {},
        Released = {},
      },
    },
    Control = {
      fields = {
        Create = {},
      },
    },
    ControlType = {
      fields = {
        Joystick = {},
        Keyboard = {},
      },
    },
    Dialog = {
      fields = {
        Create = {},
      },
    },
    DialogBuilder = {
      fields = {
        Create = {},
      },
    },
    DialogReturn = {
      fields = {
        Close = {},
        IgnoreMouse = {},
        Ok = {},
        Redraw = {},
        RedrawAll = {},
        RedrawSelf = {},
        RequestFocus = {},
        UsedCharacter = {},
      },
    },
    DialogType = {
      fields = {
        Bitmap = {},
        Box = {},
        Button = {},
        CenterLabel = {},
        Check = {},
        Clear = {},
        EditBox = {},
        IconButton = {},
        LeftLabel = {},
        RadioButton = {},
        RightLabel = {},
        Textbox = {},
      },
    },
    Direction = {
      fields = {
        Down = {},
        Left = {},
        Max = {},
        Right = {},
        Up = {},
      },
    },
    DrawOrder = {
      fields = {
        First = {},
        Last = {},
        Max = {},
        Normal = {},
      },
    },
    Font = {
      fields = {
        Create = {},
      },
    },
    FontDrawType = {
      fields = {
        Centered = {},
        Left = {},
        Max = {},
        Right = {},
      },
    },
    ForEach = {
      fields = {
        Create = {},
      },
    },
    Game = {
      fields = {
        AbsolutePath = {},
        Argument = {},
        ArgumentTotal = {},
        Continue = {},
        Controls = {
          fields = {
            SaveToFile = {},
          },
          other_fields = true,
          read_only = false,
        },
        CurrentTime = {},
        ElapsedTime = {},
        Font = {
          fields = {
            Draw = {},
            DrawJustified = {},
            Height = {},
            Measure = {},
          },
        },
        GetObjectRegisteredPath = {},
        Input = {
          fields = {
            ClearKeyBuffer = {},
            JoystickButton = {},
            JoystickDirection = {},
            JoystickTotal = {},
            KeyState = {},
            LastKeyPressed = {},
            MouseButton = {},
            MouseDifference = {
              fields = {
                X = {
                  read_only = false,
                },
                Y = {
                  read_only = false,
                },
              },
            },
            MouseMoved = {},
            MouseXY = {
              fields = {
                X = {
                  read_only = false,
                },
                Y = {
                  read_only = false,
                },
              },
            },
          },
        },
        IsPaused = {},
        Loggy = {
          fields = {
            Write = {},
          },
        },
        Options = {
          fields = {
            SaveToFile = {},
          },
          other_fields = true,
          read_only = false,
        },
        Pause = {},
        Quit = {},
        RegisterObject = {},
        ScreenHeight = {},
        ScreenWidth = {},
        Screeny = {
          fields = {
            Add = {},
            Register = {},
            Total = {},
            Unregister = {},
          },
        },
        ShowMouse = {
          read_only = false,
        },
        UnregisterObject = {},
        Version = {},
      },
    },
    Graphics = {
      fields = {
        GetAlpha = {},
        GetBlue = {},
        GetGreen = {},
        GetRed = {},
        MakeColor = {},
        SetAdditiveBlender = {},
        SetAlphaBlender = {},
        SetSolidMode = {},
        SetTranslucentBlender = {},
      },
    },
    Key = {
      fields = {
        A = {},
        AbntC1 = {},
        Alt = {},
        AltGr = {},
        ArrowDown = {},
        ArrowLeft = {},
        ArrowRight = {},
        ArrowUp = {},
        At = {},
        B = {},
        Backquote = {},
        Backslash = {},
        Backslash2 = {},
        Backspace = {},
        C = {},
        CapsLock = {},
        Circumflex = {},
        CloseBrace = {},
        Colon = {},
        Colon2 = {},
        Comma = {},
        Command = {},
        Convert = {},
        D = {},
        Delete = {},
        E = {},
        End = {},
        Enter = {},
        Equals = {},
        Esc = {},
        F = {},
        F1 = {},
        F10 = {},
        F11 = {},
        F12 = {},
        F2 = {},
        F3 = {},
        F4 = {},
        F5 = {},
        F6 = {},
        F7 = {},
        F8 = {},
        F9 = {},
        G = {},
        H = {},
        Home = {},
        I = {},
        Insert = {},
        J = {},
        K = {},
        Kana = {},
        Kanji = {},
        L = {},
        LeftControl = {},
        LeftShift = {},
        LeftWindows = {},
        M = {},
        Max = {},
        Menu = {},
        Minus = {},
        Modifiers = {},
        N = {},
        NoConvert = {},
        NumLock = {},
        Number0 = {},
        Number1 = {},
        Number2 = {},
        Number3 = {},
        Number4 = {},
        Number5 = {},
        Number6 = {},
        Number7 = {},
        Number8 = {},
        Number9 = {},
        O = {},
        OpenBrace = {},
        P = {},
        Pad0 = {},
        Pad1 = {},
        Pad2 = {},
        Pad3 = {},
        Pad4 = {},
        Pad5 = {},
        Pad6 = {},
        Pad7 = {},
        Pad8 = {},
        Pad9 = {},
        PadDelete = {},
        PadEnter = {},
        PadEquals = {},
        PadMinus = {},
        PadPlus = {},
        PadSlash = {},
        PageDown = {},
        PageUp = {},
        Pause = {},
        PrintScreen = {},
        Q = {},
        Quote = {},
        R = {},
        RightControl = {},
        RightShift = {},
        RightWindows = {},
        S = {},
        ScrollLock = {},
        Semicolon = {},
        Slash = {},
        Space = {},
        Stop = {},
        T = {},
        Tab = {},
        Tilde = {},
        U = {},
        Unknown1 = {},
        Unknown2 = {},
        Unknown3 = {},
        Unknown4 = {},
        Unknown5 = {},
        Unknown6 = {},
        Unknown7 = {},
        Unknown8 = {},
        V = {},
        W = {},
        X = {},
        Y = {},
        Yen = {},
        Z = {},
      },
    },
    Map = {
      fields = {
        Create = {},
      },
    },
    MouseButton = {
      fields = {
        Left = {},
        Middle = {},
        Right = {},
      },
    },
    Point = {
      fields = {
        Create = {},
      },
    },
    PrimitiveMode = {
      fields = {
        Filled = {},
        Lined = {},
      },
    },
    Rectangle = {
      fields = {
        Create = {},
      },
    },
    Sample = {
      fields = {
        Create = {},
      },
    },
    SampleWave = {
      fields = {
        Sine = {},
        Square = {},
        Triangle = {},
      },
    },
    SpriteSheet = {
      fields = {
        Create = {},
      },
    },
    Stage = {
      fields = {
        Create = {},
      },
    },
    State = {
      fields = {
        Create = {},
        ToTable = {},
      },
    },
    TileSheet = {
      fields = {
        Create = {},
      },
    },
    TileSheetTile = {
      fields = {
        Create = {},
      },
    },
  },
}
-- Lua 5.1 as the engine opens it: every standard library but io.
std = "lua51+tovik"
not_globals = { "io" }
-- The engine hands `core` to every Core function; most do not need it; nor do many callbacks their `self`.
ignore = { "212/core", "212/self" }
-- A game's tests (Tests/*.lua, run by tovik-test) also see the test runner's functions.
stds["tovik-test"] = { read_globals = { describe = {}, it = {}, expect = {},
  Frames = { fields = { Run = {}, Pixel = {}, Save = {}, Compare = {} } },
  Replay = { fields = { Run = {} } } } }
files["Tests/"] = { std = "+tovik-test" }
files["**/Tests/"] = { std = "+tovik-test" }
