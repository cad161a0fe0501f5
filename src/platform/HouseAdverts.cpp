/*
 * Plays the part of an ad service with panels drawn by the game itself. A load request only marks
 * a slot, the banner or a view as loading and sets a delay; tick counts the delays down and then
 * raises the failure or loaded events, so no load answers from inside its own request. One
 * full-screen advert can be open at a time, and closing it raises its closed event. Listeners may
 * replace the module, so code that runs on after an event first checks a weak pointer to alive_.
 */
#include "platform/HouseAdverts.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"

namespace platform {

const char* adNetworkName(AdNetworkId n) { return n == AdNetworkId::AdMob ? "AdMob" : "AudienceNetwork"; }
const char* adPlacementName(AdPlacement p) { return p == AdPlacement::Default ? "default" : "achievements"; }

namespace {

// A function-local static, so the slot exists whenever ads() or setAds() first asks for it,
// whatever the initialisation order of other statics.
std::unique_ptr<AdNetwork>& slotOfAds() {
    static std::unique_ptr<AdNetwork> impl;
    return impl;
}

const char* kindName(AdKind k) { return k == AdKind::Interstitial ? "interstitial" : "rewarded video"; }

// The network is tested first, so Audience Network gives one unit for both kinds. The placement
// matters only for AdMob rewarded videos.
std::string unitOf(AdKind kind, AdNetworkId network, AdPlacement placement) {
    if (network == AdNetworkId::AudienceNetwork) return audienceInterstitialUnit();
    if (kind == AdKind::Interstitial) return admobInterstitialUnit();
    return placement == AdPlacement::Default ? admobRewardedUnit() : admobRewardedAchievementsUnit();
}

constexpr eng::Vec2 kBannerSize{320, 50};

// Design-space centre of a banner of kBannerSize whose top-left corner is at
// (x, y) screen pixels of the 1280 x 720 design screen.
eng::Vec3 bannerCentreFromTopLeft(float x, float y) {
    // Screen y grows downwards and design y upwards, hence the flipped sign. A corner at (480,
    // 670) gives 480 - 640 + 160 = 0 and 360 - 670 - 25 = -335, the middle of the bottom edge.
    return {x - eng::kDesignWidth / 2 + kBannerSize.x / 2, eng::kDesignHeight / 2 - y - kBannerSize.y / 2, 0};
}

eng::GameObject* makeBanner(const std::string& name, const std::string& caption, eng::Vec3 pos) {
    eng::GameObject* p = ui::rect(overlayRoot(), name, kBannerSize, pos, eng::Color::rgba8(250, 244, 225), true, 8);
    // Centred at -156 and 8 wide, the stripe starts at -160, the left edge of the 320-wide banner.
    // The text ends at 115, which leaves room for the close button of the AdMob banner.
    ui::rect(p, "Stripe", {8, 50}, {-156, 0, 0}, eng::Color::rgba8(230, 150, 40), false);
    auto* t = ui::text(p, "Text", "house_banner", caption, {250, 44}, {-10, 0, 0}, 18, eng::Color::rgba8(40, 40, 40));
    (void)t;
    return p;
}

}  // namespace

// The module is built on first use, and again after setAds was given null. The reference is good
// only until the module is replaced.
AdNetwork& ads() {
    auto& impl = slotOfAds();
    if (!impl) impl = std::make_unique<HouseAdverts>();
    return *impl;
}

void setAds(std::unique_ptr<AdNetwork> impl) { slotOfAds() = std::move(impl); }

// Null when another kind of module is installed. Asking also creates the house module if there is
// none yet.
HouseAdverts* houseAdverts() { return dynamic_cast<HouseAdverts*>(&ads()); }

namespace {

// The offers and the turn live outside the module, so replacing it does not restart the rotation.
struct Creatives {
    std::vector<HouseCreative> list;
    size_t next = 0;
};

Creatives& creatives() {
    static Creatives c;
    return c;
}

}  // namespace

void setHouseCreatives(std::vector<HouseCreative> list) {
    // The turn carries on where it was (the game sets them with every scene).
    creatives().list = std::move(list);
    // A turn of 3 with a new list of 2 offers starts over at 0, while a turn of 1 is kept.
    if (creatives().next >= creatives().list.size()) creatives().next = 0;
}

// Hands out the offers in rotation, so three of them come as 0, 1, 2, 0. The missing picture is
// filled in on the returned copy, and the stored offer stays as it was set. An empty list gives a
// built-in offer and leaves the turn alone.
HouseCreative nextHouseCreative() {
    Creatives& c = creatives();
    if (c.list.empty())
        return {"house_ad_tables_title", "Play at a table of 4", "house_ad_tables_body",
                "Choose 2, 3 or 4 seats and your stake on the menu.", houseAdvertPicture()};
    HouseCreative out = c.list[c.next % c.list.size()];
    c.next = (c.next + 1) % c.list.size();
    if (!out.picture) out.picture = houseAdvertPicture();
    return out;
}

// The failure switch and the offers are static and would outlive the module, so each is reset on
// its own.
void resetAdsForTests() {
    HouseAdverts::failAll = false;
    creatives() = {};
    slotOfAds().reset();
}

// ---------------------------------------------------------------- banner view

class HouseAdverts::View : public AudienceBannerView {
public:
    std::string placementId;
    bool loading = false;
    bool loaded = false;
    bool disposed = false;
    bool impressionLogged = false;
    double remaining = 0;
    // Tells a view that never had an owner from one whose owner is gone; in both cases the
    // reference itself is empty, but only the second is disposed by tick.
    bool hasOwner = false;
    eng::Ref<eng::GameObject> owner;
    eng::Ref<eng::GameObject> panel;
    // A plain pointer, to be followed only while moduleAlive has not expired, because the holder
    // of the view may keep it longer than the module lives.
    HouseAdverts* module = nullptr;
    std::weak_ptr<bool> moduleAlive;

    void registerWith(eng::GameObject* o) override {
        owner = o;
        hasOwner = o != nullptr;
    }
    // A loaded view ignores further requests. After a failure neither flag is set, so the same
    // view can be asked to load again.
    void load() override {
        if (disposed || loading || loaded) return;
        if (moduleAlive.expired()) return;
        loading = true;
        remaining = module->loadDelay();
        overlayRoot();
    }
    // The first call builds the panel and later ones move it and switch it on again. The
    // impression is reported once in the view's life, however often it is shown.
    void show(float x, float y) override {
        if (disposed || !loaded) return;
        if (!panel) {
            panel = makeBanner("AudienceBanner", "House banner  -  Audience Network", bannerCentreFromTopLeft(x, y));
            if (auto* b = panel->addComponent<eng::Button>()) {
                std::weak_ptr<bool> alive = moduleAlive;
                b->onClick.addListener([this, alive] {
                    if (!alive.expired() && onClick && !disposed) onClick();
                });
            }
        } else {
            panel->localPosition = bannerCentreFromTopLeft(x, y);
            panel->setActive(true);
        }
        if (!impressionLogged) {
            impressionLogged = true;
            if (onImpression) onImpression();
        }
    }
    // Final: a disposed view neither loads nor shows again. The loaded flag keeps its value, which
    // is why isLoaded also looks at disposed.
    void dispose() override {
        if (disposed) return;
        disposed = true;
        loading = false;
        removePanel();
    }
    bool isLoaded() const override { return loaded && !disposed; }
    bool isDisposed() const override { return disposed; }
    // The module holds views weakly, so letting go of the last shared pointer takes the banner off
    // the screen.
    ~View() override { removePanel(); }

private:
    void removePanel() {
        if (auto* p = panel.get()) {
            // The click listener holds a plain pointer to this view and the object lives on until
            // the end of the frame, so a click in between must find no listener.
            if (auto* b = p->getComponent<eng::Button>()) b->onClick.removeAllListeners();
            eng::GameObject::destroy(p);
        }
        panel = nullptr;
    }
};

// ---------------------------------------------------------------- module

HouseAdverts::HouseAdverts() {
    // Both callbacks hold a plain this, so the ticker must be removed before the module goes away.
    ticker_ = addTicker([this] { tick(); }, [this] { return idle(); });
}

// The ticker goes first, so no tick can run on a half-destroyed module. Views still held elsewhere
// are disposed and stay behind as inert objects.
HouseAdverts::~HouseAdverts() {
    removeTicker(ticker_);
    *alive_ = false;
    if (auto* p = showing_.panel.get()) eng::GameObject::destroy(p);
    if (auto* p = banner_.panel.get()) eng::GameObject::destroy(p);
    for (auto& w : views_)
        if (auto v = w.lock()) v->dispose();
}

void HouseAdverts::grantConsent() {
    if (!consent_) eng::Log::info("House adverts: data-privacy consent granted for all networks");
    consent_ = true;
}

// A negative loadDelay_ means that none was set and the general setting applies. A delay of 0 is
// valid and finishes on the next tick.
double HouseAdverts::loadDelay() const { return loadDelay_ >= 0 ? loadDelay_ : adLoadDelay(); }

// Creates an empty slot on first use. Queries go through findSlot instead, so merely asking about
// an advert adds nothing to the map.
HouseAdverts::Slot& HouseAdverts::slot(AdKind kind, AdNetworkId network, AdPlacement placement) {
    return slots_[{static_cast<int>(kind), static_cast<int>(network), static_cast<int>(placement)}];
}

const HouseAdverts::Slot* HouseAdverts::findSlot(AdKind kind, AdNetworkId network, AdPlacement placement) const {
    auto it = slots_.find({static_cast<int>(kind), static_cast<int>(network), static_cast<int>(placement)});
    return it == slots_.end() ? nullptr : &it->second;
}

bool HouseAdverts::isInterstitialReady(AdNetworkId network, AdPlacement placement) {
    const Slot* s = findSlot(AdKind::Interstitial, network, placement);
    return s && s->ready;
}

bool HouseAdverts::isRewardedReady(AdNetworkId network, AdPlacement placement) {
    const Slot* s = findSlot(AdKind::Rewarded, network, placement);
    return s && s->ready;
}

void HouseAdverts::loadInterstitial(AdNetworkId network, AdPlacement placement) {
    load(AdKind::Interstitial, network, placement);
}

void HouseAdverts::loadRewarded(AdNetworkId network, AdPlacement placement) {
    load(AdKind::Rewarded, network, placement);
}

void HouseAdverts::showInterstitial(AdNetworkId network, AdPlacement placement) {
    show(AdKind::Interstitial, network, placement);
}

void HouseAdverts::showRewarded(AdNetworkId network, AdPlacement placement) {
    show(AdKind::Rewarded, network, placement);
}

// Every request is counted, also one that is ignored because an advert is ready or on its way. A
// failed load leaves both flags false, so the next request starts afresh.
void HouseAdverts::load(AdKind kind, AdNetworkId network, AdPlacement placement) {
    Slot& s = slot(kind, network, placement);
    ++s.requests;
    if (s.ready || s.loading) return;  // one advert per slot at a time
    s.loading = true;
    s.remaining = loadDelay();
    overlayRoot();
    eng::Log::info(std::string("House adverts: loading ") + adNetworkName(network) + " " + kindName(kind) + " (" +
                   adPlacementName(placement) + ", unit " + unitOf(kind, network, placement) + ")");
}

// An empty text removes the network's forced failure.
void HouseAdverts::setFailure(AdNetworkId network, std::string error) {
    if (error.empty())
        failure_.erase(static_cast<int>(network));
    else
        failure_[static_cast<int>(network)] = std::move(error);
}

// A failure set for one network wins over the general switches and brings its own text. The
// question is asked when a load ends, not when it starts, so a change made during the delay still
// counts. The error is left untouched when the result is false.
bool HouseAdverts::failing(AdNetworkId network, std::string& error) const {
    if (auto it = failure_.find(static_cast<int>(network)); it != failure_.end()) {
        error = it->second;
        return true;
    }
    if (failAll || adsFail()) {
        error = kNoFill;
        return true;
    }
    return false;
}

int HouseAdverts::loadRequests(AdKind kind, AdNetworkId network, AdPlacement placement) const {
    const Slot* s = findSlot(kind, network, placement);
    return s ? s->requests : 0;
}

bool HouseAdverts::isLoading(AdKind kind, AdNetworkId network, AdPlacement placement) const {
    const Slot* s = findSlot(kind, network, placement);
    return s && s->loading;
}

bool HouseAdverts::isBannerVisible() const {
    auto* p = banner_.panel.get();
    return p && p->activeSelf();
}

// Any listed view counts as work, even a loaded one, because tick has to notice when its owner
// goes away. A banner or advert that is merely ready needs no ticking.
bool HouseAdverts::idle() const {
    return !showing_.active && banner_.state != BannerState::Loading && views_.empty() &&
           std::none_of(slots_.begin(), slots_.end(), [](const auto& s) { return s.second.loading; });
}

void HouseAdverts::tick() {
    // Loads run on deltaTime and the open advert on unscaledDeltaTime, so changing the game's time
    // scale does not stretch an advert's countdown.
    const float dt = eng::Time::deltaTime();
    const float realDt = eng::Time::unscaledDeltaTime();
    // Held on the stack, so it can still be asked after a listener has destroyed the module and
    // its members.
    std::weak_ptr<bool> alive = alive_;

    // Loads finishing this frame; their events go out after the state is set.
    struct Done {
        AdKind kind;
        AdNetworkId network;
        AdPlacement placement;
        bool failed;
        std::string error;
    };
    std::vector<Done> done;
    for (auto& [key, s] : slots_) {
        if (!s.loading) continue;
        // A delay of 1 second with frames of 0.4 goes 0.6, 0.2, -0.2 and ends on the third tick.
        s.remaining -= dt;
        if (s.remaining > 0) continue;
        s.loading = false;
        auto network = static_cast<AdNetworkId>(std::get<1>(key));
        std::string error;
        bool failed = failing(network, error);
        s.ready = !failed;
        done.push_back({static_cast<AdKind>(std::get<0>(key)), network, static_cast<AdPlacement>(std::get<2>(key)),
                        failed, error});
    }
    // These are copies, so a listener may load or show again while they are worked off. A load it
    // starts here is first counted down on the next tick.
    for (auto& d : done) {
        if (alive.expired()) return;
        const std::string what = std::string(adNetworkName(d.network)) + " " + kindName(d.kind) + " (" +
                                 adPlacementName(d.placement) + ")";
        if (!d.failed) {
            // Success raises no event for full-screen adverts; callers find out through the ready
            // queries.
            eng::Log::info("House adverts: " + what + " loaded");
            continue;
        }
        eng::Log::info("House adverts: " + what + " failed to load: " + d.error);
        if (d.kind == AdKind::Interstitial)
            interstitialFailed.raise(d.network, d.error);
        else
            rewardedFailed.raise(d.network, d.placement, d.error);
    }
    if (alive.expired()) return;

    // The AdMob banner.
    if (banner_.state == BannerState::Loading) {
        banner_.remaining -= dt;
        if (banner_.remaining <= 0) {
            std::string error;
            if (failing(AdNetworkId::AdMob, error)) {
                // The state is set before the event, so a listener can call showBanner at once and
                // start a new load.
                banner_.state = BannerState::None;
                bannerFailed.raise(error);
            } else {
                banner_.state = BannerState::Loaded;
                // A banner hidden while loading ends up loaded without a panel, and the next
                // showBanner builds it.
                if (banner_.wantVisible) buildBannerPanel();
                bannerLoaded.raise();
            }
            if (alive.expired()) return;
        }
    }

    // Audience Network banner views.
    views_.erase(std::remove_if(views_.begin(), views_.end(), [](const std::weak_ptr<View>& w) { return w.expired(); }),
                 views_.end());
    // Works on a copy because a callback may create another banner view, which would grow views_
    // under the loop.
    auto views = views_;
    for (auto& w : views) {
        // The locked pointer also keeps the view alive when its own callback drops the holder's
        // last reference.
        auto v = w.lock();
        if (!v || v->disposed) continue;
        if (v->hasOwner && !v->owner) {
            v->dispose();
            continue;
        }
        if (!v->loading) continue;
        v->remaining -= dt;
        if (v->remaining > 0) continue;
        v->loading = false;
        std::string error;
        if (failing(AdNetworkId::AudienceNetwork, error)) {
            if (v->onFailed) v->onFailed(error);
        } else {
            v->loaded = true;
            if (v->onLoaded) v->onLoaded();
        }
        if (alive.expired()) return;
    }

    // Comes last because it may raise the reward or closed event, after which the module may be
    // gone.
    tickShowing(realDt);
}

// ---------------------------------------------------------------- full screen

eng::Sprite houseAdvertPicture() {
    // Painted once, on first use, and then shared by all adverts without a picture of their own.
    static eng::Sprite s = [] {
        const int w = 480, h = 270;
        auto p = std::make_shared<eng::Picture>(w, h);
        p->name = "house-advert";
        auto mixc = [](eng::Rgba a, eng::Rgba b, float t) {
            auto ch = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
            return eng::Rgba{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
        };
        auto over = [&](int x, int y, eng::Rgba c, float cov) {
            if (x < 0 || y < 0 || x >= w || y >= h || cov <= 0) return;
            eng::Rgba& d = p->at(x, y);
            // Coverage times alpha gives the share of the new colour. Values above 1 are capped,
            // so shapes can pass a plain distance as coverage.
            d = mixc(d, eng::Rgba{c.r, c.g, c.b, 255}, std::min(cov, 1.f) * c.a / 255.f);
        };
        // Evening sky and a table of green felt.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Row 170 of 270 lies at about 0.63 of the height. There the sky gradient ends and
                // the felt gradient begins, and each is rescaled to run from 0 to about 1.
                float t = static_cast<float>(y) / h;
                p->at(x, y) = y < 170 ? mixc({34, 52, 120, 255}, {240, 140, 90, 255}, t / 0.63f)
                                      : mixc({30, 120, 70, 255}, {14, 70, 40, 255}, (t - 0.63f) / 0.37f);
            }
        // Setting sun.
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < w; ++x) {
                // Measured from the pixel's centre. At 45.5 from the sun's centre the coverage is
                // 0.5, which softens the rim of the 46-pixel disc. The loop stops at the horizon,
                // so the table hides the lower part.
                float d = std::hypot(x + 0.5f - 360.f, y + 0.5f - 150.f);
                over(x, y, {255, 215, 120, 255}, 46.f - d);
            }
        // Three fanned cards: white rounded rectangles, each with a suit mark.
        struct CardPos {
            float cx, cy, angle;
            eng::Rgba mark;
        };
        const CardPos cards[] = {{150, 170, -0.35f, {200, 40, 50, 255}},
                                 {200, 160, 0.f, {30, 30, 30, 255}},
                                 {250, 170, 0.35f, {200, 40, 50, 255}}};
        for (const auto& c : cards) {
            const float cw = 70, chh = 100, r = 9;
            const float ca = std::cos(c.angle), sa = std::sin(c.angle);
            for (int y = 80; y < 250; ++y)
                for (int x = 60; x < 340; ++x) {
                    float dx = x + 0.5f - c.cx, dy = y + 0.5f - c.cy;
                    // Turns the offset back by the card's angle, so the tests below can treat the
                    // card as upright.
                    float lx = ca * dx + sa * dy, ly = -sa * dx + ca * dy;
                    float qx = std::fabs(lx) - (cw / 2 - r), qy = std::fabs(ly) - (chh / 2 - r);
                    // Signed distance to the rounded outline, negative inside. At the card's
                    // centre qx is -26 and qy is -41, so the result is -26 - 9 = -35, the distance
                    // to the nearer side.
                    float out = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
                    float cov = std::clamp(0.5f - out, 0.f, 1.f);
                    if (cov <= 0) continue;
                    // The outermost 2.5 pixels form the grey border, and the rest is card white.
                    eng::Rgba col = out > -2.5f ? eng::Rgba{120, 120, 130, 255} : eng::Rgba{252, 252, 248, 255};
                    // The limit of 18 makes the mark 18 wide and 24 high on either side of the
                    // centre.
                    float md = std::fabs(lx) + std::fabs(ly) * 0.75f;  // a diamond-like mark
                    if (md < 18) col = c.mark;
                    over(x, y, col, cov);
                }
        }
        eng::Sprite sp = p;
        return sp;
    }();
    return s;
}

// Opens a loaded advert as a full-screen panel. Both refusals come before the ready flag is
// cleared, so an advert that cannot be shown now stays loaded for a later call.
void HouseAdverts::show(AdKind kind, AdNetworkId network, AdPlacement placement) {
    Slot& s = slot(kind, network, placement);
    if (!s.ready) {
        eng::Log::info(std::string("House adverts: no ") + adNetworkName(network) + " " + kindName(kind) + " ready (" +
                       adPlacementName(placement) + ")");
        return;
    }
    if (showing_.active) {
        eng::Log::info("House adverts: an advert is already showing");
        return;
    }
    s.ready = false;
    showing_ = Showing{};
    showing_.active = true;
    showing_.kind = kind;
    showing_.network = network;
    showing_.placement = placement;
    // At least 0.1 seconds, so that the tickShowing(0) below only paints the countdown and can
    // neither close the advert nor grant the reward inside the request.
    showing_.remaining = std::max(0.1, adShowSeconds());

    eng::GameObject* root = overlayRoot();
    eng::GameObject* panelRoot = nullptr;
    {
        eng::LifecycleBatch batch;
        panelRoot = ui::rect(root, "HouseAdvert", {eng::kDesignWidth * 2, eng::kDesignHeight * 2}, {},
                             eng::Color::rgba8(0, 0, 0, 200), true);
        eng::GameObject* card =
            ui::rect(panelRoot, "Panel", {880, 600}, {}, eng::Color::rgba8(24, 34, 54, 250), true, 24);
        // One of the game's own offers, under a small tag that says it is an advert.
        const HouseCreative offer = nextHouseCreative();
        auto* tag = ui::text(card, "Title", "house_advert_title", "House advert", {260, 30}, {-290, 270, 0}, 18,
                             eng::Color::rgba8(170, 180, 200));
        if (auto* t = tag->getComponent<eng::Text>()) t->align = eng::TextAlign::Left;
        ui::text(card, "Headline", offer.headlineKey, offer.headline, {620, 56}, {0, 222, 0}, 38,
                 eng::Color::rgba8(255, 214, 90));
        auto* pic = ui::rect(card, "Picture", {480, 270}, {0, 55, 0}, eng::Color::white(), false);
        pic->getComponent<eng::Image>()->sprite = offer.picture;
        pic->getComponent<eng::Image>()->preserveAspect = true;
        auto* body = ui::text(card, "Body", offer.bodyKey, offer.body, {800, 40}, {0, -106, 0}, 24,
                              eng::Color::rgba8(225, 232, 245));
        if (auto* t = body->getComponent<eng::Text>()) t->wrap = true;
        const bool rewarded = kind == AdKind::Rewarded;
        auto* hint = ui::text(card, "Hint", rewarded ? "house_advert_watch" : "house_advert_enjoy",
                              rewarded ? "Watch to the end to earn your reward" : "Thanks for playing!", {800, 40},
                              {0, -158, 0}, 22, eng::Color::rgba8(200, 210, 225));
        auto* count = ui::text(card, "Countdown", "", "", {120, 50}, {330, 250, 0}, 30, eng::Color::white());
        auto* close = ui::button(card, "HouseAdvertClose", "house_advert_close", "Close", {200, 64}, {0, -230, 0},
                                 eng::Color::rgba8(200, 70, 60));
        // The panel is destroyed at the end of a frame and can briefly outlive the module; the
        // click then does nothing.
        std::weak_ptr<bool> alive = alive_;
        close->onClick.addListener([this, alive] {
            if (!alive.expired()) closeShowing();
        });
        showing_.panel = panelRoot;
        showing_.hint = hint->getComponent<eng::Text>();
        showing_.countdown = count->getComponent<eng::Text>();
        showing_.closeCaption = close->go().findChild("Text")->getComponent<eng::Text>();
    }
    // Moves the advert above its siblings on the overlay, including a banner that is already
    // there.
    panelRoot->setAsLastSibling();
    tickShowing(0);
    eng::Log::info(std::string("House adverts: showing ") + adNetworkName(network) + " " + kindName(kind) + " (" +
                   adPlacementName(placement) + ")");
}

// Counts the open advert down. An interstitial closes itself at zero, whereas a rewarded video
// grants the reward and stays open until it is closed. Closing a rewarded video early raises the
// closed event without the reward.
void HouseAdverts::tickShowing(float dt) {
    if (!showing_.active) return;
    if (!showing_.panel) {  // removed from outside (engine reset): forget it
        showing_ = Showing{};
        return;
    }
    if (showing_.remaining > 0) {
        // Rounded up for display, so 2.3 seconds left reads "3" and the text goes blank at zero.
        showing_.remaining -= dt;
        if (auto* t = showing_.countdown.get())
            t->text = showing_.remaining > 0 ? std::to_string(static_cast<int>(std::ceil(showing_.remaining))) : "";
        if (showing_.remaining > 0) return;
        if (showing_.kind == AdKind::Interstitial) {
            closeShowing();
            return;
        }
        if (!showing_.rewarded) {
            // Set before the event so that the reward is granted once per showing, whatever the
            // listener does.
            showing_.rewarded = true;
            if (auto* h = showing_.hint.get()) {
                auto [txt, font] = translate("house_advert_earned", "Reward earned!");
                h->text = txt;
                h->font = font;
            }
            std::weak_ptr<bool> alive = alive_;
            rewardedRewarded.raise(showing_.network, showing_.placement);
            if (alive.expired()) return;
        }
    }
}

// The state is copied and cleared before the event, so a listener can open the next advert
// straight away and a second close finds nothing to do. No member is touched after the event,
// which may have ended the module.
void HouseAdverts::closeShowing() {
    if (!showing_.active) return;
    Showing was = showing_;
    showing_ = Showing{};
    if (auto* p = was.panel.get()) eng::GameObject::destroy(p);
    if (was.kind == AdKind::Interstitial)
        interstitialClosed.raise(was.network);
    else
        rewardedClosed.raise(was.network, was.placement);
}

// Closes the open advert as its button would, and returns false when none is open.
bool HouseAdverts::pressClose() {
    if (!showing_.active) return false;
    closeShowing();
    return true;
}

// ---------------------------------------------------------------- banners

void HouseAdverts::showBanner(BannerPosition, BannerSize) {
    // Position and size are not used; the banner sits at the top right. A call during a load only
    // records the wish, and a call after it brings the panel back without a new load.
    banner_.wantVisible = true;
    switch (banner_.state) {
        case BannerState::None:
            banner_.state = BannerState::Loading;
            banner_.remaining = loadDelay();
            overlayRoot();
            eng::Log::info("House adverts: loading AdMob banner (unit " + admobBannerUnit() + ")");
            break;
        case BannerState::Loading:
            break;
        case BannerState::Loaded:
            buildBannerPanel();
            break;
    }
}

void HouseAdverts::buildBannerPanel() {
    // A panel that was merely hidden is switched on again, so its listeners are not added twice.
    if (auto* p = banner_.panel.get()) {
        p->setActive(true);
        return;
    }
    eng::GameObject* p = nullptr;
    {
        eng::LifecycleBatch batch;
        p = makeBanner("HouseBanner", "House banner  -  AdMob",
                       {eng::kDesignWidth / 2 - kBannerSize.x / 2, eng::kDesignHeight / 2 - kBannerSize.y / 2, 0});
        auto* close = ui::rect(p, "Close", {34, 34}, {140, 0, 0}, eng::Color::rgba8(90, 90, 90), true, 17);
        ui::text(close, "X", "", "x", {30, 30}, {}, 20, eng::Color::white());
        auto* b = close->addComponent<eng::Button>();
        std::weak_ptr<bool> alive = alive_;
        b->onClick.addListener([this, alive] {
            if (!alive.expired()) closeBannerByUser();
        });
    }
    banner_.panel = p;
}

// The banner is gone before the event goes out, so a listener that calls showBanner starts a fresh
// load. Only this path raises bannerClosed; destroyBanner called by the program stays silent.
void HouseAdverts::closeBannerByUser() {
    destroyBanner();
    bannerClosed.raise();
}

// Keeps the load state: a running load carries on and finishes without showing a panel.
void HouseAdverts::hideBanner() {
    banner_.wantVisible = false;
    if (auto* p = banner_.panel.get()) p->setActive(false);
}

void HouseAdverts::destroyBanner() {
    banner_.wantVisible = false;
    // Also cancels a running load, since tick counts only in the Loading state; neither banner
    // event follows.
    banner_.state = BannerState::None;
    if (auto* p = banner_.panel.get()) eng::GameObject::destroy(p);
    // Forgotten at once, because the old object lives until the end of the frame and
    // buildBannerPanel would otherwise switch it on again.
    banner_.panel = nullptr;
}

// The caller owns the view and the module keeps only a weak entry for ticking, which tick drops
// once the view is released. The size is not used.
std::shared_ptr<AudienceBannerView> HouseAdverts::createAudienceBanner(const std::string& placementId, BannerSize) {
    auto v = std::make_shared<View>();
    v->placementId = placementId;
    v->module = this;
    v->moduleAlive = alive_;
    views_.push_back(v);
    return v;
}

}  // namespace platform
