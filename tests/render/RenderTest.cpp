// Drawing the scene tree with the software renderer, without a display:
// colours, tint, group opacity, letterbox, transforms, dimmed buttons,
// picture re-upload, text shaping and the PNG screenshot.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/ImageCodec.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "platform/Settings.h"
#include "render/Offscreen.h"
#include "render/Renderer.h"
#include "render/TextRenderer.h"

using namespace eng;

namespace {

// Builds small scenes, draws them into memory with SDL's software renderer and compares single
// pixels with colours worked out by hand. Most tests use box() to place objects and at() to read
// the picture back at a design position. Others hold a renderer or text renderer over several
// draws to check what is cached, evicted, skipped or redrawn. The scene tree is shared engine
// state, so the fixture resets it around each test. A renderer's own textures have to go before
// the SDL renderer they belong to, and that before its surface.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }

    // The position is relative to the parent, or to the centre of the design space without one. An
    // Image without a sprite draws as a plain rectangle in its colour.
    static GameObject* box(const char* name, Vec3 pos, Vec2 size, Color c, GameObject* parent = nullptr) {
        GameObject* g = GameObject::create(name, parent);
        g->localPosition = pos;
        g->size = size;
        g->addComponent<Image>()->color = c;
        return g;
    }
    // Pixel of a 1280x720 picture at a design position.
    static Rgba at(const Picture& p, float dx, float dy) {
        // Moves the origin from the centre to the top left and turns y over: (95, 95) becomes
        // pixel (735, 265). This holds only for a 1280x720 picture, where one design unit is one
        // pixel.
        int x = static_cast<int>(std::floor(dx + 640)), y = static_cast<int>(std::floor(360 - dy));
        return p.at(x, y);
    }
};

// Compares red, green and blue within the tolerance; alpha is not looked at.
void expectNear(Rgba got, Rgba want, int tol, const char* what) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

}  // namespace

TEST_F(RenderTest, ScreenshotShowsColoursAndGroupOpacity) {
    box("Red", {0, 0}, {200, 200}, Color::red());
    GameObject* group = GameObject::create("Group");
    group->addComponent<CanvasGroup>()->alpha = 0.5f;
    box("HalfRed", {400, 0}, {100, 100}, Color::red(), group);
    // Opacities multiply down the tree: HalfRed gets 255 x 0.5, about 128, while the box under
    // both groups gets 255 x 0.5 x 0.5, about 64.
    GameObject* nested = GameObject::create("Nested", group);
    nested->addComponent<CanvasGroup>()->alpha = 0.5f;
    box("QuarterWhite", {-400, 0}, {100, 100}, Color::white(), nested);
    // Placed clear of the red box, which ends at y = 100, so black at this spot means nothing was
    // drawn.
    GameObject* hidden = box("Hidden", {0, 250}, {100, 100}, Color::green());
    hidden->setActive(false);

    // The process id keeps test runs going on at the same time from sharing one file.
    auto path = std::filesystem::temp_directory_path() / ("render-test-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(render::saveScreenshot(path.string()));
    auto png = loadImageFile(path);
    // Removed as soon as it is decoded, so a failing check below leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width(), 1280);
    ASSERT_EQ(png->height(), 720);

    expectNear(at(*png, 0, 0), {255, 0, 0, 255}, 1, "red at the centre");
    // The box reaches 100 units from the centre, so 95 and 105 lie on either side of its edge,
    // clear of any rounding.
    expectNear(at(*png, 95, 95), {255, 0, 0, 255}, 1, "red near its corner");
    expectNear(at(*png, 105, 0), {0, 0, 0, 255}, 1, "black beside it");
    expectNear(at(*png, 400, 0), {128, 0, 0, 255}, 3, "group alpha 0.5 halves it");
    expectNear(at(*png, -400, 0), {64, 64, 64, 255}, 3, "nested groups multiply");
    expectNear(at(*png, 0, 250), {0, 0, 0, 255}, 1, "inactive objects are not drawn");
}

TEST_F(RenderTest, ScalablePictureKeepsItsCornersAndShowsNoSeams) {
    // 7 x 7, margins of 3: a red top-left corner, white elsewhere; drawn
    // half transparent over black, so a seam (parts overlapping or apart)
    // would show as a lighter or darker line.
    auto pic = std::make_shared<Picture>(7, 7, Rgba{255, 255, 255, 255});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) pic->at(x, y) = {255, 0, 0, 255};
    // Margins of 3 on each side of a 7-pixel picture leave one middle row and column to stretch.
    // At a width of 41 the parts are 3, 35 and 3.
    pic->slice = {3, 3, 3, 3};
    // One size that stretches the middle, the picture's own size, and one only 4 wide, less than
    // the two side margins of 3 + 3 together, so the corners can't keep their size.
    for (Vec2 size : {Vec2{41, 23}, Vec2{7, 7}, Vec2{4, 30}}) {
        Engine::reset();
        // The quarter unit in y puts the upper and lower edges between pixels: a height of 23 has
        // its top at -3.25 + 11.5 = 8.25. The parts must still meet, and cover exactly 23 rows.
        GameObject* g = box("Panel", {10.5f, -3.25f}, size, Color{1, 1, 1, 0.5f});
        g->getComponent<Image>()->sprite = pic;
        auto shot = render::renderToPicture(1280, 720);
        ASSERT_TRUE(shot);
        // The bounds start inside out so that the first lit pixel sets all four. If nothing is
        // drawn they stay that way and the size checks fail.
        int left = 1280, top = 720, right = -1, bottom = -1;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                if (shot->at(x, y).r > 0) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_EQ(right - left + 1, static_cast<int>(size.x)) << size.x;
        EXPECT_EQ(bottom - top + 1, static_cast<int>(size.y)) << size.y;
        // Red is 255 in the corner and in the white part alike, so at half opacity every pixel
        // should have about 128. Parts drawn twice would give about 192, and a gap 0.
        int seams = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (std::abs(shot->at(x, y).r - 128) > 2) ++seams;
        EXPECT_EQ(seams, 0) << size.x << " x " << size.y;
        // Only panels at least as large as the picture keep full 3-pixel corners: an offset of 1
        // is inside the corner, 4 is past it. The narrow panel has no such fixed places.
        if (size.x >= 7 && size.y >= 7) {
            expectNear(shot->at(left + 1, top + 1), {128, 0, 0, 255}, 2, "the corner as drawn");
            expectNear(shot->at(left + 4, top + 1), {128, 128, 128, 255}, 2, "the edge past the corner");
        }
    }
}

TEST_F(RenderTest, DrawOrderTintAndDimmedButtons) {
    // Later siblings draw on top; a larger sort order draws above everything.
    GameObject* top = box("Top", {0, 0}, {100, 100}, Color::green());
    // Top is created before Under and would be covered by it; only the sort order brings it to the
    // front.
    top->sortOrder = 5;
    box("Under", {0, 0}, {300, 300}, Color::red());
    // The child covers 25 units around the parent's centre, so x = -340 still shows the parent and
    // x = -300 the child.
    GameObject* a = box("A", {-300, 0}, {100, 100}, Color::red());
    box("B", {0, 0}, {50, 50}, Color{0, 0, 1, 1}, a);

    auto white = std::make_shared<Picture>(8, 8, Rgba{255, 255, 255, 255});
    // The tint multiplies the sprite's colour, so a white sprite under a yellow image comes out
    // yellow.
    GameObject* tinted = box("Tinted", {300, 0}, {100, 100}, Color{1, 1, 0, 1});
    tinted->getComponent<Image>()->sprite = white;

    GameObject* off = box("Off", {300, 200}, {100, 100}, Color::white());
    off->addComponent<Button>()->interactable = false;
    // A second white button that differs only in being usable, so the grey of the first can only
    // come from interactable being false.
    GameObject* on = box("On", {100, 200}, {100, 100}, Color::white());
    on->addComponent<Button>();

    auto pic = render::renderToPicture();
    ASSERT_TRUE(pic);
    expectNear(at(*pic, 0, 0), {0, 255, 0, 255}, 1, "sort order on top");
    // 120 is outside Top's half width of 50 but inside Under's 150.
    expectNear(at(*pic, 120, 0), {255, 0, 0, 255}, 1, "under");
    expectNear(at(*pic, -300, 0), {0, 0, 255, 255}, 1, "child over parent");
    expectNear(at(*pic, -340, 0), {255, 0, 0, 255}, 1, "parent");
    expectNear(at(*pic, 300, 0), {255, 255, 0, 255}, 1, "sprite tinted by colour");
    expectNear(at(*pic, 300, 200), {100, 100, 100, 255}, 4, "not interactable: dimmed");
    expectNear(at(*pic, 100, 200), {255, 255, 255, 255}, 1, "interactable: full colour");
}

TEST_F(RenderTest, TransformsFollowTheParentsAndFlipNarrows) {
    GameObject* parent = GameObject::create("Parent");
    parent->localPosition = {200, 100, 0};
    // Scale and rotation both apply to the child's offset: 50 x 2 = 100 units, turned from right
    // to up, so it lands at (200, 200).
    parent->localScale = {2, 2, 1};
    parent->localRotation = Quat::euler({0, 0, 90});
    // Child 50 units right of the parent in its frame: rotated 90 degrees and
    // scaled 2, it lands 100 units above the parent.
    box("Child", {50, 0}, {20, 20}, Color::green(), parent);

    GameObject* card = box("Card", {-300, 0}, {200, 100}, Color::white());
    card->localRotation = Quat::euler({0, 60, 0});  // cos 60 = 0.5: 100 wide on screen

    auto pic = render::renderToPicture();
    ASSERT_TRUE(pic);
    expectNear(at(*pic, 200, 200), {0, 255, 0, 255}, 1, "child through the parent's transform");
    expectNear(at(*pic, 200, 100), {0, 0, 0, 255}, 1, "nothing at the parent itself");
    // The child is 20 x 2 = 40 units tall around y = 200, so its top is at 220. Unscaled it would
    // end at 210 and miss this point.
    expectNear(at(*pic, 200, 218), {0, 255, 0, 255}, 1, "child scaled by 2 (40 units tall)");
    // Turned 60 degrees, the card's half width is 100 x 0.5 = 50, so 45 is inside and 55 outside.
    expectNear(at(*pic, -300 + 45, 0), {255, 255, 255, 255}, 1, "inside the narrowed card");
    expectNear(at(*pic, -300 + 55, 0), {0, 0, 0, 255}, 1, "outside the narrowed card");
    expectNear(at(*pic, -300, 45), {255, 255, 255, 255}, 1, "height unchanged");
}

TEST_F(RenderTest, LetterboxKeepsBarsBlack) {
    // At this size the box would reach over the bars as well, so black there shows that drawing is
    // kept within the design area.
    GameObject* full = box("Full", {0, 0}, {3000, 3000}, Color::white());  // larger than the design space
    (void)full;
    auto pic = render::renderToPicture(1280, 900);  // 90 px bars above and below
    ASSERT_TRUE(pic);
    // Pixels are read directly because at() assumes a height of 720. The design area fills rows 90
    // to 809: 40 and 880 are in the bars, 95 and 805 just inside the area.
    expectNear(pic->at(10, 40), {0, 0, 0, 255}, 0, "top bar");
    expectNear(pic->at(10, 880), {0, 0, 0, 255}, 0, "bottom bar");
    expectNear(pic->at(10, 95), {255, 255, 255, 255}, 0, "design area");
    expectNear(pic->at(1270, 805), {255, 255, 255, 255}, 0, "design area");
}

TEST_F(RenderTest, ChangedPictureIsUploadedAgainAndDeadOnesAreDropped) {
    // In this format the bytes lie in memory as R, G, B, A on every platform, which the byte reads
    // below rely on.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    SDL_Renderer* sw = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(sw);
    {
        // Kept in its own scope so that its textures are gone before the SDL renderer that owns
        // them is destroyed.
        render::Renderer r(sw);
        auto pic = std::make_shared<Picture>(4, 4, Rgba{255, 0, 0, 255});
        GameObject* g = box("Pic", {0, 0}, {100, 100}, Color::white());
        g->getComponent<Image>()->sprite = pic;
        auto centre = [&] {
            // The pitch is the length of a row in bytes and may include padding, so rows are
            // stepped by it and not by width x 4.
            const auto* p = static_cast<const Uint8*>(surface->pixels) + 360 * surface->pitch + 640 * 4;
            return Rgba{p[0], p[1], p[2], 255};
        };
        r.drawFrame(render::fitDesign(1280, 720));
        expectNear(centre(), {255, 0, 0, 255}, 1, "first upload");
        // Writing pixels through at() does not raise the picture's version, so the next frame must
        // still show red. Only touch() announces the change.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) pic->at(x, y) = {0, 0, 255, 255};
        r.drawFrame(render::fitDesign(1280, 720));
        expectNear(centre(), {255, 0, 0, 255}, 1, "unchanged version: cached texture");
        pic->touch();
        r.drawFrame(render::fitDesign(1280, 720));
        expectNear(centre(), {0, 0, 255, 255}, 1, "new version: uploaded again");
        // The second upload replaces the picture's first texture instead of adding one.
        EXPECT_EQ(r.textureCount(), 1u);

        g->getComponent<Image>()->sprite = nullptr;
        // The image let go of the picture above and this drops the last reference, so sweep()
        // finds it dead and frees its texture.
        pic.reset();
        r.sweep();
        EXPECT_EQ(r.textureCount(), 0u);
    }
    SDL_DestroyRenderer(sw);
    SDL_FreeSurface(surface);
}

TEST(RichText, TagsSplitRuns) {
    SDL_Color base{10, 20, 30, 255};
    auto runs = render::parseRichText("a<color=red>b<b>c</b></color><color=#00ff0080>d</coloe><x>e", true, base);
    // "c" sits inside both tags and takes red and bold together, while "a" keeps the base colour.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[0].color.r, 10);
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_EQ(runs[1].color.r, 255);
    EXPECT_FALSE(runs[1].bold);
    EXPECT_EQ(runs[2].text, "c");
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[3].text, "d");
    EXPECT_EQ(runs[3].color.g, 255);
    // The last two of the eight hex digits are the alpha: 80 in hex is 128.
    EXPECT_EQ(runs[3].color.a, 128);
    EXPECT_EQ(runs[4].text, "<x>e");  // unknown tags are text
    EXPECT_EQ(runs[4].color.r, 10);

    // With rich text off, the tags are ordinary characters and the whole string is one run.
    auto plain = render::parseRichText("<b>x</b>", false, base);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].text, "<b>x</b>");
}

namespace {
// The surface belongs to the caller and is freed here. A failed rendering gives 0, which the tests
// rule out before they compare widths.
int surfaceWidth(render::TextRenderer& tr, const std::string& s, FontFace f, int wrap = 0) {
    SDL_Surface* surf = tr.renderSurface(s, f, 40, {255, 255, 255, 255}, wrap, TextAlign::Left, true);
    int w = surf ? surf->w : 0;
    if (surf) SDL_FreeSurface(surf);
    return w;
}
// The same for heights, at size 20; a wrap of 0 means that lines break only at line feeds.
int surfaceHeight(render::TextRenderer& tr, const std::string& s, int wrap) {
    SDL_Surface* surf = tr.renderSurface(s, FontFace::Latin, 20, {255, 255, 255, 255}, wrap, TextAlign::Left, true);
    int h = surf ? surf->h : 0;
    if (surf) SDL_FreeSurface(surf);
    return h;
}
}  // namespace

TEST(TextRendering, TheFontFolderSettingIsSearchedBeforeTheSystemFolders) {
    // Cleared first so that the list taken next holds no folder left by an earlier override.
    platform::clearSettingOverrides();
    const std::vector<std::string> before = render::TextRenderer::fontDirectories();
    platform::setSetting("font_dir", "/opt/our-fonts");
    const std::vector<std::string> dirs = render::TextRenderer::fontDirectories();
    // Cleared before the checks, since a failing ASSERT leaves the test at once and would carry
    // the folder into later tests.
    platform::clearSettingOverrides();
    ASSERT_EQ(dirs.size(), before.size() + 1);
    EXPECT_EQ(dirs.front(), "/opt/our-fonts");
    // The setting adds to the front; the folders searched before follow in their old order.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), dirs.begin() + 1));
}

TEST(TextRendering, IndicConjunctsAreShaped) {
    // The text surfaces are only measured, never drawn here, so a tiny target is enough to get a
    // renderer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sw = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(sw);
    {
        render::TextRenderer tr(sw);
        // म + virama + म joins into one conjunct, narrower than the three signs
        // side by side; unshaped text would show the virama as a sign of its own.
        int joined = surfaceWidth(tr, "म्म", FontFace::Devanagari);
        // Each sign is rendered alone, so no shaping can join them; the sum is the width that
        // unshaped text would roughly have.
        int apart = surfaceWidth(tr, "म", FontFace::Devanagari) + surfaceWidth(tr, "्", FontFace::Devanagari) +
                    surfaceWidth(tr, "म", FontFace::Devanagari);
        ASSERT_GT(joined, 0);
        // The margin of 5 pixels keeps small rounding differences in the widths from passing as a
        // joined form.
        EXPECT_LT(joined, apart - 5);
        // Gujarati: ક + virama + ષ forms the conjunct ક્ષ.
        int kssa = surfaceWidth(tr, "ક્ષ", FontFace::Gujarati);
        int kssaApart = surfaceWidth(tr, "ક", FontFace::Gujarati) + surfaceWidth(tr, "્", FontFace::Gujarati) +
                        surfaceWidth(tr, "ષ", FontFace::Gujarati);
        ASSERT_GT(kssa, 0);
        EXPECT_LT(kssa, kssaApart - 5);
        // Hindi text in a Latin label still finds its font.
        EXPECT_EQ(surfaceWidth(tr, "म्म", FontFace::Latin), joined);
    }
    SDL_DestroyRenderer(sw);
    SDL_FreeSurface(surface);
}

TEST(TextRendering, WrapsAtTheWidthAndKeepsTheCacheBounded) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sw = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(sw);
    {
        // The cache is bounded to 8 entries here so that a few labels are enough to overflow it.
        render::TextRenderer tr(sw, 8);
        const std::string words = "one two three four five six seven eight nine ten";
        int oneLine = surfaceHeight(tr, words, 0);
        int wrapped = surfaceHeight(tr, words, 120);
        ASSERT_GT(oneLine, 0);
        // Ten short words at a width of 120 need at least three lines. The exact number depends on
        // the font found, so only a lower bound is checked.
        EXPECT_GE(wrapped, 3 * oneLine);
        EXPECT_EQ(surfaceHeight(tr, "a\nb", 0), 2 * surfaceHeight(tr, "a", 0));
        SDL_Surface* w = tr.renderSurface(words, FontFace::Latin, 20, {255, 255, 255, 255}, 120, TextAlign::Left, true);
        ASSERT_TRUE(w);
        EXPECT_LE(w->w, 120);
        SDL_FreeSurface(w);

        // Twenty different texts pass through a cache of 8, so older entries must make way and
        // exactly 8 remain.
        for (int i = 0; i < 20; ++i)
            tr.get("label " + std::to_string(i), FontFace::Latin, 20, {255, 255, 255, 255}, 0, TextAlign::Center, true);
        EXPECT_EQ(tr.size(), 8u);
        auto first = tr.get("same", FontFace::Latin, 20, {255, 255, 255, 255}, 0, TextAlign::Center, true);
        auto again = tr.get("same", FontFace::Latin, 20, {255, 255, 255, 255}, 0, TextAlign::Center, true);
        // An identical request must return the very same texture; a second rendering would have
        // its own pointer.
        EXPECT_EQ(first.texture, again.texture);
        EXPECT_TRUE(tr.get("", FontFace::Latin, 20, {255, 255, 255, 255}, 0, TextAlign::Center, true).texture ==
                    nullptr);
    }
    SDL_DestroyRenderer(sw);
    SDL_FreeSurface(surface);
}

// More labels in one frame than the text cache holds: every texture in the
// frame's draw list must stay alive until it has been drawn.
TEST_F(RenderTest, FrameWithMoreLabelsThanTheTextCacheHolds) {
    for (int i = 0; i < 300; ++i) {
        GameObject* g = GameObject::create("Label");
        g->tag = "label";
        // A grid of 20 columns and 15 rows; the integer division picks the row. Label 0 is at
        // (-600, -300) and label 299 at (19 x 60 - 600, 14 x 40 - 300) = (540, 260).
        g->localPosition = {static_cast<float>(i % 20) * 60 - 600, static_cast<float>(i / 20) * 40 - 300, 0};
        g->size = {60, 30};
        auto* t = g->addComponent<Text>();
        t->text = "#" + std::to_string(i);
        t->color = Color::white();
        t->fontSize = 16;
    }
    render::Offscreen off;
    ASSERT_TRUE(off.ok());
    off.draw();
    // The bound is 256, so the cache must grow past it for this frame: evicting early would
    // destroy textures that the draw list still refers to.
    EXPECT_EQ(off.textCacheSize(), 300u);  // over the bound for this one frame
    auto pic = off.picture();
    // Some white text pixels in the first and in the last label's box.
    auto lit = [&](float cx, float cy) {
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -28; dx <= 28; ++dx)
                if (at(*pic, cx + dx, cy + dy).r > 200) return true;
        return false;
    };
    EXPECT_TRUE(lit(-600, -300));
    EXPECT_TRUE(lit(19 * 60 - 600, 14 * 40 - 300));
    auto labels = GameObject::findGameObjectsWithTag("label");
    // Ten labels stay, yet the count below is 256 and not 10: trimming stops at the bound, and
    // unused entries up to it are kept for reuse.
    for (size_t i = 10; i < labels.size(); ++i) GameObject::destroy(labels[i]);
    Engine::frame(Engine::kDefaultStep);
    off.draw();  // with fewer labels the cache is trimmed to its bound again
    EXPECT_EQ(off.textCacheSize(), 256u);
}

namespace {

// A window surface that keeps its pixels, drawn as the window's software
// renderer draws it: only what changed, and nothing while nothing does.
struct KeptSurface {
    // Members are built in the order declared and each needs the one before it. A failure leaves
    // the later ones null, so checking r alone covers all three.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sw = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    std::unique_ptr<render::Renderer> r = sw ? std::make_unique<render::Renderer>(sw) : nullptr;
    ~KeptSurface() {
        // Taken down in reverse: the textures belong to the SDL renderer, and that draws into the
        // surface.
        r.reset();
        if (sw) SDL_DestroyRenderer(sw);
        if (surface) SDL_FreeSurface(surface);
    }
    // Steps the engine, then draws. The result is false when the renderer found nothing changed
    // and left the surface alone.
    bool frame() {
        Engine::frame(Engine::kDefaultStep);
        SDL_Rect changed{};
        const bool drew = r->drawFrame(render::fitDesign(1280, 720), false, &changed);
        // SDL may queue drawing commands; the flush carries them out, so that the pixels read
        // afterwards are the finished ones.
        if (drew) SDL_RenderFlush(sw);
        return drew;
    }
    // Pixels that differ from a full drawing of the scene as it stands.
    int differingPixels() const {
        auto full = render::renderToPicture(1280, 720);
        // -1 can't be mistaken for a match, as the tests expect exactly 0.
        if (!full) return -1;
        int diff = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
                const Rgba want = full->at(x, y);
                // A difference of up to 2 in a channel is let through as rounding; alpha is not
                // compared.
                if (std::abs(p[0] - want.r) > 2 || std::abs(p[1] - want.g) > 2 || std::abs(p[2] - want.b) > 2) ++diff;
            }
        return diff;
    }
};

}  // namespace

// The renderer skips the frames in which nothing it draws from changed; each
// kind of change after such an idle spell must still reach the screen, and
// the kept pixels must then match a full drawing.
TEST_F(RenderTest, EveryKindOfChangeAfterAnIdleSpellIsDrawn) {
    KeptSurface win;
    ASSERT_TRUE(win.r);
    GameObject* panel = box("Panel", {-200, 100}, {300, 200}, Color::rgba8(40, 90, 160));
    // The group sits on the panel, so fading or disabling it also reaches the button and the label
    // below.
    auto* group = panel->addComponent<CanvasGroup>();
    GameObject* button = box("Button", {0, -40}, {160, 60}, Color::rgba8(220, 180, 40), panel);
    button->addComponent<Button>();
    GameObject* label = GameObject::create("Label", panel);
    label->localPosition = {0, 50, 0};
    label->size = {280, 40};
    auto* text = label->addComponent<Text>();
    text->text = "12:00";
    text->color = Color::white();
    auto pic = std::make_shared<Picture>(8, 8, Rgba{0, 200, 0, 255});
    GameObject* icon = box("Icon", {300, -150}, {80, 80}, Color::white());
    icon->getComponent<Image>()->sprite = pic;

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes build on one another in this order. The touched picture must still be the icon's
    // sprite, so it comes before the step that swaps it, and the steps that show or enable
    // something undo the ones just before. The second new text has as many characters as the
    // first, so comparing lengths would miss it.
    const std::vector<Change> changes = {
        {"moved", [&] { panel->localPosition.x += 37; }},
        {"turned", [&] { button->setLocalEulerAngles({0, 0, 20}); }},
        {"scaled", [&] { icon->localScale = {1.5f, 1.5f, 1}; }},
        {"resized", [&] { button->size.x = 120; }},
        {"recoloured", [&] { button->getComponent<Image>()->color = Color::red(); }},
        {"a new text", [&] { text->text = "11:59"; }},
        {"a text of the same length", [&] { text->text = "11:58"; }},
        {"text colour", [&] { text->color = Color::black(); }},
        {"text size", [&] { text->fontSize = 30; }},
        {"pixels changed and touched", [&] {
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 8; ++x) pic->at(x, y) = {200, 0, 200, 255};
             // Needed because writing pixels does not raise the version by itself; without it the
             // renderer would take the frame for idle.
             pic->touch();
         }},
        {"another picture", [&] { icon->getComponent<Image>()->sprite = std::make_shared<Picture>(8, 8, Rgba{0, 0, 255, 255}); }},
        {"group faded", [&] { group->alpha = 0.5f; }},
        {"button dimmed by its group", [&] { group->interactable = false; }},
        {"button usable again", [&] { group->interactable = true; }},
        {"image turned off", [&] { icon->getComponent<Image>()->setEnabled(false); }},
        {"image turned on", [&] { icon->getComponent<Image>()->setEnabled(true); }},
        {"hidden", [&] { button->setActive(false); }},
        {"shown", [&] { button->setActive(true); }},
        {"a new object", [&] { box("Late", {500, 250}, {60, 60}, Color::rgba8(250, 250, 250), panel); }},
        {"drawn on top", [&] { panel->sortOrder = 5; }},
    };
    // Nothing has been drawn yet, so the first frame can't be skipped.
    EXPECT_TRUE(win.frame()) << "the first frame";
    for (const Change& c : changes) {
        // Ten skipped frames show that the previous change has settled, so the drawing that
        // follows can only come from the change under test.
        for (int i = 0; i < 10; ++i) ASSERT_FALSE(win.frame()) << "idle before: " << c.what;
        c.make();
        EXPECT_TRUE(win.frame()) << c.what;
        // Compares the whole picture, so old pixels left where something moved away or was hidden
        // are found as well as missing new ones.
        EXPECT_EQ(win.differingPixels(), 0) << c.what;
    }
}

// A window's renderer outlives a world (a test's fresh one): the next
// world's tree is drawn, never the last one's objects.
TEST_F(RenderTest, ARendererThatOutlivesItsWorldDrawsTheNextOne) {
    KeptSurface win;
    ASSERT_TRUE(win.r);
    box("Old", {-300, 0}, {200, 200}, Color::red());
    EXPECT_TRUE(win.frame());
    // An idle frame shows that the renderer now counts the old world as fully drawn, the state in
    // which it could wrongly skip the next one.
    EXPECT_FALSE(win.frame());
    Engine::reset();  // a fresh world, whose tree counts its versions afresh
    box("New", {300, 0}, {200, 200}, Color::rgba8(0, 0, 255));
    // The new tree is built by the same single step as the old, so its version counts may match
    // the remembered ones; it must be drawn all the same.
    EXPECT_TRUE(win.frame());
    // The old box is not in the full drawing, so any red left on the left side would count as a
    // difference.
    EXPECT_EQ(win.differingPixels(), 0);
}
