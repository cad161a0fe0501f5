// Design space <-> window pixels with letterboxing.
#include <gtest/gtest.h>

#include "render/Viewport.h"

using render::fitDesign;
using render::Viewport;

TEST(Viewport, FitsAndCentresTheDesignArea) {
    struct Case {
        int w, h;
        float scale;
        int x, y, aw, ah;  // design area in pixels
    };
    const Case cases[] = {
        {1280, 720, 1.f, 0, 0, 1280, 720},     // exact
        {2560, 1440, 2.f, 0, 0, 2560, 1440},   // high density
        {640, 360, 0.5f, 0, 0, 640, 360},      // smaller
        {1280, 1024, 1.f, 0, 152, 1280, 720},  // bars above and below
        {1920, 720, 1.f, 320, 0, 1280, 720},   // bars left and right
        {1000, 1000, 1000 / 1280.f, 0, 218, 1000, 563},
    };
    for (const auto& c : cases) {
        Viewport vp = fitDesign(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_FLOAT_EQ(vp.scale, c.scale);
        EXPECT_EQ(vp.areaX(), c.x);
        EXPECT_EQ(vp.areaY(), c.y);
        EXPECT_EQ(vp.areaW(), c.aw);
        EXPECT_EQ(vp.areaH(), c.ah);
        EXPECT_LE(vp.areaX() + vp.areaW(), c.w);
        EXPECT_LE(vp.areaY() + vp.areaH(), c.h);
    }
}

TEST(Viewport, MapsCornersAndCentreBothWays) {
    Viewport vp = fitDesign(1920, 720);  // 320 px bars at the sides
    auto px = vp.toPixels({0, 0});
    EXPECT_FLOAT_EQ(px.x, 960);
    EXPECT_FLOAT_EQ(px.y, 360);
    auto tl = vp.toPixels({-640, 360});  // design top left
    EXPECT_FLOAT_EQ(tl.x, 320);
    EXPECT_FLOAT_EQ(tl.y, 0);
    auto br = vp.toPixels({640, -360});
    EXPECT_FLOAT_EQ(br.x, 1600);
    EXPECT_FLOAT_EQ(br.y, 720);

    Viewport tall = fitDesign(640, 1000);  // scale 0.5, bars above and below
    for (eng::Vec2 d : {eng::Vec2{0, 0}, eng::Vec2{-640, 360}, eng::Vec2{123.5f, -77.25f}}) {
        eng::Vec2 back = tall.toDesign(tall.toPixels(d));
        EXPECT_NEAR(back.x, d.x, 1e-3);
        EXPECT_NEAR(back.y, d.y, 1e-3);
    }
    // A click in the bar lies outside the design rectangle.
    eng::Vec2 bar = tall.toDesign({320, 10});
    EXPECT_GT(bar.y, 360);
}

TEST(Viewport, WindowPointsToDesignOnHighDensityScreens) {
    // Window of 1280x720 points drawn at 2560x1440 pixels: points scale by 2.
    Viewport vp = fitDesign(2560, 1440);
    eng::Vec2 d = render::windowToDesign(vp, {640, 360}, 1280, 720);
    EXPECT_NEAR(d.x, 0, 1e-4);
    EXPECT_NEAR(d.y, 0, 1e-4);
    eng::Vec2 corner = render::windowToDesign(vp, {0, 0}, 1280, 720);
    EXPECT_NEAR(corner.x, -640, 1e-4);
    EXPECT_NEAR(corner.y, 360, 1e-4);
    // Letterboxed window, plain density: y up, origin at the centre.
    Viewport lb = fitDesign(1280, 1024);
    eng::Vec2 p = render::windowToDesign(lb, {1280, 152}, 1280, 1024);
    EXPECT_NEAR(p.x, 640, 1e-4);
    EXPECT_NEAR(p.y, 360, 1e-4);
}
