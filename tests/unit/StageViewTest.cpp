// The tile machinery of a stage without scripts: the animated map, filling the view at a camera
// and drawing its cells.
#include <allegro.h>
#include <gtest/gtest.h>

#include <memory>

#include "ScriptFixture.h"
#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "world/AnimatedMap.h"
#include "world/Map.h"
#include "world/StageView.h"
#include "world/TileSheet.h"

namespace {

TileSheetTile Tile(int border, int inner, int next = 0, double speed = 0.0) {
    TileSheetTile tile;
    tile.SetBorder(border);
    tile.SetInner(inner);
    tile.next = next;
    tile.speed = speed;
    return tile;
}

// A map of `width` x `height` cells whose tile numbers are given row after row.
std::unique_ptr<Map> MakeMap(int width, int height, std::initializer_list<int> tiles) {
    auto map = std::make_unique<Map>(width, height);
    int i = 0;
    for (int tile : tiles)
        map->Cells()[i++].index = tile;
    return map;
}

std::string Description(const Exception& error) {
    return error.Message() + " / " + error.Reason();
}

class StageViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartLibraryHeadless();
        sheet = std::make_shared<TileSheet>();
        // Tile n has border colour Border(n) and inner colour Inner(n); tile 3 is a bright one.
        for (int n = 0; n < 4; ++n)
            sheet->Add(Tile(Border(n), Inner(n)));
    }
    static int Border(int n) { return makeacol32(10 + n, 20, 30, 255); }
    static int Inner(int n) { return makeacol32(100 + n, 110, 120, 255); }
    static int Black() { return makeacol32(0, 0, 0, 255); }

    std::shared_ptr<TileSheet> sheet;
};

TEST_F(StageViewTest, EachCellShowsItsTileForCeilSpeedOverStepAdvances) {
    // Cell i shows tile i, which goes on to tile 3 (which stays) after speed[i] units.
    const double speeds[] = {1.0, 0.75, 0.5};
    for (int n = 0; n < 3; ++n) {
        sheet->At(n).next = 3;
        sheet->At(n).speed = speeds[n];
    }
    sheet->At(3).next = 3;
    auto map = MakeMap(3, 1, {0, 1, 2});
    AnimatedMap animated(*map, sheet);
    const int expected[] = {4, 3, 2}; // ceil(s / 0.25)
    for (int advance = 1; advance <= 5; ++advance) {
        animated.Advance(0.25);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(animated.At(n, 0).tile, advance >= expected[n] ? 3 : n)
                << "cell " << n << " after " << advance << " advances";
    }
    // The map itself is a copy's source only: its numbers never change.
    EXPECT_EQ(map->At(0, 0).index, 0);
}

TEST_F(StageViewTest, OneSwitchPerAdvanceHoweverLargeTheStep) {
    sheet->At(0).next = 1;
    sheet->At(1).next = 2;
    sheet->At(2).next = 2;
    for (int n = 0; n < 3; ++n)
        sheet->At(n).speed = 1.0;
    auto map = MakeMap(1, 1, {0});
    AnimatedMap animated(*map, sheet);
    animated.Advance(100.0);
    EXPECT_EQ(animated.At(0, 0).tile, 1);
    EXPECT_EQ(animated.At(0, 0).timer, 0.0);
    animated.Advance(0.5);
    EXPECT_EQ(animated.At(0, 0).tile, 1) << "the step beyond the speed was discarded";
}

TEST_F(StageViewTest, TileNumbersOutsideTheSheetAreErrorsNotReads) {
    auto map = MakeMap(2, 1, {1, 7});
    AnimatedMap animated(*map, sheet);
    StageView view(2, 1);
    for (auto run : {+[](AnimatedMap&a, StageView&) { a.Advance(0.1); },
                     +[](AnimatedMap&a, StageView&v) { v.Fill(a, 0, 0); }}) {
        try {
            run(animated, view);
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(Description(error), "Tile 7 is not in the tile sheet. / Logic error?");
        }
    }
    // A Next that leads out of the sheet fails at the fill after the cell switched to it.
    auto good = MakeMap(1, 1, {0});
    sheet->At(0).next = -2;
    AnimatedMap leading(*good, sheet);
    StageView one(1, 1);
    leading.Advance(1.0);
    try {
        one.Fill(leading, 0, 0);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(Description(error), "Tile -2 is not in the tile sheet. / Logic error?");
    }
    // Off the map nothing is looked up.
    EXPECT_NO_THROW(view.Fill(animated, 5, 0));
}

TEST_F(StageViewTest, CellsOutsideTheMapAreBlackWithBlackOutlines) {
    // 2 x 2 map, 4 x 2 view, camera one cell left of the map: columns 0 and 3 are off the map.
    auto map = MakeMap(2, 2, {0, 1, 2, 3});
    AnimatedMap animated(*map, sheet);
    StageView view(4, 2);
    view.Fill(animated, -1, 0);
    Bitmap target(16, 8, makeacol32(1, 2, 3, 4));
    view.Draw(target, 0, 0, 4, 4);
    BITMAP* s = target.Surface();
    // Each 4 x 4 cell: its outline is the border colour, its 2 x 2 middle the inner colour.
    const struct {
        int column, row, border, inner;
    } cells[] = {{0, 0, Black(), Black()},    {0, 1, Black(), Black()},    {1, 0, Border(0), Inner(0)},
                 {1, 1, Border(2), Inner(2)}, {2, 0, Border(1), Inner(1)}, {2, 1, Border(3), Inner(3)},
                 {3, 0, Black(), Black()},    {3, 1, Black(), Black()}};
    for (const auto& c : cells) {
        const int x = c.column * 4, y = c.row * 4;
        for (const auto& [px, py] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}, {1, 0}, {0, 2}})
            EXPECT_EQ(getpixel(s, x + px, y + py), c.border)
                << "outline of cell " << c.column << "," << c.row;
        for (const auto& [px, py] : {std::pair{1, 1}, {2, 2}})
            EXPECT_EQ(getpixel(s, x + px, y + py), c.inner) << "inside of cell " << c.column << "," << c.row;
    }
    // The camera moves: the next fill shows the other part and forgets the first.
    view.Fill(animated, 1, 1);
    EXPECT_EQ(view.At(0, 0).Inner(), Inner(3));
    EXPECT_EQ(view.At(1, 0).Inner(), Black());
    EXPECT_EQ(view.At(0, 1).Border(), Black());
}

TEST_F(StageViewTest, OnePixelTilesShowTheBorderColourAndDrawingIsClipped) {
    auto map = MakeMap(2, 1, {0, 1});
    AnimatedMap animated(*map, sheet);
    StageView view(2, 1);
    view.Fill(animated, 0, 0);
    Bitmap target(4, 4, 0);
    view.Draw(target, 1, 2, 1, 1);
    EXPECT_EQ(getpixel(target.Surface(), 1, 2), Border(0));
    EXPECT_EQ(getpixel(target.Surface(), 2, 2), Border(1));
    EXPECT_EQ(getpixel(target.Surface(), 0, 2), 0);
    EXPECT_EQ(getpixel(target.Surface(), 3, 2), 0);
    // Far outside the surface, and with tile sizes that would overflow: nothing drawn, no fault.
    Bitmap small(4, 4, 0);
    view.Draw(small, 2147483000, -2147483000, 2147483647, 2147483647);
    view.Draw(small, 0, 0, -2147483647, 1 << 30);
    EXPECT_EQ(getpixel(small.Surface(), 3, 3), 0);
}

TEST_F(StageViewTest, ACellKeepsTheColourWrittenToItUntilTheNextFill) {
    auto map = MakeMap(1, 1, {2});
    AnimatedMap animated(*map, sheet);
    StageView view(1, 1);
    view.Fill(animated, 0, 0);
    const int colour = makeacol32(1, 2, 3, 200);
    view.At(0, 0).SetBorder(colour);
    EXPECT_EQ(view.At(0, 0).Border(), colour);
    EXPECT_EQ(view.At(0, 0).Inner(), Inner(2));
    view.Fill(animated, 0, 0);
    EXPECT_EQ(view.At(0, 0).Border(), Border(2));
}

TEST_F(StageViewTest, AViewTooLargeForMemoryIsRefused) {
    try {
        StageView view(100000, 100000);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(Description(error), "The camera is too large for a stage view. / Out of memory?");
    }
    EXPECT_THROW(StageView(2048, 2049), Exception);
}

} // namespace
