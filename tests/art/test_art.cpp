/*
 * Tests the cards, avatars, table pictures, icons and sounds that the art code draws itself, along
 * with the raster functions underneath. There are no reference images: the tests probe single
 * pixels, count pixels of a colour and hash whole pictures to show that the members of a set
 * differ. Most ink limits are loose, and some depend on whether fonts are installed. The font
 * folder is state shared between the tests, so the one that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "art/Avatars.h"
#include "art/CardArt.h"
#include "art/Raster.h"
#include "art/Sounds.h"
#include "art/TableArt.h"
#include "engine/Log.h"

namespace {

// The size goes in first, so pictures with the same bytes but another shape hash differently. Each
// of the four bytes of a pixel is mixed in by position, so moved pixels change the result too.
// Equal pictures give equal hashes, which makes a set of hashes a count of distinct pictures.
size_t pixelHash(const eng::Picture& p) {
    size_t h = std::hash<int>()(p.width() * 7919 + p.height());
    const auto* bytes = reinterpret_cast<const unsigned char*>(p.data());
    for (size_t i = 0; i < static_cast<size_t>(p.width()) * p.height() * 4; ++i) h = h * 1099511628211ull ^ bytes[i];
    return h;
}

// The alpha limit leaves out the faint pixels of soft edges, which would blur the counts.
bool isRed(const eng::Rgba& c) { return c.a > 200 && c.r > 150 && c.g < 90 && c.b < 90; }

// The predicate is a plain function pointer, so a lambda passed here must not capture anything.
int countPixels(const eng::Picture& p, bool (*pred)(const eng::Rgba&)) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) n += pred(p.at(x, y)) ? 1 : 0;
    return n;
}

bool isDark(const eng::Rgba& c) { return c.a > 200 && c.r < 60 && c.g < 60 && c.b < 60; }

}  // namespace

TEST(Raster, CoverageIsAntiAliasedAndMatchesArea) {
    eng::Picture pic(40, 40);
    art::fillCircle(pic, 20, 20, 12, eng::Rgba{255, 0, 0, 255});
    double alphaSum = 0;
    int partial = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            alphaSum += pic.at(x, y).a / 255.0;
            if (pic.at(x, y).a > 0 && pic.at(x, y).a < 255) ++partial;
        }
    // Alpha divided by 255 is the covered share of a pixel, so the sum approximates the area:
    // 3.14159 times 12 squared is about 452.4.
    EXPECT_NEAR(alphaSum, 3.14159 * 144, 3.0);  // area of the disc
    // The outline is about 75 pixels long, so a soft edge gives well over 20 partly covered
    // pixels, while a hard edge would give none.
    EXPECT_GT(partial, 20);                      // soft edge, not a hard one
    EXPECT_EQ(pic.at(20, 20).a, 255);
    EXPECT_EQ(pic.at(1, 1).a, 0);

    // even-odd leaves the hole of a ring empty, union fills it
    eng::Picture ring(40, 40), filled(40, 40);
    // The centre lies inside both circles, so even-odd counts two and leaves it empty. The point
    // (20, 8) is 12 from the centre, between the radii 8 and 15, and is filled.
    art::Path p;
    p.circle(20, 20, 15).circle(20, 20, 8);
    art::fill(ring, p, eng::Rgba{0, 0, 255, 255}, art::FillRule::EvenOdd);
    art::fill(filled, p, eng::Rgba{0, 0, 255, 255}, art::FillRule::Union);
    EXPECT_EQ(ring.at(20, 20).a, 0);
    EXPECT_EQ(ring.at(20, 8).a, 255);
    EXPECT_EQ(filled.at(20, 20).a, 255);
}

TEST(Raster, AWholeScreenFillIsTheSameAsItsRowsFilledOneByOne) {
    // A fill this large is shared out over threads; a row at a time never is.
    const int w = 1280, h = 720;
    // The paint changes in colour and alpha across the disc and is laid on at 0.8, so a difference
    // in blending or position between the two ways of filling would show in the pixels.
    const art::Paint paint = art::Paint::radial({640, 360}, 700, eng::Rgba{35, 134, 90, 255}, eng::Rgba{10, 46, 30, 120});
    const art::Mask whole = art::rasterize(art::Path().circle(640, 360, 500), art::FillRule::Union, w, h);
    // 1 << 18 is 262,144 pixels. The disc is 1000 wide and cut off by the 720 rows, so its mask is
    // far larger. With a small mask the two fills might run the same way and the comparison would
    // prove little.
    ASSERT_GT(static_cast<long>(whole.w) * whole.h, 1L << 18);
    eng::Picture shared(w, h, eng::Rgba{20, 20, 20, 255}), byRow(w, h, eng::Rgba{20, 20, 20, 255});
    art::fillMask(shared, whole, paint, 0.8f);
    // Each row keeps its true place through x0 and y0 + r, because the gradient is laid out in
    // picture coordinates; a row placed at 0 would get other colours.
    for (int r = 0; r < whole.h; ++r) {
        art::Mask row;
        row.x0 = whole.x0;
        row.y0 = whole.y0 + r;
        row.w = whole.w;
        row.h = 1;
        row.cov.assign(whole.cov.begin() + static_cast<long>(r) * whole.w,
                       whole.cov.begin() + static_cast<long>(r + 1) * whole.w);
        art::fillMask(byRow, row, paint, 0.8f);
    }
    // Rules out a match between two untouched pictures. The part of the disc inside the picture
    // covers about 650,000 pixels.
    EXPECT_GT(countPixels(shared, [](const eng::Rgba& c) { return c != eng::Rgba{20, 20, 20, 255}; }), 500000);
    // The match is exact, with no tolerance for rounding at the borders between shares.
    EXPECT_TRUE(std::equal(shared.data(), shared.data() + w * h, byRow.data()));
}

TEST(Raster, TextNeedsFontsButNeverCrashes) {
    eng::Picture pic(120, 40);
    art::drawTextCentered(pic, "Hello", 60, 20, 24, art::Font::SansBold, eng::Rgba{0, 0, 0, 255});
    // Without fonts the test shows only that the calls return; the ink and the height can be
    // judged only when glyphs exist.
    if (art::fontsAvailable()) {
        EXPECT_GT(countPixels(pic, isDark), 30);
        art::Mask m = art::textMask("10", 40, art::Font::SansBold);
        // Digits fill only part of the nominal size, so at size 40 the mask must be lower than 40
        // but still more than half of it.
        EXPECT_GT(m.h, 20);
        EXPECT_LT(m.h, 40);
    }
    art::drawText(pic, "", 0, 0, 12, art::Font::Sans, eng::Rgba{0, 0, 0, 255});  // nothing to draw
}

TEST(Raster, MissingFontsAreLoggedOnceAndTextIsLeftOut) {
    // Kept for the end of the test, as the folder set below would otherwise leave later tests
    // without text.
    const std::string saved = art::fontFolder();
    {
        eng::LogCapture log;
        art::setFontFolder("/nonexistent/fonts");
        eng::Picture pic(120, 40);
        art::drawTextCentered(pic, "Hello", 60, 20, 24, art::Font::SansBold, eng::Rgba{0, 0, 0, 255});
        // A second text in another size but the same font: the notice must come once per font
        // file, not once per size.
        art::drawTextCentered(pic, "Again", 60, 20, 18, art::Font::SansBold, eng::Rgba{0, 0, 0, 255});
        EXPECT_EQ(countPixels(pic, isDark), 0);
        EXPECT_TRUE(art::textMask("x", 20, art::Font::SerifBold).empty());
        EXPECT_FALSE(art::fontsAvailable());
        EXPECT_TRUE(log.contains("/nonexistent/fonts/DejaVuSans-Bold.ttf"));
        EXPECT_EQ(log.count("DejaVuSans-Bold.ttf"), 1) << "logged once, not on every draw";
    }
    // The checks above are EXPECTs, so this line is reached even when one of them fails.
    art::setFontFolder(saved);
    // Text must come back with the folder, so an earlier failure to find a font may not be
    // remembered for good.
    if (art::fontsAvailable()) {
        EXPECT_FALSE(art::textMask("x", 20, art::Font::SansBold).empty());
    }
}

TEST(CardArt, EverySetHas53DistinctFacesOfCardSize) {
    ASSERT_GE(art::cardFaceSetCount(), 2);
    std::set<size_t> allSets;
    for (int set = 0; set < art::cardFaceSetCount(); ++set) {
        auto faces = art::cardFaces(set);
        ASSERT_EQ(faces.size(), 53u) << "set " << set;
        std::set<size_t> hashes;
        for (const auto& f : faces) {
            // An ASSERT, because the lines below dereference the face.
            ASSERT_TRUE(f);
            EXPECT_EQ(f->width(), art::kCardWidth);
            EXPECT_EQ(f->height(), art::kCardHeight);
            EXPECT_EQ(f->at(0, 0).a, 0) << f->name << ": rounded corner";
            EXPECT_EQ(f->at(90, 126).a, 255) << f->name;
            hashes.insert(pixelHash(*f));
        }
        EXPECT_EQ(hashes.size(), 53u) << "set " << set << " has identical faces";
        // One face stands for its whole set: if two sets share their first face, allSets comes out
        // too small.
        allSets.insert(pixelHash(*faces[0]));
    }
    EXPECT_EQ(allSets.size(), static_cast<size_t>(art::cardFaceSetCount())) << "face sets look the same";
    // cached: the same pictures come back, an unknown set gives set 0
    EXPECT_EQ(art::cardFaces(0)[5], art::cardFaces(0)[5]);
    // These compare pointers, not pixels: an index past the end or below zero must return the very
    // picture cached for set 0.
    EXPECT_EQ(art::cardFaces(99)[5], art::cardFaces(0)[5]);
    EXPECT_EQ(art::cardFaces(-1)[5], art::cardFaces(0)[5]);
}

TEST(CardArt, ClassicSuitColoursAndFaceOrder) {
    auto faces = art::cardFaces(0);
    for (int i = 0; i < 52; ++i) {
        // The suit is i / 13 and the rank runs from 2 at i % 13 = 0 to the ace at 12. Index 36 is
        // suit 2 with remainder 10, the queen of hearts.
        int suit = i / 13;  // 0 club, 1 diamond, 2 heart, 3 spade
        int red = countPixels(*faces[i], isRed);
        int dark = countPixels(*faces[i], isDark);
        // The limits are uneven: a red card may carry a few dark pixels, but a black card may have
        // no red at all. Court cards are held to this as well.
        if (suit == 1 || suit == 2) {
            EXPECT_GT(red, 200) << faces[i]->name;
            EXPECT_LT(dark, 30) << faces[i]->name;
        } else {
            EXPECT_EQ(red, 0) << faces[i]->name;
            EXPECT_GT(dark, 200) << faces[i]->name;
        }
    }
    // the corner index (rank above a small suit) is inked on every card
    for (int i = 0; i < 53; ++i) {
        int ink = 0;
        for (int y = 8; y < 80; ++y)
            for (int x = 4; x < 44; ++x) {
                const auto& c = faces[i]->at(x, y);
                // Ink is any opaque pixel with a channel average below 160. That takes in strong
                // red as well as black, so one test serves all suits.
                ink += (c.a == 255 && c.r + c.g + c.b < 3 * 160) ? 1 : 0;
            }
        // Without fonts the rank is missing and only the small suit is left, hence the lower
        // limit.
        EXPECT_GT(ink, art::fontsAvailable() ? 300 : 100) << faces[i]->name;
    }
    // more pips, more ink: the 10 of clubs has more dark pixels than the 2
    EXPECT_GT(countPixels(*faces[8], isDark), countPixels(*faces[0], isDark) * 2);
    // The joker follows the 52 suit cards. The names checked here pin down the index order, which
    // the counts alone could not tell.
    EXPECT_NE(faces[52]->name.find("Joker"), std::string::npos);
    EXPECT_NE(faces[36]->name.find("Heart_Q"), std::string::npos);  // Queen of Heart is index 36
    EXPECT_NE(faces[0]->name.find("Club_2"), std::string::npos);
    EXPECT_NE(faces[51]->name.find("Spade_A"), std::string::npos);
}

TEST(CardArt, FacesReadTheSameUpsideDownExceptCourts) {
    // Number cards are drawn point-symmetric: corner index and pips turn with the card.
    auto faces = art::cardFaces(0);
    // The indices are the 2, 6 and 10 of clubs, the 7 of diamonds, the 8 of hearts and the 10 of
    // spades. Court cards, at remainders 9 to 11, are left out.
    for (int i : {0, 4, 8, 13 + 5, 26 + 6, 39 + 8}) {
        const eng::Picture& p = *faces[i];
        int differ = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const auto& a = p.at(x, y);
                const auto& b = p.at(p.width() - 1 - x, p.height() - 1 - y);
                if (std::abs(a.a - b.a) > 80) ++differ;
            }
        EXPECT_LT(differ, 200) << p.name;
    }
}

TEST(CardArt, BacksAndJokerMark) {
    auto backs = art::cardBacks();
    ASSERT_GE(backs.size(), 3u);
    std::set<size_t> hashes;
    for (const auto& b : backs) {
        EXPECT_EQ(b->width(), art::kCardWidth);
        EXPECT_EQ(b->height(), art::kCardHeight);
        hashes.insert(pixelHash(*b));
    }
    // As many hashes as pictures means that no two backs are alike.
    EXPECT_EQ(hashes.size(), backs.size());
    auto mark = art::jokerMark();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->width(), 56);
    EXPECT_EQ(mark->at(28, 28).a, 255);
    EXPECT_EQ(mark->at(0, 0).a, 0);
}

TEST(Avatars, PlayersAndBotsAreDistinctRoundPictures) {
    auto av = art::avatars();
    ASSERT_GE(av.size(), 20u);
    ASSERT_LE(av.size(), 41u);
    std::set<size_t> hashes;
    for (const auto& a : av) {
        EXPECT_EQ(a->width(), art::kAvatarSize);
        EXPECT_EQ(a->height(), art::kAvatarSize);
        // A round picture leaves its corner transparent, while a point well inside must be opaque.
        EXPECT_EQ(a->at(0, 0).a, 0);
        EXPECT_EQ(a->at(64, 64).a, 255);
        hashes.insert(pixelHash(*a));
    }
    EXPECT_EQ(hashes.size(), av.size());
}

TEST(TableArt, ThemesAndIcons) {
    auto bgs = art::backgrounds();
    auto tabs = art::tables();
    ASSERT_GE(bgs.size(), 3u);
    ASSERT_GE(tabs.size(), 3u);
    std::set<size_t> hashes;
    for (const auto& b : bgs) {
        EXPECT_EQ(b->width(), art::kBackgroundWidth);
        EXPECT_EQ(b->height(), art::kBackgroundHeight);
        EXPECT_EQ(b->at(0, 0).a, 255);
        hashes.insert(pixelHash(*b));
    }
    for (const auto& t : tabs) {
        EXPECT_EQ(t->width(), art::kTableWidth);
        EXPECT_EQ(t->height(), art::kTableHeight);
        // A table is laid over a background, so its corner must let the background through,
        // whereas the background itself is opaque right into its corner.
        EXPECT_EQ(t->at(0, 0).a, 0) << "transparent outside the table";
        EXPECT_EQ(t->at(550, 280).a, 255);
        hashes.insert(pixelHash(*t));
    }
    // Backgrounds and tables share one set of hashes, so a picture repeated within either list
    // makes the count too small.
    EXPECT_EQ(hashes.size(), bgs.size() + tabs.size());

    EXPECT_NE(pixelHash(*art::speakerIcon(true)), pixelHash(*art::speakerIcon(false)));
    // Compares pointers: asking again must return the cached icon and not draw a new one.
    EXPECT_EQ(art::speakerIcon(true), art::speakerIcon(true));
    auto px = art::whitePixel();
    ASSERT_EQ(px->width(), 1);
    EXPECT_EQ(px->at(0, 0), (eng::Rgba{255, 255, 255, 255}));

    eng::Rgba fill{10, 20, 30, 255}, border{200, 100, 50, 255};
    // One scalable picture per style, whatever the size: corners of 13
    // pixels kept, a middle row and column stretched.
    auto panel = art::roundedPanel(100, 60, fill, border, 12);
    // Pointer equality shows that the size is not part of the cache key, while the next line shows
    // that the radius is.
    EXPECT_EQ(panel, art::roundedPanel(300, 61, fill, border, 12));
    EXPECT_NE(panel, art::roundedPanel(100, 60, fill, border, 10));
    // This has to come before the width is asked for, since that call makes the picture get drawn,
    // as the second pending check confirms.
    EXPECT_TRUE(panel->pending());  // drawn on its first use only
    EXPECT_EQ(panel->slice, (eng::Slice{13, 13, 13, 13}));
    // Each corner takes the radius 12 plus 1, so the width is 13 + 1 + 13 = 27. Pixel 13 is the
    // single middle one that gets stretched.
    ASSERT_EQ(panel->width(), 27);
    EXPECT_FALSE(panel->pending());
    EXPECT_EQ(panel->at(13, 13), fill);
    EXPECT_EQ(panel->at(13, 1), border);
    EXPECT_EQ(panel->at(0, 0).a, 0);
    // Too small for its corners: a picture of its own size.
    auto small = art::roundedPanel(20, 20, fill, border, 12);
    // 20 is less than the 27 needed for two corners and a middle, so there is nothing to stretch
    // and no slice is set.
    EXPECT_FALSE(small->slice.any());
    EXPECT_EQ(small->width(), 20);

    auto c = art::circle(32, eng::Rgba{0, 255, 0, 255});
    EXPECT_EQ(c->width(), 32);
    EXPECT_EQ(c->at(16, 16), (eng::Rgba{0, 255, 0, 255}));
    EXPECT_EQ(c->at(0, 0).a, 0);

    auto ring = art::turnRing();
    EXPECT_EQ(ring->at(ring->width() / 2, ring->height() / 2).a, 0) << "the ring is open in the middle";
    for (const auto& s : {art::coinIcon(), art::checkMark(), art::declareBadge(), art::chestIcon(), art::wheelIcon(),
                          art::trophyIcon(), art::gearIcon()}) {
        ASSERT_TRUE(s);
        EXPECT_GT(s->width(), 16);
        // The centre is probed through each icon's own size, so the check holds for icons of
        // different dimensions.
        EXPECT_EQ(s->at(s->width() / 2, s->height() / 2).a, 255) << s->name;
    }
    EXPECT_EQ(art::declareBadge()->width(), 300);
}

TEST(Sounds, TwelveDistinctCleanClips) {
    auto all = art::allSounds();
    ASSERT_EQ(all.size(), 12u);
    std::set<size_t> hashes;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& c = all[i];
        ASSERT_TRUE(c);
        // The index into the list and the number given to soundClip must mean the same clip, and
        // the same object.
        EXPECT_EQ(art::soundClip(static_cast<int>(i)), c);
        EXPECT_GE(c->seconds(), 0.05) << c->name;
        EXPECT_LE(c->seconds(), 1.5) << c->name;
        int peak = 0;
        // Widened to int before abs, since 32768, the size of the lowest sample, does not fit in
        // 16 bits.
        for (int16_t s : c->pcm()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // The peak must lie between 6553 and 26213, audible but with headroom below full scale.
        EXPECT_GT(peak, 32767 / 5) << c->name << " is too quiet";
        EXPECT_LT(peak, 32767 * 8 / 10) << c->name << " is too loud";
        // no click at either end
        EXPECT_LT(std::abs(c->pcm().front()), 200) << c->name;
        // A clip that starts or stops far from zero makes the speaker jump, which is heard as a
        // click; 200 is under one percent of full scale.
        EXPECT_LT(std::abs(c->pcm().back()), 200) << c->name;
        size_t h = 0;
        // The cast to unsigned keeps a negative sample from spreading its sign over the upper
        // bits. Multiplying first makes the order of the samples count.
        for (int16_t s : c->pcm()) h = h * 31 + static_cast<uint16_t>(s);
        hashes.insert(h);
    }
    EXPECT_EQ(hashes.size(), 12u);
    // An unknown sound gives null, unlike an unknown card set, which falls back to set 0.
    EXPECT_EQ(art::soundClip(12), nullptr);
    EXPECT_EQ(art::soundClip(-1), nullptr);
    // Checking the first and the last name catches a clip inserted or moved at either end of the
    // list, which would shift the numbers.
    EXPECT_EQ(all[0]->name, "CardDeal");
    EXPECT_EQ(all[11]->name, "GameDeclare");
}
