// The region the window is told to update after a frame: what changed,
// clipped to the picture, and nothing at all when the change lies off it
// (X refuses an update outside the window and ends the program).
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "render/Renderer.h"

using render::Renderer;

namespace {

using Cmd = Renderer::DrawCmd;
using Region = Renderer::Region;

Cmd fill(float x, float y, float w, float h) {
    Cmd c;
    c.kind = Cmd::Fill;
    c.dst = {x, y, w, h};
    c.color = {255, 0, 0, 255};
    return c;
}

const SDL_Rect kArea{0, 0, 1280, 720};

bool inside(const SDL_Rect& r, const SDL_Rect& area) {
    return r.w > 0 && r.h > 0 && r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w &&
           r.y + r.h <= area.y + area.h;
}

struct RegionCase {
    const char* what;
    std::vector<Cmd> before, now;
    Region::Kind kind;
    SDL_Rect rect;  // Part only
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.what; }

class ChangedRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(ChangedRegion, IsWhatChangedClippedToThePictureOrNothing) {
    const RegionCase& c = GetParam();
    Region r = Renderer::changedRegion(c.before, c.now, kArea);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    if (c.kind == Region::Part && r.kind == Region::Part) {
        EXPECT_TRUE(inside(r.rect, kArea)) << c.what;
        EXPECT_EQ(r.rect.x, c.rect.x) << c.what;
        EXPECT_EQ(r.rect.y, c.rect.y) << c.what;
        EXPECT_EQ(r.rect.w, c.rect.w) << c.what;
        EXPECT_EQ(r.rect.h, c.rect.h) << c.what;
    }
}

// Bounds carry a 2-pixel margin for filtering.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedRegion,
    ::testing::Values(
        RegionCase{"nothing changed", {fill(10, 10, 50, 50)}, {fill(10, 10, 50, 50)}, Region::Nothing, {}},
        RegionCase{"no commands at all", {}, {}, Region::Nothing, {}},
        RegionCase{"moved on screen: where it was and where it is",
                   {fill(100, 100, 50, 50)},
                   {fill(200, 120, 50, 50)},
                   Region::Part,
                   {98, 98, 154, 74}},
        // A panel sliding out to the right of the picture.
        RegionCase{"wholly right of the picture",
                   {fill(1300, 0, 460, 720)},
                   {fill(1400, 0, 460, 720)},
                   Region::Nothing,
                   {}},
        // A coin of the shower falling below the picture.
        RegionCase{"wholly below the picture", {fill(600, 800, 40, 40)}, {fill(600, 830, 40, 40)}, Region::Nothing, {}},
        RegionCase{"wholly left and above", {fill(-500, -500, 40, 40)}, {fill(-300, -400, 40, 40)}, Region::Nothing, {}},
        RegionCase{"partly right of the picture",
                   {fill(1200, 100, 200, 100)},
                   {fill(1250, 100, 200, 100)},
                   Region::Part,
                   {1198, 98, 82, 104}},
        RegionCase{"leaving the picture: only what was on it",
                   {fill(1270, 300, 40, 40)},
                   {fill(1290, 300, 40, 40)},
                   Region::Part,
                   {1268, 298, 12, 44}},
        RegionCase{"one change off the picture, one on it",
                   {fill(10, 10, 20, 20), fill(2000, 10, 20, 20)},
                   {fill(12, 10, 20, 20), fill(2100, 10, 20, 20)},
                   Region::Part,
                   {8, 8, 1272, 24}},  // the union reaches off the picture; clipped at its right edge
        RegionCase{"a command more: the whole picture",
                   {fill(10, 10, 20, 20)},
                   {fill(10, 10, 20, 20), fill(2000, 10, 20, 20)},
                   Region::Whole,
                   {}}));

struct ClipCase {
    SDL_Rect in;
    bool kept;
    SDL_Rect out;
};

TEST(ClipToOutput, ClipsToTheWindowAndAnEmptyRegionUpdatesNothing) {
    const ClipCase cases[] = {
        {{10, 20, 30, 40}, true, {10, 20, 30, 40}},          // inside
        {{1200, 700, 200, 100}, true, {1200, 700, 80, 20}},  // partly off to the bottom right
        {{-10, -10, 30, 30}, true, {0, 0, 20, 20}},          // partly off to the top left
        {{1300, 0, 460, 720}, false, {0, 0, 0, 0}},          // wholly off to the right
        {{0, 720, 1280, 10}, false, {0, 0, 0, 0}},           // just below
        {{100, 100, 0, 50}, false, {0, 0, 0, 0}},            // empty
        {{100, 100, -5, 50}, false, {0, 0, 0, 0}},           // negative
    };
    for (const ClipCase& c : cases) {
        SDL_Rect r = c.in;
        EXPECT_EQ(render::clipToOutput(r, 1280, 720), c.kept) << c.in.x << "," << c.in.y << " " << c.in.w << "x" << c.in.h;
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.w, c.out.w);
        EXPECT_EQ(r.h, c.out.h);
    }
    SDL_Rect r{0, 0, 10, 10};
    EXPECT_FALSE(render::clipToOutput(r, 0, 0)) << "a window without pixels takes no update";
}

}  // namespace
