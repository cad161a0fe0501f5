/*
 * Draws the pictures for the online buttons and panels in code, one function for each, and hands
 * them out as shared sprites. A public function names its drawing function as the template
 * argument of drawnOnce(), which draws on the first call and returns the same sprite afterwards.
 * Shapes are placed in pixel coordinates with y running down, on a new Picture that share() then
 * names and wraps.
 */
#include "art/OnlineIcons.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "art/Raster.h"

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// One picture per drawing function, drawn on first use.
template <eng::Sprite (*Build)()>
eng::Sprite drawnOnce() {
    // Each Build gets its own mutex and slot, so drawing one icon does not hold up another. The
    // lock stays held while Build runs, which makes a second caller wait instead of drawing again.
    static std::mutex m;
    static eng::Sprite slot;
    std::lock_guard lock(m);
    if (!slot) slot = Build();
    return slot;
}

const Rgba kWhite = rgb(0xFFFFFF);

eng::Sprite drawLogin() {
    Picture pic(96, 96);
    outlineRoundedRect(pic, 10, 10, 76, 76, 16, 5, kWhite);
    // The "f": a stem with a rounded top bending right, and a bar.
    Path f;
    f.moveTo(44, 80).lineTo(44, 36).cubicTo(44, 24, 52, 18, 64, 18).lineTo(66, 18);
    stroke(pic, f, 11, kWhite);
    fillRoundedRect(pic, 32, 42, 34, 9, 3, kWhite);
    return share(std::move(pic), "social-login");
}

eng::Sprite drawInvite() {
    Picture pic(96, 96);
    fillCircle(pic, 38, 30, 15, kWhite);
    fill(pic, Path().moveTo(12, 80).cubicTo(12, 56, 24, 50, 38, 50).cubicTo(52, 50, 64, 56, 64, 80).close(), kWhite);
    // The two bars share the centre (72, 49), 68 + 8 / 2 across and 34 + 30 / 2 down, and so form
    // an even plus.
    fillRoundedRect(pic, 68, 34, 8, 30, 3, kWhite);
    fillRoundedRect(pic, 57, 45, 30, 8, 3, kWhite);
    return share(std::move(pic), "invite");
}

eng::Sprite drawBell() {
    Picture pic(96, 96);
    Path bell;
    bell.moveTo(48, 14)
        .cubicTo(30, 14, 24, 30, 24, 46)
        .lineTo(24, 60)
        .lineTo(14, 72)
        .lineTo(82, 72)
        .lineTo(72, 60)
        .lineTo(72, 46)
        .cubicTo(72, 30, 66, 14, 48, 14)
        .close();
    fill(pic, bell, kWhite);
    fillCircle(pic, 48, 80, 8, kWhite);
    fillCircle(pic, 48, 12, 5, kWhite);
    return share(std::move(pic), "bell");
}

eng::Sprite drawShare() {
    Picture pic(96, 96);
    const Pt a{70, 22}, b{26, 48}, c{70, 74};
    drawLine(pic, a, b, 6, kWhite);
    drawLine(pic, b, c, 6, kWhite);
    for (Pt p : {a, b, c}) fillCircle(pic, p.x, p.y, 13, kWhite);
    return share(std::move(pic), "share");
}

eng::Sprite drawFriendPlaceholder() {
    Picture pic(128, 128);
    fillCircle(pic, 64, 64, 63, rgb(0x90A4AE));
    // The figure gets its own picture because the shoulders reach below the disc and must be cut;
    // clipping pic itself would thin the disc's soft edge a second time.
    Picture figure(128, 128);
    fillCircle(figure, 64, 50, 24, rgb(0xECEFF1));
    fillEllipse(figure, 64, 118, 44, 38, rgb(0xECEFF1));
    clipToMask(figure, rasterize(Path().circle(64, 64, 63), FillRule::Union, 128, 128));
    blit(pic, figure, 0, 0);
    return share(std::move(pic), "friend-placeholder");
}

eng::Sprite drawAppPlaceholder() {
    Picture pic(128, 128);
    fillRoundedRect(pic, 4, 4, 120, 120, 26, rgb(0x546E7A));
    outlineRoundedRect(pic, 4, 4, 120, 120, 26, 4, rgb(0xFFFFFF, 70));
    return share(std::move(pic), "app-placeholder");
}

eng::Sprite drawSpinner() {
    Picture pic(96, 96);
    constexpr int kDots = 10;
    for (int i = 0; i < kDots; ++i) {
        const float a = 2 * kPi * i / kDots;
        // Opacity climbs from 0.15 at dot 0, on the right, to 1 at dot 9; dividing by kDots - 1 is
        // what makes the last dot fully opaque.
        const float alpha = 0.15f + 0.85f * static_cast<float>(i) / (kDots - 1);
        fillCircle(pic, 48 + 34 * std::cos(a), 48 + 34 * std::sin(a), 7, withAlpha(rgb(0xF0BE3C), alpha));
    }
    return share(std::move(pic), "spinner");
}

}  // namespace

eng::Sprite socialLoginIcon() { return drawnOnce<drawLogin>(); }
eng::Sprite inviteIcon() { return drawnOnce<drawInvite>(); }
eng::Sprite bellIcon() { return drawnOnce<drawBell>(); }
eng::Sprite shareIcon() { return drawnOnce<drawShare>(); }
eng::Sprite friendPlaceholder() { return drawnOnce<drawFriendPlaceholder>(); }
eng::Sprite appPlaceholderIcon() { return drawnOnce<drawAppPlaceholder>(); }
eng::Sprite spinnerIcon() { return drawnOnce<drawSpinner>(); }

}  // namespace art
