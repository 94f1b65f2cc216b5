// Game objects and their manager, driven the way a stage drives them (see StageStandIn.h).
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ScriptFixture.h"
#include "StageStandIn.h"
#include "script/ScriptHost.h"
#include "world/GameObject.h"

namespace {

// An object whose Initialize takes its fields from the extra argument and whose handlers write
// what happens to the shared table Trace: U, D, X and P for Update, Draw, Destroy and OnPing,
// then the object's label. Spec fields On<Something> become the object's own hooks.
const char* const actorScript = R"(
Actor = {}
function Actor.Initialize(self, box, spec)
    self.Box = box
    for key, value in pairs(spec or {}) do self[key] = value end
    if spec and (spec.X or spec.Y) then self.Location = Point.Create(spec.X or 0, spec.Y or 0) end
end
function Actor.Update(self)
    Trace[#Trace + 1] = 'U' .. self.Label
    if self.Act then self:Act() end
end
function Actor.Draw(self, target, camera)
    Trace[#Trace + 1] = 'D' .. self.Label
    if self.Paint then self:Paint(target, camera) end
end
function Actor.Destroy(self)
    Trace[#Trace + 1] = 'X' .. self.Label
    if self.Dying then self:Dying() end
end
function Actor.OnPing(self, ...)
    Trace[#Trace + 1] = 'P' .. self.Label .. ':' .. select('#', ...) .. ':' .. tostring((...))
    if self.Pinged then self:Pinged(...) end
end
)";

// Helpers every test's scripts use: A(spec) adds an Actor, Take() returns and clears the trace.
const char* const helpers = R"(
Trace = {}
O = TestStage.Objector
function A(spec) return O:Add('Actor', spec) end
function Environments()
    local n = 0
    for _, value in pairs(Tovik) do if type(value) == 'table' then n = n + 1 end end
    return n
end
function Take()
    local text = table.concat(Trace, ' ')
    for i = #Trace, 1, -1 do Trace[i] = nil end
    return text
end
)";

class ObjectorTest : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        stage = std::make_unique<StageStandIn>(L, *game);
        Register("Actor", actorScript);
        Ok(helpers);
    }
    void TearDown() override {
        stage.reset();
        ScriptFixture::TearDown();
    }
    // Writes an object script named `name` and registers it under that name.
    std::string Register(const std::string& name, const std::string& text) {
        const std::string path = WriteScript(name + ".lua", text);
        Ok("Game:RegisterObject('" + path + "', '" + name + "')");
        return path;
    }
    std::string WriteScript(const std::string& file, const std::string& text) {
        const std::string path = folder + file;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    std::string Trace() { return Eval("Take()"); }
    // Labels of the listed objects in list order.
    std::string Order() {
        std::string labels;
        for (const auto& object : stage->objector->Objects()) {
            object->PushScriptTable();
            lua_getfield(L, -1, "Label");
            labels +=
                (labels.empty() ? "" : " ") + std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
            lua_pop(L, 2);
        }
        return labels;
    }

    std::unique_ptr<StageStandIn> stage;
};

TEST_F(ObjectorTest, DrawingOrder) {
    // Classes First, Normal, Last, then any other value; within a class Y minus YSortValue, then
    // uid (creation order here).
    Ok("A{Label='n5', Y=5} A{Label='n3', Y=3} A{Label='k1', Y=5, YSortValue=4}"
       "A{Label='last0', Y=0, DrawOrder=DrawOrder.Last} A{Label='n100', Y=100}"
       "A{Label='first', Y=1000, DrawOrder=DrawOrder.First}"
       "A{Label='tieA', Y=7} A{Label='tieB', Y=8, YSortValue=1}"
       "A{Label='max9', Y=9, DrawOrder=DrawOrder.Max} A{Label='odd7', Y=-4, DrawOrder=7}"
       "A{Label='neg', Y=-5, DrawOrder=-1} A{Label='max2', Y=-4, DrawOrder=DrawOrder.Max}"
       "A{Label='low', Y=-2147483648, YSortValue=2147483647}");
    // Before the first pass the list is in creation order.
    EXPECT_EQ(Order(), "n5 n3 k1 last0 n100 first tieA tieB max9 odd7 neg max2 low");
    Ok("TestStage.Update()");
    EXPECT_EQ(Order(), "first low k1 n3 n5 tieA tieB n100 last0 neg odd7 max2 max9");
    // Drawn and, in the next pass, updated in that order.
    Trace();
    Ok("for i = 1, 13 do local o = O:Get('Actor', i) o.AlwaysDraw = true o.Box:Synchronize() end");
    Ok("TestStage.Draw()");
    EXPECT_EQ(Trace(), "Dfirst Dlow Dk1 Dn3 Dn5 DtieA DtieB Dn100 Dlast0 Dneg Dodd7 Dmax2 Dmax9");
    Ok("TestStage.Update()");
    EXPECT_EQ(Trace(), "Ufirst Ulow Uk1 Un3 Un5 UtieA UtieB Un100 Ulast0 Uneg Uodd7 Umax2 Umax9");
}

TEST_F(ObjectorTest, AnObjectMovedAfterItsUpdateIsSortedByItsNewPlace) {
    Ok("b = A{Label='b', Y=1} a = A{Label='a', Y=2} TestStage.Update()");
    EXPECT_EQ(Order(), "b a");
    // b has been updated when a moves it below itself and synchronises it.
    Ok("a.Act = function() b.Location.Y = 3 b.Box:Synchronize() end TestStage.Update()");
    EXPECT_EQ(Order(), "a b");
    // a, moved after its update without a synchronisation, keeps its place until its next one.
    Ok("a.Act = nil b.Act = function() a.Location.Y = 5 end TestStage.Update()");
    EXPECT_EQ(Order(), "a b");
    Ok("b.Act = nil TestStage.Update()");
    EXPECT_EQ(Order(), "b a");
}

TEST_F(ObjectorTest, MirroredFieldsAndTheirDefaults) {
    Register("Bare", "Bare = {}");
    Ok("bare = O:Add('Bare')");
    const ObjectFields& f = stage->objector->Objects().at(0)->Fields();
    EXPECT_EQ(std::make_tuple(f.x, f.y, f.width, f.height, f.drawOrder, f.ySortValue, f.alwaysDraw, f.team,
                              f.teamRank),
              std::make_tuple(0, 0, 1, 1, 2, 0, false, 0, 0));
    // A bare object goes through every pass.
    Ok("TestStage.Update() TestStage.Draw() O:Broadcast('Ping', 1)");

    // A change outside any callback arrives at the next callback or Synchronize.
    Ok("a = A{Label='a'} a.Location = Point.Create(4, 5) a.Width = 6 a.AlwaysDraw = 0");
    const GameObject& actor = *stage->objector->Objects().at(1);
    EXPECT_EQ(actor.Fields().x, 0);
    Ok("a.Box:Synchronize()");
    EXPECT_EQ(
        std::make_tuple(actor.Fields().x, actor.Fields().y, actor.Fields().width, actor.Fields().alwaysDraw),
        std::make_tuple(4, 5, 6, true));

    // A wrong kind of value fails naming the field, with the fields before it already stored.
    Ok("a.Location = Point.Create(7, 8) a.Width = 9 a.Height = 'tall' a.Team = 3");
    EXPECT_EQ(Error("a.Box:Synchronize()"),
              "test:1: Actor.lua: Actor.Height: number expected, got string\nLogic error?");
    EXPECT_EQ(std::make_tuple(actor.Fields().x, actor.Fields().y, actor.Fields().width, actor.Fields().height,
                              actor.Fields().team),
              std::make_tuple(7, 8, 9, 1, 0));
    Ok("a.Height = nil a.Location = Rectangle.Create()");
    EXPECT_EQ(Error("a.Box:Synchronize()"),
              "test:1: Actor.lua: Actor.Location: Point expected, got userdata\nLogic error?");
    // Numbers held as strings pass the integer check, as they do everywhere.
    Ok("a.Location = nil a.Height = '12' a.Box:Synchronize()");
    EXPECT_EQ(std::make_tuple(actor.Fields().x, actor.Fields().height), std::make_tuple(0, 12));

    // Moving in Update moves the object for the draw pass of the same frame.
    Ok("a.AlwaysDraw = nil a.Location = Point.Create(50, 50) a.Box:Synchronize()"
       "a.Act = function(self) self.Location = Point.Create(1, 1) end Take()");
    Ok("TestStage.Update() TestStage.Draw()");
    EXPECT_EQ(Trace(), "Ua Da");
}

TEST_F(ObjectorTest, MirroredFieldsReadThroughTheTablesMetatable) {
    // A script table that inherits its fields (a class-like table) is read the ordinary way:
    // __index runs for every field the table lacks, in the order of the record.
    Register("Heir", "Heir = {}");
    Ok("h = O:Add('Heir') Reads = {}"
       "local inherited = {Location = Point.Create(3, 4), Width = 5, AlwaysDraw = true, TeamRank = 6}"
       "setmetatable(h, {__index = function(_, key) Reads[#Reads + 1] = key return inherited[key] end})"
       "h.Height = 7");
    Ok("TestStage.Update()");
    EXPECT_EQ(Eval("table.concat(Reads, ' ')"),
              "Update Location Width DrawOrder YSortValue AlwaysDraw Team TeamRank");
    const ObjectFields& f = stage->objector->Objects().at(0)->Fields();
    EXPECT_EQ(std::make_tuple(f.x, f.y, f.width, f.height, f.drawOrder, f.alwaysDraw, f.teamRank),
              std::make_tuple(3, 4, 5, 7, 2, true, 6));
}

TEST_F(ObjectorTest, GameObjectBoxes) {
    Ok("a = A{Label='a'} b = A{Label='b'}");
    EXPECT_EQ(Eval("a.Box.Uid ~= b.Box.Uid and Tovik[a.Box.Uid].Actor == a"), "true");
    EXPECT_EQ(Eval("a.Box.Name"), "Actor");
    EXPECT_EQ(Eval("rawequal(a.Box.Objector, O) or a.Box.Objector:Get('Actor', 2) == b"), "true");
    EXPECT_EQ(Eval("a.Box.Stage"), "nil");
    EXPECT_EQ(Eval("a.Box.Remove == getmetatable(a.Box).Remove"), "true");
    EXPECT_EQ(Error("return a.Box.Location"), "test:1: Location is an invalid index");
    EXPECT_EQ(Error("a.Box.Uid = 3"), "test:1: attempt to index field 'Box' (a userdata value)");

    // object() and Remove() do the same; twice is harmless.
    Ok("a.Box() a.Box:Remove() b.Box:Remove() b.Box()");
    EXPECT_EQ(stage->objector->Removals().size(), 2u);
    Ok("TestStage.Update()");
    EXPECT_EQ(Trace(), "Xb Xa");
    // The record is gone: every use of its box fails as a null object, the table lives on.
    for (const char* use : {"return a.Box.Uid", "a.Box:Remove()", "a.Box()", "a.Box:Synchronize()"})
        EXPECT_EQ(Error(use), "test:1: at position 1 in stack: expected valid GameObject, got null") << use;
    EXPECT_EQ(Eval("a.Label"), "a");
}

TEST_F(ObjectorTest, Containment) {
    Ok("A{Label='small', X=2, Y=3, Width=2, Height=1} A{Label='big', X=0, Y=0, Width=5, Height=5}"
       "A{Label='edge', X=2147483646, Y=0, Width=2, Height=1}");
    const std::pair<const char*, const char*> cases[] = {
        {"2, 3", "small"}, {"3, 3", "small"},         {"4, 3", "big"},
        {"2, 4", "big"},   {"1, 3", "big"},           {"5, 0", "nil"},
        {"0, -1", "nil"},  {"2147483647, 0", "edge"}, {"-2147483648, 0", "nil"},
    };
    for (const auto& [at, label] : cases)
        EXPECT_EQ(Eval("(O:GetObjectAtXY(Point.Create(" + std::string(at) + ")) or {Label='nil'}).Label"),
                  label)
            << at;
    EXPECT_EQ(Eval("(function() local t = O:GetObjectsAtXY(Point.Create(3, 3)) return #t .. t[1].Label .. "
                   "t[2].Label end)()"),
              "2smallbig");
    EXPECT_EQ(Eval("#O:GetObjectsAtXY(Point.Create(9, 9))"), "0");
    EXPECT_EQ(Error("O:GetObjectAtXY(Rectangle.Create())"),
              "test:1: bad argument #1 to 'GetObjectAtXY' (Point expected, got userdata)");
}

TEST_F(ObjectorTest, CameraCulling) {
    // The camera is (0, 0, 10, 10).
    Ok("A{Label='in', X=9, Y=9} A{Label='right', X=10, Y=0} A{Label='left', X=-2, Y=0, Width=2}"
       "A{Label='overlapLeft', X=-2, Y=0, Width=3} A{Label='thinLeft', X=-1, Y=0, Width=0}"
       "A{Label='above', X=0, Y=-1} A{Label='always', X=500, Y=500, AlwaysDraw=true}");
    Ok("TestStage.Draw()");
    EXPECT_EQ(Trace(), "Din DoverlapLeft Dalways");
    // Draw gets the target and the stage's own camera: moving it moves the camera for the
    // objects after it.
    Ok("O:Get('Actor', 1).Paint = function(self, target, camera) "
       "  Size = target.Width .. 'x' .. target.Height camera.X = 10 end");
    Ok("TestStage.Draw()");
    EXPECT_EQ(Trace(), "Din Dright Dalways");
    EXPECT_EQ(Eval("Size"), "32x24");
    EXPECT_EQ(stage->camera.x, 10);
}

TEST_F(ObjectorTest, GetCountsInListOrder) {
    Register("Other", "Other = {}");
    Ok("A{Label='first', Y=3} O:Add('Other') A{Label='second', Y=2} A{Label='third', Y=1}");
    const std::pair<const char*, const char*> cases[] = {
        {"O:Get('Actor')", "first"},     {"O:Get('Actor', 0)", "first"}, {"O:Get('Actor', -5)", "first"},
        {"O:Get('Actor', 2)", "second"}, {"O:Get('Actor', 3)", "third"}, {"O:Get('Actor', 4)", "nil"},
        {"O:Get('actor')", "nil"},       {"O:Get('Nobody')", "nil"},
    };
    for (const auto& [call, label] : cases)
        EXPECT_EQ(Eval("(" + std::string(call) + " or {Label='nil'}).Label"), label) << call;
    // The order is the list's: after a pass it follows Y.
    Ok("TestStage.Update()");
    EXPECT_EQ(Eval("O:Get('Actor', 1).Label .. O:Get('Actor', 3).Label"), "thirdfirst");
    EXPECT_EQ(Eval("O:Get('Other') ~= nil"), "true");
}

TEST_F(ObjectorTest, Broadcasts) {
    Ok("A{Label='a', Team=1, TeamRank=0} A{Label='b', Team=1, TeamRank=1} A{Label='c', Team=2, TeamRank=5}"
       "A{Label='d', Team=1, TeamRank=-1}");
    // With and without an argument: nil given is still an argument.
    Ok("O:Broadcast('Ping')");
    EXPECT_EQ(Trace(), "Pa:0:nil Pb:0:nil Pc:0:nil Pd:0:nil");
    Ok("O:Broadcast('Ping', nil)");
    EXPECT_EQ(Trace(), "Pa:1:nil Pb:1:nil Pc:1:nil Pd:1:nil");
    Ok("O:Broadcast('Ping', 'x', 'ignored')");
    EXPECT_EQ(Trace(), "Pa:1:x Pb:1:x Pc:1:x Pd:1:x");
    // Team members above the rank, -1 when none is given; the argument always goes.
    const std::pair<const char*, const char*> cases[] = {
        {"O:BroadcastToTeam('Ping', nil, 1)", "Pa:1:nil Pb:1:nil"},
        {"O:BroadcastToTeam('Ping', 7, 1, 0)", "Pb:1:7"},
        {"O:BroadcastToTeam('Ping', nil, 1, -2)", "Pa:1:nil Pb:1:nil Pd:1:nil"},
        {"O:BroadcastToTeam('Ping', nil, 2, 4)", "Pc:1:nil"},
        {"O:BroadcastToTeam('Ping', nil, 3)", ""},
        {"O:Broadcast('ping') O:Broadcast('Missing')", ""},
    };
    for (const auto& [call, trace] : cases) {
        Ok(call);
        EXPECT_EQ(Trace(), trace) << call;
    }
    EXPECT_EQ(Error("O:BroadcastToTeam('Ping', nil)"),
              "test:1: bad argument #3 to 'BroadcastToTeam' (number expected, got no value)");
    // The handler name is "On" and the event exactly as given.
    Ok("O:Get('Actor').Onping = function() Trace[#Trace + 1] = 'lower' end O:Broadcast('ping')");
    EXPECT_EQ(Trace(), "lower");
}

TEST_F(ObjectorTest, RemovalTiming) {
    // b removes c (later in the list) and a (earlier) during the update pass.
    Ok("a = A{Label='a', Y=1} b = A{Label='b', Y=2} c = A{Label='c', Y=3} d = A{Label='d', Y=4}"
       "b.Act = function() c.Box:Remove() a.Box() end");
    Ok("TestStage.Update()");
    EXPECT_EQ(Trace(), "Ua Ub Ud");
    EXPECT_EQ(Eval("O:Get('Actor', 1).Label .. O:Get('Actor', 2).Label .. tostring(O:Get('Actor', 3))"),
              "bdnil");
    EXPECT_EQ(Eval("#O:GetObjectsAtXY(Point.Create(0, 1))"), "0");
    // No draw after removal; Destroy at the start of the next pass, last removed first.
    Ok("TestStage.Draw() O:Broadcast('Ping')");
    EXPECT_EQ(Trace(), "Db Dd Pb:0:nil Pd:0:nil");
    Ok("b.Act = nil TestStage.Update()");
    EXPECT_EQ(Trace(), "Xa Xc Ub Ud");
    // The removed object's box stays valid until it is destroyed.
    Ok("d.Box:Remove()");
    EXPECT_EQ(Eval("d.Box.Name"), "Actor");
}

TEST_F(ObjectorTest, HandlersChangingTheListDuringWalks) {
    Ok("a = A{Label='a', Y=1} b = A{Label='b', Y=2} c = A{Label='c', Y=3}");
    // Objects added during a walk wait for the next one; removed ones are skipped.
    Ok("a.Pinged = function() new = A{Label='new', Y=0} c.Box:Remove() end O:Broadcast('Ping')");
    EXPECT_EQ(Trace(), "Pa:0:nil Pb:0:nil");
    Ok("a.Pinged = nil O:Broadcast('Ping')");
    EXPECT_EQ(Trace(), "Pa:0:nil Pb:0:nil Pnew:0:nil");
    Ok("b.Paint = function() drawn = A{Label='drawn'} new.Box:Remove() end TestStage.Draw()");
    EXPECT_EQ(Trace(), "Da Db");
    Ok("b.Paint = nil TestStage.Update()");
    EXPECT_EQ(Trace(), "Xnew Xc Ua Ub Udrawn");

    // A nested update pass destroys an object the outer walk still holds: it is skipped.
    Ok("a.Act = function() if not nested then nested = true b.Box() TestStage.Update() end end");
    Ok("TestStage.Update()");
    EXPECT_EQ(Trace(), "Udrawn Ua Xb Udrawn Ua");
    Ok("TestStage.Update()");
    EXPECT_EQ(Trace(), "Udrawn Ua");
}

TEST_F(ObjectorTest, FailingHandlers) {
    Ok("a = A{Label='a', Y=5} b = A{Label='b', Y=4} c = A{Label='c', Y=3}");
    // A failing Update ends the pass: later objects are not updated and the list is not sorted.
    Ok("b.Act = function() error('b broke', 0) end");
    EXPECT_EQ(Error("TestStage.Update()"), "test:1: b broke\nSyntax error?");
    EXPECT_EQ(Trace(), "Ua Ub");
    EXPECT_EQ(Order(), "a b c");
    // A failing handler ends a broadcast at that object.
    Ok("b.Pinged = function() error('no ping', 0) end");
    EXPECT_EQ(Error("O:Broadcast('Ping')"), "test:1: no ping\nSyntax error?");
    EXPECT_EQ(Trace(), "Pa:0:nil Pb:0:nil");
    EXPECT_EQ(Error("O:BroadcastToTeam('Ping', 1, 0)"), "test:1: no ping\nSyntax error?");
    Ok("Take()");
    Ok("a.Paint = function() error({}) end a.AlwaysDraw = true a.Box:Synchronize()");
    EXPECT_EQ(Error("TestStage.Draw()"), "test:1: (error object is a table value)\nSyntax error?");

    // A game that replaces Tovik gets errors, never a read of something else as a table.
    Ok("Saved = Tovik Tovik = nil");
    for (const char* use :
         {"TestStage.Update()", "a.Box:Synchronize()", "TestStage.Draw()", "O:Get('Actor')"})
        EXPECT_NE(Error(use).find("attempt to index a nil value"), std::string::npos) << use;
    Ok("Tovik = Saved Take()");

    // A failing Destroy still destroys the object and frees its environment.
    Ok("uid = c.Box.Uid c.Dying = function() error('bad end', 0) end c.Box()");
    EXPECT_EQ(Error("TestStage.Update()"), "test:1: bad end\nSyntax error?");
    EXPECT_EQ(Eval("Tovik[uid]"), "nil");
    EXPECT_EQ(stage->objector->Removals().size(), 0u);
}

TEST_F(ObjectorTest, Creation) {
    // An unregistered name adds nothing.
    EXPECT_EQ(Error("O:Add('Nobody')"), "test:1: Nobody is not a registered object");
    // A failing Initialize: the description, nothing added, the box it got is dead, the
    // environment freed.
    Register(
        "Sulky",
        "Sulky = {} function Sulky.Initialize(self, box) _G.Kept = box _G.Uid = box.Uid error('no', 0) end");
    EXPECT_EQ(Error("O:Add('Sulky')"), "test:1: no\nSyntax error?");
    EXPECT_EQ(Error("return Kept.Name"),
              "test:1: at position 1 in stack: expected valid GameObject, got null");
    EXPECT_EQ(Eval("Tovik[Uid]"), "nil");
    // A file without its table, a file that does not load, a top-level failure.
    Register("Tableless", "Nothing = {}"); // files are named from the game folder
    EXPECT_EQ(Error("O:Add('Tableless')"), "test:1: Tableless.lua defines no table Tableless: attempt to "
                                           "index a nil value\nAn object file defines the table named "
                                           "like the file, Name.lua a table Name?");
    const std::string broken = Register("Broken", "Broken = {");
    EXPECT_EQ(Error("O:Add('Broken')"), broken + ":1: unexpected symbol near '<eof>'");
    Ok("Game:RegisterObject('" + folder + "Missing.lua', 'Missing')");
    EXPECT_NE(Error("O:Add('Missing')").find("cannot open " + folder + "Missing.lua"), std::string::npos);
    // A field of the wrong kind fails the first synchronisation: nothing is added either.
    Register("Crooked", "Crooked = { Width = {} }");
    EXPECT_EQ(Error("O:Add('Crooked')"),
              "test:1: Crooked.lua: Crooked.Width: number expected, got table\nLogic error?");
    EXPECT_TRUE(stage->objector->Objects().empty());
    // Its environment is freed at the next chance.
    Ok("A{Label='a'}");
    EXPECT_EQ(Eval("Environments()"), "1");

    // The extra argument goes after the box, whatever it is; the result is the script table.
    Register("Echo", "Echo = {} function Echo.Initialize(self, box, ...) self.Count = select('#', ...) "
                     "self.Got = ... end");
    EXPECT_EQ(Eval("O:Add('Echo').Count"), "0");
    EXPECT_EQ(Eval("O:Add('Echo', nil).Count"), "1");
    EXPECT_EQ(Eval("O:Add('Echo', 'x', 'y').Got"), "x");
    // During Initialize the object is not listed yet.
    Register("Early",
             "Early = {} function Early.Initialize(self, box) _G.Seen = box.Objector:Get('Early') box() end");
    Ok("early = O:Add('Early')");
    EXPECT_EQ(Eval("Seen"), "nil");
    EXPECT_EQ(Eval("O:Get('Early') == early"), "true");
}

TEST_F(ObjectorTest, MistakesInTheScriptTableNameTheFileAndTheField) {
    struct Case {
        const char* name;
        const char* script;
        const char* use;   // after adding the object, which is `t`
        const char* error; // after the file's path; "" when nothing fails
    } cases[] = {
        {"Tableless", "Tableles = {}", "",
         " defines no table Tableless: attempt to index a nil value\nAn object file defines the table"},
        {"Numbered", "Numbered = 5", "", " defines no table Numbered: attempt to index a number value"},
        {"Gone", "Gone = {} function Gone.Update() Gone = nil end", "TestStage.Update()",
         " defines no table Gone: attempt to index a nil value"},
        {"Starter", "Starter = { Initialize = 'go' }", "",
         ": Starter.Initialize: attempt to call a string value\nLogic error?"},
        {"Stepper", "Stepper = { Update = 5 }", "TestStage.Update()",
         ": Stepper.Update: attempt to call a number value"},
        {"Painter", "Painter = { Draw = true, AlwaysDraw = true }", "TestStage.Draw()",
         ": Painter.Draw: attempt to call a boolean value"},
        {"Hearer", "Hearer = { OnHit = {} }", "O:Broadcast('Hit')",
         ": Hearer.OnHit: attempt to call a table value"},
        {"Ender", "Ender = { Destroy = 'x' } function Ender.Initialize(self, box) self.Box = box end",
         "t.Box() TestStage.Update()", ": Ender.Destroy: attempt to call a string value"},
        {"Placed", "Placed = { Location = { X = 1, Y = 2 } }", "",
         ": Placed.Location: Point expected, got table"},
        {"Ranked", "Ranked = { TeamRank = false }", "", ": Ranked.TeamRank: number expected, got boolean"},
        {"Heir", "Heir = setmetatable({}, { __index = { Team = 'red' } })", "",
         ": Heir.Team: number expected, got string"},
        // What is right still passes: a callable table as a handler, numbers held as strings.
        {"Callable",
         "Callable = { Width = '2', Update = setmetatable({}, { __call = function() _G.Called = true end }) "
         "}",
         "TestStage.Update() assert(Called)", ""},
    };
    for (const auto& c : cases) {
        stage.reset();
        stage = std::make_unique<StageStandIn>(L, *game);
        Ok(helpers);
        Register(c.name, c.script);
        const std::string code = std::string("t = O:Add('") + c.name + "') " + c.use;
        if (*c.error == '\0') {
            Ok(code);
            continue;
        }
        const std::string error = Error(code);
        EXPECT_NE(error.find(c.name + std::string(".lua") + c.error), std::string::npos)
            << c.name << ": " << error;
    }
    // A handler spelt in another case is never called: the terminal says so, once for the file.
    Register("Speller", "Speller = {} function Speller.update() end function Speller:DRAW() end");
    testing::internal::CaptureStdout();
    Ok("O:Add('Speller') O:Add('Speller')");
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Speller.lua: Speller.update is never called; did you mean Speller.Update?\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Speller.lua: Speller.DRAW is never called; did you mean Speller.Draw?\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

TEST_F(ObjectorTest, DestroyingTheManager) {
    Ok("a = A{Label='a'} b = A{Label='b'} c = A{Label='c'} d = A{Label='d'} a.Box() c.Box()");
    Ok("b.Dying = function() error('b will not go', 0) end");
    // The list last first, then the removal list last first; every object goes even when a
    // handler fails, and the first failure is reported.
    EXPECT_EQ(Error("TestStage.Destroy()"), "test:1: b will not go\nSyntax error?");
    EXPECT_EQ(Trace(), "Xd Xb Xc Xa");
    EXPECT_EQ(Error("O:Get('Actor')"), "test:1: at position 1 in stack: expected valid Objector, got null");
    EXPECT_EQ(Error("return a.Box.Uid"),
              "test:1: at position 1 in stack: expected valid GameObject, got null");
    EXPECT_EQ(Eval("Environments()"), "0");
}

TEST_F(ObjectorTest, ManagerDestroyedDuringItsOwnWalks) {
    // A handler that destroys the manager ends every walk cleanly; nothing touches freed memory.
    const char* const setups[] = {
        "a.Act = function() TestStage.Destroy() end TestStage.Update()",
        "a.Paint = function() TestStage.Destroy() end a.AlwaysDraw = true a.Box:Synchronize() "
        "TestStage.Draw()",
        "a.Pinged = function() TestStage.Destroy() end O:Broadcast('Ping')",
        "b.Box() a.Dying = nil b.Dying = function() TestStage.Destroy() end TestStage.Update()",
        "a.Dying = function() O:Add('Actor', {Label='late'}) end TestStage.Destroy()",
    };
    for (const char* setup : setups) {
        stage.reset();
        stage = std::make_unique<StageStandIn>(L, *game);
        Ok(helpers);
        Ok("a = A{Label='a'} b = A{Label='b'}");
        const auto error = Run(setup);
        if (error) {
            EXPECT_NE(error->find("Objects can't be added"), std::string::npos) << setup << ": " << *error;
        }
        EXPECT_FALSE(stage->objector) << setup;
        EXPECT_EQ(Error("return b.Box.Uid"),
                  "test:1: at position 1 in stack: expected valid GameObject, got null");
        Ok("collectgarbage()");
    }
}

TEST_F(ObjectorTest, ObjectDestroyedWhileItsCallbackRuns) {
    // An object removes itself and runs a nested pass, which destroys it while its own Update
    // is still on the stack: the outer call must not synchronise a freed record.
    Ok("a = A{Label='a'} b = A{Label='b'} a.Act = function(self) self.Box() TestStage.Update() self.Width = "
       "{} end");
    Ok("TestStage.Update()");
    EXPECT_EQ(Trace(), "Ua Xa Ub Ub");
    // A metamethod of the script table can do the same in the middle of a synchronisation.
    Ok("setmetatable(b, {__index = function(t, k) if k == 'Height' then rawget(t, 'Box')() "
       "TestStage.Update() end end})"
       "b.Box:Synchronize()");
    EXPECT_EQ(Trace(), "Xb");
    EXPECT_TRUE(stage->objector->Objects().empty());
}

TEST_F(ObjectorTest, ScriptsAreCompiledOnce) {
    const std::string path =
        Register("Counter", "Loads = (Loads or 0) + 1\n"
                            "Chunk = debug.getinfo(1, 'f').func\n"
                            "Counter = {}\n"
                            "function Counter.Initialize(self) self.Env = getfenv(1) end\n"
                            "function Counter.Bump(self) Loads = Loads + 10 return Loads end\n");
    Ok("x = O:Add('Counter') y = O:Add('Counter')");
    // Each object has its own globals; the functions are its own closures over shared code.
    EXPECT_EQ(Eval("x.Env.Loads .. ' ' .. y.Env.Loads .. ' ' .. tostring(Loads)"), "1 1 nil");
    EXPECT_EQ(Eval("x:Bump() .. ' ' .. y.Env.Loads"), "11 1");
    EXPECT_EQ(Eval("x.Bump ~= y.Bump and getfenv(x.Bump) == x.Env and getfenv(y.Bump) == y.Env"), "true");
    EXPECT_EQ(Eval("x.Env ~= y.Env and x.Env.Chunk == y.Env.Chunk"), "true");

    // A change on disk is picked up by the next load, even at the same size.
    WriteScript("Counter.lua", "Counter = { Version = 2 }\n");
    Ok("z = O:Add('Counter')");
    EXPECT_EQ(Eval("z.Version"), "2");
    WriteScript("Counter.lua", "Counter = { Version = 3 }\n");
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_EQ(Eval("O:Add('Counter').Version"), "3");
    std::filesystem::remove(path);
    EXPECT_NE(Error("O:Add('Counter')").find("cannot open"), std::string::npos);

    // With the cache off every load compiles the file again.
    WriteScript("Counter.lua", "Chunk = debug.getinfo(1, 'f').func Counter = { Env = getfenv(1) }\n");
    script::SetChunkCacheEnabled(false);
    Ok("p = O:Add('Counter') q = O:Add('Counter')");
    script::SetChunkCacheEnabled(true);
    EXPECT_EQ(Eval("p.Env.Chunk ~= q.Env.Chunk"), "true");
}

TEST_F(ObjectorTest, ALoadNestedInItsOwnFileKeepsEachEnvironment) {
    // The file's top level adds another object of the same file before it finishes: the outer run
    // must go on in its own environment.
    Register("Nest",
             "Nest = {}\n"
             "if not Shared.done then Shared.done = true Nest.Child = TestStage.Objector:Add('Nest') end\n"
             "Marker = 'mine'\n"
             "Nest.Home = getfenv(1)\n");
    Ok("Shared = {} outer = O:Add('Nest')");
    EXPECT_EQ(Eval("outer.Home ~= nil and outer.Home.Nest == outer and outer.Home.Marker == 'mine'"), "true");
    EXPECT_EQ(Eval("outer.Child.Home ~= outer.Home and outer.Child.Home.Nest == outer.Child"), "true");
    EXPECT_EQ(Eval("Marker"), "nil");
}

} // namespace
