// Stages driven from scripts: creation and synchronisation, the camera, shaders over the view,
// the order of drawing, the ownership of maps and tile sheets, and what is left once a stage goes.
#include <array>
#include <fstream>

#include "GraphicsFixture.h"
#include "MediaFixtures.h"

namespace {

// The stage script most tests use: its table takes every field of the global Setup, and its
// functions call the hooks Setup names (Initialize also keeps the table and the stage box).
const char* const fieldScript = R"(
Field = {}
for key, value in pairs(Setup) do Field[key] = value end
function Field.Initialize(self, stage)
    Hooks.Table, Hooks.Initialized = self, stage
    if Setup.OnInitialize then Setup.OnInitialize(self, stage) end
end
function Field.Update(self, elapsed) if Setup.OnUpdate then Setup.OnUpdate(self, elapsed) end end
function Field.Draw(self, target, at) if Setup.OnDraw then Setup.OnDraw(self, target, at) end end
)";

// Shaders: Count counts its calls, Call hands each cell to Hooks.Shade (or Hooks.Shade2 for
// Call2), Bad fails, None defines no Shade.
const struct {
    const char* file;
    const char* text;
} shaderScripts[] = {
    {"Count.lua", "function Shade(c) Hooks.Shaded = Hooks.Shaded + 1 end"},
    {"Call.lua", "function Shade(c) Hooks.Shade(c) end"},
    {"Call2.lua", "function Shade(c) Hooks.Shade2(c) end"},
    {"Bad.lua", "function Shade(c) error('no paint', 0) end"},
    {"None.lua", "local nothing = 1"},
};

// An object that draws itself through Hooks.ObjectDraw and counts its updates and destruction.
const char* const moverScript = R"(
Mover = {}
function Mover.Initialize(self, box, spec)
    self.Box = box
    for key, value in pairs(spec or {}) do self[key] = value end
end
function Mover.Update(self) Hooks.Updated = Hooks.Updated + 1 end
function Mover.Draw(self, target, camera) if Hooks.ObjectDraw then Hooks.ObjectDraw(self, target, camera) end end
function Mover.Destroy(self) Hooks.Destroyed = Hooks.Destroyed + 1 end
)";

// Tile n: border B(n), inner I(n). The default map is 2 x 2 with tiles 0 1 / 2 3, drawn in
// 4 x 4 pixel cells through a 2 x 2 camera into Target (16 x 8, cleared to colour 7).
const char* const helpers = R"(
Tovik = {} Utilities = {}
function Utilities.DuplicateGlobalTable() local t = {} for k, v in pairs(_G) do t[k] = v end return t end
Hooks = { Shaded = 0, Updated = 0, Destroyed = 0 }
function B(n) return Graphics.MakeColor(10 + n, 20, 30, 255) end
function I(n) return Graphics.MakeColor(100 + n, 110, 120, 255) end
function MakeSheet(count)
    local sheet = TileSheet.Create()
    for n = 0, count - 1 do sheet:Add(TileSheetTile.Create(B(n), I(n), n)) end
    return sheet
end
function MakeMap(w, h)
    local map = Map.Create(w, h)
    for y = 0, h - 1 do for x = 0, w - 1 do map:GetTileAtXY(Point.Create(x, y)).Index = x + y * w end end
    return map
end
Target = Bitmap.Create(16, 8, 7)
At = Point.Create(0, 0)
function NewStage(fields, file, state)
    Setup = { Map = MakeMap(2, 2), TileSheet = MakeSheet(4), TileWidth = 4, TileHeight = 4,
              CameraWidth = 2, CameraHeight = 2 }
    for key, value in pairs(fields or {}) do Setup[key] = value end
    return Stage.Create(state or State.Create(), Folder .. (file or 'Field.lua'))
end
function Kill(stage) getmetatable(stage).__gc(stage) end
)";

class StageTest : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        Write("Field.lua", fieldScript);
        Write("Bare.lua", "Bare = { Map = Map.Create(1, 1), TileSheet = TileSheet.Create(), TileWidth = 1, "
                          "TileHeight = 1, CameraWidth = 1, CameraHeight = 1 }");
        Write("NoTable.lua", "local nothing = 1");
        Write("Mover.lua", moverScript);
        for (const auto& shader : shaderScripts)
            Write(shader.file, shader.text);
        Ok("Folder = '" + folder + "'");
        Ok(helpers);
        Ok("Game:RegisterObject(Folder .. 'Mover.lua', 'Mover')");
    }
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(folder + file, std::ios::binary | std::ios::trunc) << text;
    }
    int Pixel(int x, int y) { return getpixel(Surface("Target"), x, y); }
    int Colour(const std::string& expression) { return std::stoi(Eval(expression)); }
};

TEST_F(StageTest, CreationReadsTheScriptTableAfterInitialize) {
    Ok("S = NewStage({ TileWidth = 5, TileHeight = 6, CameraWidth = 3, CameraHeight = 2, "
       "  OnInitialize = function(self, stage) "
       "    Seen = table.concat({ stage.CameraXY.X, stage.CameraWidth, stage.CameraHeight, "
       "tostring(stage.Map) }, ' ') "
       "    stage:MoveCamera(2, -1) end })");
    EXPECT_EQ(Eval("Seen"), "0 0 0 nil") << "nothing is synchronised while Initialize runs";
    EXPECT_EQ(Eval("S.TileWidth .. ' ' .. S.TileHeight .. ' ' .. S.CameraWidth .. ' ' .. S.CameraHeight"),
              "5 6 3 2");
    EXPECT_EQ(Eval("S.Camera.X .. ' ' .. S.Camera.Y .. ' ' .. S.Camera.Width .. ' ' .. S.Camera.Height"),
              "2 -1 3 2");
    EXPECT_EQ(Eval("S.CameraXY.X .. ' ' .. S.CameraXY.Y"), "2 -1");
    EXPECT_EQ(Eval("rawequal(S.Map, Setup.Map) or S.Map.Width == 2"), "true");
    EXPECT_EQ(Eval("getmetatable(S.Objector).__name .. ' ' .. getmetatable(S.State).__name"),
              "Objector State");
    EXPECT_EQ(Eval("Hooks.Initialized.TileWidth"), "5") << "Initialize's box is the stage";
    EXPECT_EQ(Message("S.TileWidth = 1"), "attempt to index global 'S' (a userdata value)");
    EXPECT_EQ(Message("return S.Nothing"), "Nothing is an invalid index");
    // The State is handed back, and kept alive by the stage.
    Ok("local st = State.Create() st.Level = 'one' S2 = NewStage({}, nil, st)");
    Ok("collectgarbage() collectgarbage()");
    EXPECT_EQ(Eval("S2.State.Level"), "one");
}

TEST_F(StageTest, CreationAndSynchronisationErrors) {
    const struct {
        const char* fields;
        const char* file;
        const char* error;
    } cases[] = {
        {"{ CameraWidth = 0 }", nullptr, "Width is less than one.\nLogic error?"},
        {"{ CameraHeight = -1 }", nullptr, "Height is less than one.\nLogic error?"},
        {"{ Shaders = 'Count.lua' }", nullptr, "Expect me to index a non-table?\nLogic error?"},
        {"{ Map = 5 }", nullptr, "bad argument #-1 to '?' (Map expected, got number)"},
        {"{ TileSheet = Map.Create(1, 1) }", nullptr,
         "bad argument #-1 to '?' (TileSheet expected, got userdata)"},
        // Fields the file defines wrongly are named with the file and the table.
        {"{ TileWidth = 'wide' }", nullptr,
         "Field.lua: Field.TileWidth: number expected, got string\nLogic error?"},
        {"{ CameraWidth = false }", nullptr, "Field.lua: Field.CameraWidth: number expected, got boolean"},
        {"{ Map = 'missing.map' }", nullptr,
         "missing.map couldn't be opened.\nInvalid permissions? Stuff like that?"},
        {"{ Shaders = { Folder .. 'Count.lua', {} } }", nullptr,
         "bad argument #-1 to '?' (string expected, got table)"},
        {"{ OnInitialize = function() error('boom', 0) end }", nullptr, "boom\nSyntax error?"},
        {"{}", "Bare.lua", "attempt to call a nil value\nSyntax error?"},
        {"{}", "NoTable.lua",
         "NoTable.lua defines no table NoTable: attempt to index a nil value\nA stage file defines the table "
         "named"},
        {"{}", "Missing.lua", "cannot open "},
    };
    for (const auto& c : cases) {
        const std::string code =
            std::string("S = NewStage(") + c.fields + (c.file ? std::string(", '") + c.file + "'" : "") + ")";
        const std::string message = Message(code);
        EXPECT_NE(message.find(c.error), std::string::npos) << code << ": " << message;
        EXPECT_EQ(Eval("S"), "nil") << "no stage is returned: " << code;
    }
    // A failed creation destroys what Initialize made.
    Message("S = NewStage({ CameraWidth = 0, OnInitialize = function(self, stage) "
            "  Kept = stage.Objector:Add('Mover').Box end })");
    EXPECT_EQ(Eval("Hooks.Destroyed"), "1");
    EXPECT_EQ(Message("return Kept.Name"), "at position 1 in stack: expected valid GameObject, got null");
    EXPECT_EQ(Message("Hooks.Initialized:MoveCamera(1, 1)"),
              "at position 1 in stack: expected valid Stage, got null");
}

TEST_F(StageTest, ListedShadersRunAndAreAddedAgainAtEverySynchronisation) {
    const struct {
        const char* shaders;
        int perDraw;
    } cases[] = {{"nil", 0},
                 {"{}", 0},
                 {"{ Folder .. 'Count.lua' }", 1},
                 {"{ Folder .. 'Count.lua', nil, Folder .. 'Count.lua' }", 1},
                 {"{ Folder .. 'Count.lua', Folder .. 'Count.lua' }", 2}};
    for (const auto& c : cases) {
        // A 1 x 1 camera: one Shade call per shader and draw.
        Ok(std::string("S = NewStage({ CameraWidth = 1, CameraHeight = 1, Shaders = ") + c.shaders + " })");
        Ok("Hooks.Shaded = 0 S:Draw(Target, At)");
        EXPECT_EQ(Eval("Hooks.Shaded"), std::to_string(c.perDraw)) << c.shaders;
        Ok("Hooks.Shaded = 0 S:Synchronize() S:Draw(Target, At)");
        EXPECT_EQ(Eval("Hooks.Shaded"), std::to_string(2 * c.perDraw)) << c.shaders << " after Synchronize";
    }
    Ok("Hooks.Shaded = 0 S:AddShader(Folder .. 'Count.lua') S:RemoveShader(0) S:Draw(Target, At)");
    EXPECT_EQ(Eval("Hooks.Shaded"), "4");
    for (const char* position : {"4", "-1"})
        EXPECT_EQ(Message(std::string("S:RemoveShader(") + position + ")"), "invalid vector<T> subscript");
}

TEST_F(StageTest, ShadersRunColumnByColumnInListOrderAndTheirColoursLastOneDraw) {
    Ok("Order = {} Hooks.Shade = function(c) Order[#Order + 1] = c.Inner c.Inner = Graphics.MakeColor(255, "
       "0, 0, 255) end "
       "Hooks.Shade2 = function(c) Seen = c.Inner c.Border = Graphics.MakeColor(0, 0, 255, 255) end "
       "S = NewStage({ Shaders = { Folder .. 'Call.lua', Folder .. 'Call2.lua' } }) S:Draw(Target, At)");
    // Tile x + 2y lies at (x, y): column by column that is 0, 2, 1, 3.
    EXPECT_EQ(Eval("table.concat(Order, ' ')"), Eval("table.concat({ I(0), I(2), I(1), I(3) }, ' ')"));
    EXPECT_EQ(Eval("Seen"), Eval("Graphics.MakeColor(255, 0, 0, 255)")) << "the second shader sees the first";
    // An outline pixel and an inner pixel of cells (0, 0), (1, 1) and (1, 0).
    for (const auto& [border, inner] :
         {std::pair{std::pair{0, 0}, std::pair{1, 1}}, {{4, 4}, {5, 5}}, {{7, 3}, {6, 2}}}) {
        EXPECT_EQ(Pixel(border.first, border.second), Colour("Graphics.MakeColor(0, 0, 255, 255)"));
        EXPECT_EQ(Pixel(inner.first, inner.second), Colour("Graphics.MakeColor(255, 0, 0, 255)"));
    }
    // Without the shaders the next draw shows the tiles' own colours.
    Ok("S:RemoveShader(1) S:RemoveShader(0) S:Draw(Target, At)");
    EXPECT_EQ(Pixel(4, 0), Colour("B(1)"));
    EXPECT_EQ(Pixel(5, 5), Colour("I(3)"));
    // A cell box reads back what was written to it; it has no other keys.
    Ok("Hooks.Shade = function(c) c.Border = 12345 Back = c.Border Cell = c end S:AddShader(Folder .. "
       "'Call.lua') "
       "S:Draw(Target, At)");
    EXPECT_EQ(Eval("Back"), "12345");
    EXPECT_EQ(Message("return Cell.Colour"), "Colour is an invalid index");
    EXPECT_EQ(Message("Cell.Colour = 1"), "Colour is an invalid index");
}

TEST_F(StageTest, AFailingShaderStopsTheDrawBeforeAnythingIsDrawn) {
    const struct {
        const char* shader;
        const char* error;
    } cases[] = {{"Bad.lua", "no paint\nSyntax error?"},
                 {"None.lua", "attempt to call a nil value\nSyntax error?"}};
    for (const auto& c : cases) {
        Ok(std::string("Hooks.Shaded = 0 Target:Clear(7) S = NewStage({ Shaders = { Folder .. '") + c.shader +
           "', Folder .. 'Count.lua' } })");
        EXPECT_EQ(Message("S:Draw(Target, At)"), c.error);
        EXPECT_EQ(Eval("Hooks.Shaded"), "0") << "later shaders do not run";
        EXPECT_EQ(FindColour(Surface("Target"), 7).count, 16 * 8) << "nothing drawn";
    }
}

TEST_F(StageTest, TilesThenTheStageScriptThenTheObjectsAreDrawn) {
    // The stage script fills a 2 x 2 square at the draw position + (2, 2); the object a 1 x 1 one at
    // (3, 3); tiles go first. The point the stage script gets is a copy.
    Ok("S = NewStage({ OnDraw = function(self, target, at) "
       "    target:DrawPrimitive(Rectangle.Create(at.X + 2, at.Y + 2, 1, 1), PrimitiveMode.Filled, 1) at.X = "
       "99 end }) "
       "Hooks.ObjectDraw = function(self, target, camera) "
       "  target:DrawPrimitive(Rectangle.Create(3, 3, 0, 0), PrimitiveMode.Filled, 2) end "
       "S.Objector:Add('Mover') S:Draw(Target, Point.Create(0, 0))");
    EXPECT_EQ(Pixel(2, 2), 1);
    EXPECT_EQ(Pixel(3, 3), 2);
    EXPECT_EQ(Pixel(1, 1), Colour("I(0)"));
}

TEST_F(StageTest, ATallTileStageDrawsEveryPixelWhereItBelongs) {
    // A 4 x 2 map of tiles 3 pixels wide and 5 high, drawn at (1, 2) into a 16 x 14 bitmap cleared
    // to colour 7: tile n = column + 4 row, outlined in B(n) around I(n).
    Ok("Tall = Bitmap.Create(16, 14, 7) "
       "S = NewStage({ Map = MakeMap(4, 2), TileSheet = MakeSheet(8), TileWidth = 3, TileHeight = 5, "
       "CameraWidth = 4, CameraHeight = 2 }) S:Draw(Tall, Point.Create(1, 2))");
    std::vector<int> border, inner;
    for (int n = 0; n < 8; ++n) {
        border.push_back(Colour("B(" + std::to_string(n) + ")"));
        inner.push_back(Colour("I(" + std::to_string(n) + ")"));
    }
    int wrong = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x) {
            const int u = x - 1, v = y - 2;
            int expected = 7;
            if (u >= 0 && u < 12 && v >= 0 && v < 10) {
                const int n = u / 3 + 4 * (v / 5);
                const bool edge = u % 3 == 0 || u % 3 == 2 || v % 5 == 0 || v % 5 == 4;
                expected = edge ? border[n] : inner[n];
            }
            const int got = getpixel(Surface("Tall"), x, y);
            if (got != expected && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << ", " << y << ": " << got;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(StageTest, TheCameraMovesUnclampedAndOnlyTheDrawRectangleIsTheStagesOwn) {
    Ok("S = NewStage({ CameraWidth = 4 }) S:SetCameraXY(Point.Create(2, 0)) S:MoveCamera(-5, 0) "
       "S:Draw(Target, At)");
    EXPECT_EQ(Eval("S.CameraXY.X"), "-3");
    // Columns 0 to 2 are left of the map, column 3 shows map column 0.
    EXPECT_EQ(FindColour(Surface("Target"), Colour("Graphics.MakeColor(0, 0, 0, 255)")),
              (Extent{96, 0, 0, 11, 7}));
    EXPECT_EQ(Pixel(13, 1), Colour("I(0)"));
    Ok("local c = S.Camera c.X = 9 c.Width = 1");
    EXPECT_EQ(Eval("S.Camera.X .. ' ' .. S.Camera.Width"), "-3 4");
    // An object's Draw gets the stage's own camera: changing it moves the stage.
    Ok("S:SetCameraXY(Point.Create(0, 0)) S.Objector:Add('Mover', { AlwaysDraw = true }) "
       "Hooks.ObjectDraw = function(self, target, camera) camera.X = 1 camera.Height = 7 end S:Draw(Target, "
       "At)");
    EXPECT_EQ(Eval("S.Camera.X .. ' ' .. S.Camera.Height"), "1 7");
}

TEST_F(StageTest, UpdateAdvancesTheTilesThenTheScriptThenTheObjects) {
    // Tile 0 shows for one unit, then tile 1.
    Ok("local sheet = MakeSheet(4) sheet[0].Next = 1 sheet[0].Speed = 1 sheet[1].Next = 1 sheet[1].Speed = 1 "
       "S = NewStage({ TileSheet = sheet, OnUpdate = function(self, elapsed) Got = elapsed end }) "
       "S.Objector:Add('Mover') S:Update(0.5) S:Draw(Target, At)");
    EXPECT_EQ(Eval("Got .. ' ' .. Hooks.Updated"), "0.5 1");
    EXPECT_EQ(Pixel(1, 1), Colour("I(0)"));
    Ok("S:Update(0.5) S:Draw(Target, At)");
    EXPECT_EQ(Pixel(1, 1), Colour("I(1)"));
    // A removed object is destroyed at the start of the next update.
    Ok("S.Objector:Get('Mover').Box:Remove() S:Update(0)");
    EXPECT_EQ(Eval("Hooks.Destroyed .. ' ' .. Hooks.Updated"), "1 2");
}

TEST_F(StageTest, TileNumbersOutsideTheSheetFailUpdateAndDraw) {
    Ok("Sheet = MakeSheet(4) S = NewStage({ TileSheet = Sheet })");
    // The sheet the stage took can still be changed through its box: a tile leads out of it...
    Ok("Sheet[3].Next = 9 Sheet[3].Speed = 0 S:Update(1)");
    EXPECT_EQ(Message("S:Draw(Target, At)"), "Tile 9 is not in the tile sheet.\nLogic error?");
    EXPECT_EQ(Message("S:Update(1)"), "Tile 9 is not in the tile sheet.\nLogic error?");
    // ...or a tile the map shows is removed from it.
    Ok("S = NewStage({}) S.Map:GetTileAtXY(Point.Create(0, 0)).Index = 3");
    Ok("Setup.TileSheet[3] = nil");
    EXPECT_EQ(Message("S:Update(1)"), "Tile 3 is not in the tile sheet.\nLogic error?");
    // Before creation is over there is nothing to update or draw.
    EXPECT_EQ(Message("NewStage({ OnInitialize = function(self, stage) stage:Update(1) end })"),
              "The stage can't be updated or drawn before it is created.\nLogic error?\nSyntax error?");
}

TEST_F(StageTest, TheStageOwnsTheMapAndTileSheetItWasGiven) {
    Ok("S = NewStage({}) Setup = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Eval("S.Map.Width"), "2") << "no longer freed by its own box";
    Ok("S:Draw(Target, At)");
    EXPECT_EQ(Pixel(5, 1), Colour("I(1)"));
    // Another stage cannot take what this one holds.
    EXPECT_EQ(Message("S2 = NewStage({ Map = S.Map })"), "The map belongs to another stage.\nLogic error?");
    // Naming its own map again is no replacement.
    Ok("Hooks.Table.Map = S.Map S:Synchronize()");
    EXPECT_EQ(Eval("S.Map.Width"), "2");
}

TEST_F(StageTest, ReplacedMapsAndSheetsGoWhenNothingUsesThem) {
    Ok("OldMap, OldSheet = MakeMap(2, 2), MakeSheet(4) S = NewStage({ Map = OldMap, TileSheet = OldSheet }) "
       "NewMap, NewSheet = MakeMap(3, 1), MakeSheet(2) "
       "Hooks.Table.Map, Hooks.Table.TileSheet = NewMap, NewSheet S:Synchronize()");
    EXPECT_EQ(Message("return OldMap.Width"), "at position 1 in stack: expected valid Map, got null");
    EXPECT_EQ(Eval("S.Map.Width"), "3");
    // The view keeps drawing the tiles of creation, with the sheet of creation.
    Ok("S:Draw(Target, At)");
    EXPECT_EQ(Pixel(5, 5), Colour("I(3)"));
    EXPECT_EQ(Eval("OldSheet.Total"), "4");
    // The sheet of creation may come back, as the stage's own; the one it replaces goes.
    Ok("Hooks.Table.TileSheet = OldSheet S:Synchronize()");
    EXPECT_EQ(Message("return NewSheet.Total"), "at position 1 in stack: expected valid TileSheet, got null");
    Ok("NewSheet2 = MakeSheet(1) Hooks.Table.TileSheet = NewSheet2 S:Synchronize()");
    EXPECT_EQ(Eval("OldSheet.Total .. ' ' .. NewSheet2.Total"), "4 1");
    Ok("S = nil");
    Ok("collectgarbage() collectgarbage()");
    for (const char* box : {"OldSheet", "NewSheet2"})
        EXPECT_EQ(Message(std::string("return ") + box + ".Total"),
                  "at position 1 in stack: expected valid TileSheet, got null");
    EXPECT_EQ(Message("return NewMap.Width"), "at position 1 in stack: expected valid Map, got null");
}

TEST_F(StageTest, BoxesIntoADestroyedStageFailAsNull) {
    // The stage is a local: an object's environment, a copy of the globals, would hold a global one.
    Ok("Hooks.Shade = function(c) Cell = c end local s = NewStage({ Shaders = { Folder .. 'Call.lua' } }) "
       "Object = s.Objector:Add('Mover') Kept = { Stage = Hooks.Initialized, Objector = s.Objector, Map = "
       "s.Map, "
       "  Tile = s.Map:GetTileAtXY(Point.Create(0, 0)), Object = Object.Box, State = s.State } "
       "s:Draw(Target, At)");
    Ok("collectgarbage() collectgarbage()");
    EXPECT_EQ(Eval("Hooks.Destroyed"), "1");
    const struct {
        const char* use;
        const char* className;
    } cases[] = {{"Kept.Stage:Update(1)", "Stage"},    {"Kept.Objector:Get('Mover')", "Objector"},
                 {"return Kept.Map.Width", "Map"},     {"return Kept.Tile.Index", "MapTile"},
                 {"return Cell.Inner", "SMapTile"},    {"return Kept.Object.Name", "GameObject"},
                 {"Object.Box:Remove()", "GameObject"}};
    for (const auto& c : cases)
        EXPECT_EQ(Message(c.use),
                  std::string("at position 1 in stack: expected valid ") + c.className + ", got null");
    EXPECT_EQ(Eval("Kept.State ~= nil"), "true") << "the State is not touched";
}

TEST_F(StageTest, AStageDestroyedByItsOwnScriptsStopsCleanly) {
    // Each hook destroys the stage in the middle of an operation; the operation ends and later use
    // of the stage fails as null.
    const char* const killers[] = {
        "Setup.OnUpdate = function() Kill(S) end S:Update(1)",
        "Setup.OnDraw = function() Kill(S) end S:Draw(Target, At)",
        "Hooks.Shade = function() Kill(S) end S:AddShader(Folder .. 'Call.lua') S:Draw(Target, At)",
        "Hooks.ObjectDraw = function() Kill(S) end S.Objector:Add('Mover') S:Draw(Target, At)",
        "S.Objector:Add('Mover') Hooks.Updated = setmetatable({}, { __add = function() Kill(S) return 0 end "
        "}) "
        "S:Update(1)",
        "Hooks.Table.CameraWidth = setmetatable({}, {}) setmetatable(Hooks.Table, { __index = function() "
        "Kill(S) end }) "
        "Hooks.Table.CameraWidth = nil S:Synchronize()",
    };
    for (const char* killer : killers) {
        Ok("Hooks.Updated = 0 S = NewStage({})");
        Run(killer); // the operation may end in an error of its own; it must not reach freed memory
        EXPECT_EQ(Message("S:Update(1)"), "at position 1 in stack: expected valid Stage, got null") << killer;
        Ok("S = nil Setup = nil Hooks.Shade = nil Hooks.ObjectDraw = nil collectgarbage()");
    }
}

TEST_F(StageTest, WhatACoroutineMakesLivesOnTheMainThread) {
    // A stage and an object made inside a coroutine that is then collected: the stage still updates
    // and draws, and its object still gets its calls.
    Ok("local co = coroutine.create(function() "
       "  S = NewStage({ OnUpdate = function(self, elapsed) Got = elapsed end }) "
       "  S.Objector:Add('Mover', { Tag = 'made in a coroutine' }) "
       "  coroutine.yield() end) "
       "assert(coroutine.resume(co)) co = nil collectgarbage() collectgarbage()");
    Ok("S:Update(0.25) S:Draw(Target, At)");
    EXPECT_EQ(Eval("Got .. ' ' .. Hooks.Updated .. ' ' .. S.Objector:Get('Mover').Tag"),
              "0.25 1 made in a coroutine");
    EXPECT_EQ(Pixel(1, 1), Colour("I(0)"));

    // Values handed over from inside a coroutine reach the handlers, and what they return comes back.
    Ok("Hooks.Pinged = {} S.Objector:Get('Mover').OnPing = function(self, value) Hooks.Pinged[#Hooks.Pinged "
       "+ 1] "
       "= value end "
       "Made = coroutine.wrap(function() "
       "  S.Objector:Broadcast('Ping', { tag = 'broadcast' }) "
       "  local object = S.Objector:Add('Mover', { Tag = 'second' }) "
       "  return object.Tag, S.Objector:Get('Mover', 2).Tag end)()");
    EXPECT_EQ(Eval("Hooks.Pinged[1].tag .. ' ' .. Made"), "broadcast second");

    // While the coroutine that made a stage is suspended, a failure inside the stage's work is the
    // caller's error, caught by its pcall.
    Ok("Paused = coroutine.create(function() "
       "  S = NewStage({ OnUpdate = function() error('stage failed', 0) end }) coroutine.yield() end) "
       "assert(coroutine.resume(Paused))");
    EXPECT_EQ(Eval("select(2, pcall(S.Update, S, 1))"), "stage failed\nSyntax error?");
    // And inside a coroutine, the failure ends the coroutine with the error.
    EXPECT_EQ(Eval("select(2, coroutine.resume(coroutine.create(function() S:Update(1) end)))"),
              "stage failed\nSyntax error?");
    // Argument errors name the call as they do outside a coroutine.
    EXPECT_EQ(Eval("select(2, coroutine.resume(coroutine.create(function() S:Draw(At, At) end)))"),
              "bad argument #1 to 'Draw' (Bitmap expected, got userdata)");
    EXPECT_EQ(Eval("select(2, coroutine.resume(coroutine.create(function() "
                   "local t = { Draw = S.Draw } t:Draw(Target, At) end)))"),
              "calling 'Draw' on bad self (Stage expected, got table)");
    // A handler cannot yield the coroutine that called into the stage.
    Ok("Setup.OnUpdate = nil S = NewStage({ OnUpdate = function() coroutine.yield() end })");
    EXPECT_NE(Eval("select(2, coroutine.resume(coroutine.create(function() S:Update(1) end)))").find("yield"),
              std::string::npos);
}

TEST_F(StageTest, TileArtDrawsOverTheCellsAndEmptyCellsShowTheBackground) {
    // sheet.png (12 x 6) holds six 4 x 3 tiles: pixel (x, y) is (20x, 40y, 100) at alpha 0, 128,
    // 255, 255 by (x + y) mod 4. A 3 x 2 map of tiles 0 to 5 through a 4 x 2 camera (column 3 is
    // off the map) over a background. Odd tiles have opaque colours at 32 bits; even ones, and every
    // tile at 16 bits (where colours carry no alpha), have none, so the background shows.
    const auto art = [](int x, int y) {
        static const int alphas[] = {0, 128, 255, 255};
        return std::array<int, 4>{x * 20, y * 40, 100, alphas[(x + y) % 4]};
    };
    for (const int depth : {32, 16}) {
        SCOPED_TRACE(depth);
        set_color_depth(depth);
        Ok(std::string("BG = Graphics.MakeColor(30, 90, 150) ") +
           (depth == 32
                ? "function Colour(n, r) return Graphics.MakeColor(r, 20, 30, n % 2 == 1 and 255 or 0) end "
                : "function Colour(n, r) return Graphics.MakeColor(r, 20, 30) end ") +
           "local sheet = TileSheet.Create() "
           "for n = 0, 5 do sheet:Add(TileSheetTile.Create(Colour(n, 10 + n), Colour(n, 100 + n), n)) end "
           "sheet[0].Next, sheet[0].Speed = 1, 0.5 "
           "Back = Bitmap.Create(16, 6, BG) "
           "S = NewStage({ Map = MakeMap(3, 2), TileSheet = sheet, TileWidth = 4, TileHeight = 3, "
           "CameraWidth = 4, CameraHeight = 2, TileImage = '" +
           Fixtures() + "sheet.png' }) S:Draw(Back, At)");
        BITMAP* back = Surface("Back");
        const int bg = makecol(30, 90, 150);
        // What cell (c, r) showing tile n leaves at pixel (x, y).
        const auto expected = [&](int x, int y, int n) -> std::array<int, 3> {
            if (x >= 12) return {0, 0, 0}; // off the map: a black cell, no art
            std::array<int, 3> base{getr(bg), getg(bg), getb(bg)};
            if (depth == 32 && n % 2 == 1) {
                const bool edge = x % 4 == 0 || x % 4 == 3 || y % 3 == 0 || y % 3 == 2;
                base = {(edge ? 10 : 100) + n, 20, 30};
            }
            const auto a = art(n % 3 * 4 + x % 4, n / 3 * 3 + y % 3);
            for (int i = 0; i < 3; ++i)
                base[i] = (a[i] * a[3] + base[i] * (255 - a[3]) + 127) / 255;
            return base;
        };
        const auto worst = [&](int firstTile) {
            int largest = 0;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 16; ++x) {
                    const int n = x / 4 + 3 * (y / 3) == 0 ? firstTile : x / 4 + 3 * (y / 3);
                    const auto want = expected(x, y, n);
                    const int pixel = getpixel(back, x, y);
                    largest = std::max({largest, std::abs(getr(pixel) - want[0]),
                                        std::abs(getg(pixel) - want[1]), std::abs(getb(pixel) - want[2])});
                }
            return largest;
        };
        const int tolerance = depth == 32 ? 1 : 8;
        EXPECT_LE(worst(0), tolerance);
        // The animated tile 0 turns into tile 1: its cell shows tile 1's colours and art.
        Ok("S:Update(1) Back:Clear(BG) S:Draw(Back, At)");
        back = Surface("Back");
        EXPECT_LE(worst(1), tolerance);
        Ok("S = nil Setup = nil collectgarbage() collectgarbage()");
        set_color_depth(32);
    }
}

TEST_F(StageTest, TileArtFromABitmapAndWhatItRefuses) {
    // A script's bitmap as the art: the stage keeps it; released by hand, drawing fails cleanly.
    Ok("local art = Bitmap.Create(8, 4, Graphics.MakeColor(0, 0, 255)) "
       "art:DrawPrimitive(Rectangle.Create(0, 0, 3, 3), PrimitiveMode.Filled, Graphics.MakeColor(255, 0, "
       "255)) "
       "S = NewStage({ TileImage = art }) art = nil collectgarbage() collectgarbage() S:Draw(Target, At)");
    // Tile 0 is the mask colour (its cell's colours show), tile 1 blue; tiles 2 and 3 have no region.
    EXPECT_EQ(Pixel(1, 1), Colour("I(0)"));
    EXPECT_EQ(Pixel(5, 1), makecol(0, 0, 255));
    EXPECT_EQ(Pixel(1, 5), Colour("I(2)"));
    Ok("local art = Bitmap.Create(8, 4) S = NewStage({ TileImage = art }) getmetatable(art).__gc(art)");
    EXPECT_EQ(Message("S:Draw(Target, At)"), "The stage's tile image is gone.\nIt was released.");
    EXPECT_NE(Message("NewStage({ TileImage = 5 })")
                  .find("Field.lua: Field.TileImage: string or Bitmap expected, got number"),
              std::string::npos);
    EXPECT_NE(Message("NewStage({ TileImage = 'missing.png' })").find("Couldn't load bitmap: missing.png"),
              std::string::npos);
    // Without it, nothing changes (the other tests), and nil after art removes the art.
    Ok("S = NewStage({ TileImage = Bitmap.Create(8, 4, Graphics.MakeColor(0, 0, 255)) }) "
       "Hooks.Table.TileImage = nil S:Synchronize() S:Draw(Target, At)");
    EXPECT_EQ(Pixel(5, 1), Colour("I(1)"));
}

TEST_F(StageTest, AMapTooLargeToAnimateIsTheAllocationError) {
    // Just over what a stage animates, and the largest map there is.
    for (const char* size : {"8193, 8192", "46341, 46340"}) {
        EXPECT_EQ(Message(std::string("NewStage({ Map = Map.Create(") + size + ") })"),
                  "Couldn't allocate map.\nOut of memory?")
            << size;
        Ok("Setup = nil collectgarbage() collectgarbage()");
    }
}

TEST_F(StageTest, ArgumentsAreChecked) {
    Ok("S = NewStage({})");
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"Stage.Create(5, 'x')", "bad argument #1 to 'Create' (State expected, got number)"},
        {"Stage.Create(State.Create())", "bad argument #2 to 'Create' (string expected, got no value)"},
        {"S:Draw(At, At)", "bad argument #1 to 'Draw' (Bitmap expected, got userdata)"},
        {"S:Update('soon')", "bad argument #1 to 'Update' (number expected, got string)"},
        {"S:SetCameraXY(1, 2)", "bad argument #1 to 'SetCameraXY' (Point expected, got number)"},
        {"S:AddShader(Folder .. 'Missing.lua')", "cannot open "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Message(c.code).substr(0, std::string(c.error).size()), c.error) << c.code;
}

} // namespace
