/*
 * Resolves deployment settings from one table of names, defaults and help texts. Reads go through
 * setting(), which takes an override first, then a non-empty environment variable, then the
 * default; the flag, number and named accessors convert or complete what it returns. Command-line
 * options are registered from the same table and check a value before storing it as an override,
 * while environment values and direct setSetting() calls skip that check. A separate run-wide flag
 * marks a player's run and helps decide whether the connectivity probe may leave the loopback.
 */
#include "platform/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/Http.h"
#include "engine/Links.h"
#include "engine/Log.h"
#include "engine/Options.h"

namespace platform {

namespace {

// settingList() and the usage text follow this order. The table has to stay above g_registered,
// whose initialiser walks it: objects in one file are initialised from top to bottom. An entry
// with an empty option can be set only by its environment variable or setSetting().
const std::vector<SettingInfo> kSettings = {
    {"probe_url", "RUMMY_PROBE_URL", "--probe-url", "https://www.google.com/",
     "address fetched to tell whether the internet is reachable", false},
    {"package_id", "RUMMY_PACKAGE_ID", "", "com.example.rummy", "the app's store package identifier", false},
    {"rate_link", "RUMMY_RATE_LINK", "--rate-link", "",
     "the app's own store page, opened by rate-us (when unset: the store page of the package id)", false},
    {"other_apps_link", "RUMMY_OTHER_APPS_LINK", "--other-apps-link", "market://search?q=pub:Example+Games",
     "the store's list of the maker's apps", false},
    {"backend_url", "RUMMY_BACKEND_URL", "--backend-url", "http://127.0.0.1:3333",
     "base address of the player-record web service (rummy-server)", false},
    {"more_games_url", "RUMMY_MORE_GAMES_URL", "--more-games-url", "http://127.0.0.1:3333/moregames.json",
     "address of the more-games list", false},
    {"social_url", "RUMMY_SOCIAL_URL", "--social-url", "http://127.0.0.1:3334",
     "address of the social graph (rummy-server --social)", false},
    {"social_app_id", "RUMMY_SOCIAL_APP_ID", "", "000000000000000", "the app's id on the social platform", false},
    {"keep_log", "RUMMY_LOG", "--log", "0", "keep the diagnostic log on (stderr)", true},
    {"ads_fail", "RUMMY_AD_FAIL", "--ads-fail", "0", "make every house advert fail to load", true},
    {"ad_load_delay", "RUMMY_AD_DELAY", "--ad-delay", "2", "seconds a house advert takes to load", false},
    {"ad_show_seconds", "RUMMY_AD_SECONDS", "", "5", "length of a full-screen house advert in seconds", false},
    {"picker", "RUMMY_PICKER", "--picker", "auto",
     "picture chooser: auto, chooser (zenity/kdialog) or ingame (type a path)", false},
    {"admob_app_id", "RUMMY_ADMOB_APP_ID", "", "house-admob-app", "AdMob app id", false},
    {"admob_interstitial", "RUMMY_ADMOB_INTERSTITIAL", "", "house-admob-interstitial", "AdMob interstitial unit", false},
    {"admob_rewarded", "RUMMY_ADMOB_REWARDED", "", "house-admob-rewarded", "AdMob rewarded unit (default placement)",
     false},
    {"admob_rewarded_achievements", "RUMMY_ADMOB_REWARDED_ACHIEVEMENTS", "", "house-admob-rewarded-achievements",
     "AdMob rewarded unit (achievements placement)", false},
    {"admob_banner", "RUMMY_ADMOB_BANNER", "", "house-admob-banner", "AdMob banner unit", false},
    {"audience_interstitial", "RUMMY_AUDIENCE_INTERSTITIAL", "", "house-audience-interstitial",
     "Audience Network interstitial placement", false},
    {"audience_banner", "RUMMY_FB_BANNER", "", "000000000000000_000000000000000",
     "Audience Network banner placement (the default is a placeholder no network serves)", false},
    {"playstore_link", "RUMMY_PLAYSTORE_LINK", "", "https://play.google.com/store/apps/details?id=com.example.rummy",
     "the game's store page, sent with a shared invitation", false},
    {"font_dir", "RUMMY_FONT_DIR", "", "", "a folder searched for the game's fonts before the system's font folders",
     false},
    {"lang_dir", "RUMMY_LANG_DIR", "--lang-dir", "",
     "a folder of language catalogs (<code>.mo) read instead of the installed ones", false},
    {"pseudo_language", "RUMMY_PSEUDO_LANGUAGE", "--pseudo-language", "0",
     "offers the pseudo-language among the languages (English accented and 40% longer, for testing)", true},
    {"link_opener", "RUMMY_LINK_OPENER", "--link-opener", "xdg-open",
     "program that opens web and store links; record:FILE appends each link to FILE instead (tests, tools)", false},
    {"under_test", "RUMMY_UNDER_TEST", "", "0",
     "marks a run of tests, tools or benchmarks: a link that reaches the real opener, or a probe off the loopback, "
     "then stops the program",
     true},
};

// Built on first use, so it is ready even for a call made during static initialisation.
// std::less<> lets a string_view be looked up without building a string first.
std::map<std::string, std::string, std::less<>>& overrides() {
    static std::map<std::string, std::string, std::less<>> m;
    return m;
}

// The returned pointer goes into the constant table, so it stays valid while the program runs;
// null means the key is unknown.
const SettingInfo* find(std::string_view key) {
    for (const auto& s : kSettings)
        if (key == s.key) return &s;
    return nullptr;
}

// Works on its own copy, so "YES" can be lowered in place and count as on. Other text is off
// without a log line, including empty text and " 1" with its space.
bool isOnWord(std::string v) {
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return v == "1" || v == "true" || v == "yes" || v == "on";
}

// A number written as decimal digits with an optional fraction ("2", "0.25"):
// no sign, exponent, hexadecimal, spaces or other stray characters.
bool parseNonNegative(const std::string& s, double& out) {
    const size_t dot = s.find('.');
    // At least one digit is required on each side of a dot, so ".5" and "2." are refused. The
    // limit of 15 digits a part bounds the size of the number.
    auto digits = [](std::string_view part) {
        return !part.empty() && part.size() <= 15 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view text(s);
    // Without a dot, substr(0, npos) is the whole text and the second test is skipped. "1.2.3"
    // splits into "1" and "2.3", and the dot left in the second part fails the digit test.
    if (!digits(text.substr(0, dot)) || (dot != std::string::npos && !digits(text.substr(dot + 1)))) return false;
    out = std::strtod(s.c_str(), nullptr);
    return std::isfinite(out);
}

// Checks a value given on the command line; "" when it is fine.
std::string checkValue(const SettingInfo& s, const std::string& v) {
    // A std::string, so that == compares the text; comparing two C strings would compare their
    // addresses.
    const std::string key = s.key;
    if (key == "probe_url" || key == "backend_url" || key == "more_games_url" || key == "social_url") {
        if (std::string why = eng::webAddressProblem(v); !why.empty()) return std::string(s.option) + " " + why;
    } else if (key == "rate_link" || key == "other_apps_link") {
        if (!eng::resolveLink(v)) return std::string(s.option) + " needs a web or store link, not '" + v + "'";
    } else if (key == "ad_load_delay" || key == "ad_show_seconds") {
        double d = 0;
        if (!parseNonNegative(v, d)) return std::string(s.option) + " needs a number of seconds, not '" + v + "'";
    } else if (key == "link_opener") {
        // The recorder prefix alone is refused because it names no file to append to.
        if (v.empty() || v == eng::kLinkRecorderPrefix)
            return std::string(s.option) + " needs a program or record:FILE, not '" + v + "'";
    } else if (key == "picker") {
        if (v != "auto" && v != "chooser" && v != "ingame")
            return std::string(s.option) + " takes auto, chooser or ingame, not '" + v + "'";
    }
    // Settings without a branch above accept any text, an empty one included.
    return "";
}

// The value's name in the usage text.
const char* valueName(const SettingInfo& s) {
    // The first match wins, so the order counts: link_opener has to be tested before the general
    // "link", or it would be shown as LINK. rfind with position 0 tests for a prefix, which
    // ad_load_delay has and ads_fail does not.
    const std::string key = s.key;
    return key.find("url") != std::string::npos    ? "URL"
           : key == "link_opener"                  ? "OPENER"
           : key.find("link") != std::string::npos ? "LINK"
           : key == "picker"                       ? "MODE"
           : key.rfind("ad_", 0) == 0              ? "SECONDS"
                                                   : "VALUE";
}

// Set by startPlayerRun() and not cleared again in this file, so a player's run lasts until the
// program ends.
bool g_playerRun = false;

// Whether a web address names this machine's loopback (127.0.0.0/8, ::1 or
// localhost).
bool onLoopback(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string host = url.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    // A bracketed IPv6 host contains colons itself, so it is handled before the port is cut at the
    // first colon.
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string::npos) return false;
        host = host.substr(1, close - 1);
        return host == "::1";
    }
    host = host.substr(0, host.find(':'));
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (host == "localhost") return true;
    // 127.a.b.c, each part a decimal number below 256.
    int parts = 0;
    size_t i = 0;
    // Runs up to and including host.size(), so that an empty last part is seen too: "127.0.0.1."
    // ends in one and is refused, as is an empty host.
    while (i <= host.size()) {
        const size_t dot = std::min(host.find('.', i), host.size());
        const std::string part = host.substr(i, dot - i);
        // Also guards std::stoi below, which gets one to three digits and so cannot throw.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        if (std::stoi(part) > 255 || (parts == 0 && part != "127")) return false;
        ++parts;
        i = dot + 1;
    }
    // Short forms such as "127.1" reach this point with fewer parts and are refused.
    return parts == 4;
}

// Registers the options when this file is part of the program; the explicit
// registerSettingOptions() call does the same and may come first.
const bool g_registered = (registerSettingOptions(), true);

}  // namespace

const std::vector<SettingInfo>& settingList() { return kSettings; }

// An override wins even when it is empty, whereas an empty environment variable falls through to
// the default.
std::string setting(std::string_view key) {
    const SettingInfo* s = find(key);
    if (!s) {
        eng::Log::warning("Unknown setting '" + std::string(key) + "'");
        return "";
    }
    auto& o = overrides();
    if (auto it = o.find(key); it != o.end()) return it->second;
    if (const char* v = std::getenv(s->env); v && *v) return v;
    return s->fallback;
}

// Follows the same precedence as setting(): an override counts even when it is empty, an
// environment variable only when it holds text.
bool settingIsSet(std::string_view key) {
    const SettingInfo* s = find(key);
    if (!s) {
        eng::Log::warning("Unknown setting '" + std::string(key) + "'");
        return false;
    }
    if (overrides().count(key)) return true;
    const char* v = std::getenv(s->env);
    return v && *v;
}

// An unknown key reads as "", which is off.
bool settingFlag(std::string_view key) { return isOnWord(setting(key)); }

// Checks the text here because environment values and setSetting() do not pass through
// checkValue(). With RUMMY_AD_DELAY=-1 the sign is refused and the default "2" gives 2.0. An
// unknown key yields 0, and only setting() logs it.
double settingNumber(std::string_view key) {
    const std::string v = setting(key);
    double d = 0;
    if (parseNonNegative(v, d)) return d;
    const SettingInfo* s = find(key);
    double fallback = 0;
    if (s) parseNonNegative(s->fallback, fallback);
    if (s) eng::Log::warning("Setting " + std::string(key) + " is not a number of seconds ('" + v + "'); using " +
                             s->fallback);
    return fallback;
}

// Stores the value as given, without checkValue(); a caller that takes input from outside checks
// it first, as the option callbacks do. Unknown keys are refused, so the override map holds known
// ones only.
bool setSetting(std::string_view key, std::string value) {
    if (!find(key)) {
        eng::Log::warning("Unknown setting '" + std::string(key) + "'");
        return false;
    }
    overrides()[std::string(key)] = std::move(value);
    return true;
}

void clearSettingOverrides() { overrides().clear(); }

void registerSettingOptions() {
    (void)g_registered;
    for (const auto& s : kSettings) {
        if (!*s.option) continue;
        // The callback outlives this loop, so it captures a pointer to the table entry, which
        // stays in place.
        const SettingInfo* info = &s;
        app::registerOption({s.option, !s.flag, s.flag ? "" : valueName(s), s.help,
                             [info](const std::string& v, app::AppOptions&) -> std::string {
                                 if (info->flag) {
                                     setSetting(info->key, "1");
                                     return "";
                                 }
                                 std::string err = checkValue(*info, v);
                                 // A refused value is not stored, so an earlier override, the
                                 // environment or the default still applies; the error text goes
                                 // back to the option's caller.
                                 if (err.empty()) setSetting(info->key, v);
                                 return err;
                             }});
    }
    app::registerUsageSection({"settings", settingsUsage()});
}

// Built from the table alone: it shows the compiled-in defaults, not the values in force in this
// run.
std::string settingsUsage() {
    std::string out =
        "Settings (a command-line option wins over the environment variable, which wins over\n"
        "the default; an empty variable counts as unset):\n";
    for (const auto& s : kSettings) {
        out += "  " + std::string(s.env) + " (";
        if (!*s.option)
            out += "no option";
        else
            out += std::string("option ") + s.option + (s.flag ? "" : std::string(" ") + valueName(s));
        out += ", default ";
        if (s.flag)
            out += std::string(isOnWord(s.fallback) ? "on" : "off") + "; 1, true, yes or on switch it on";
        else
            out += *s.fallback ? s.fallback : "none";
        out += ")\n      " + std::string(s.help) + "\n";
    }
    return out;
}

std::string probeUrl() { return setting("probe_url"); }
std::string packageId() { return setting("package_id"); }
std::string rateLink() {
    std::string v = setting("rate_link");
    return v.empty() ? "market://details?id=" + packageId() : v;
}
std::string otherAppsLink() { return setting("other_apps_link"); }
std::string backendUrl() { return setting("backend_url"); }
std::string moreGamesUrl() { return setting("more_games_url"); }
std::string socialUrl() { return setting("social_url"); }
std::string socialAppId() { return setting("social_app_id"); }
bool keepLog() { return settingFlag("keep_log"); }
bool adsFail() { return settingFlag("ads_fail"); }
double adLoadDelay() { return settingNumber("ad_load_delay"); }
double adShowSeconds() { return settingNumber("ad_show_seconds"); }
std::string pickerMode() { return setting("picker"); }
std::string admobAppId() { return setting("admob_app_id"); }
std::string admobInterstitialUnit() { return setting("admob_interstitial"); }
std::string admobRewardedUnit() { return setting("admob_rewarded"); }
std::string admobRewardedAchievementsUnit() { return setting("admob_rewarded_achievements"); }
std::string admobBannerUnit() { return setting("admob_banner"); }
std::string audienceInterstitialUnit() { return setting("audience_interstitial"); }
std::string audienceBannerUnit() { return setting("audience_banner"); }
std::string playStoreLink() { return setting("playstore_link"); }
std::string fontDir() { return setting("font_dir"); }
std::string linkOpener() { return setting("link_opener"); }
bool underTest() { return settingFlag("under_test"); }

// The test mark is read first, so a marked run gets neither the player flag nor permission to open
// real links.
void startPlayerRun() {
    if (underTest()) return;
    g_playerRun = true;
    eng::allowRealLinkOpener(true);
}

bool playerRun() { return g_playerRun; }

bool isLoopbackAddress(const std::string& url) { return onLoopback(url); }

// Returns the address when one of three conditions holds: a player's run, the web switched off, or
// a loopback host. Otherwise the program stops here, before the caller can send the probe.
std::string checkedProbeUrl() {
    std::string url = probeUrl();
    if (g_playerRun || eng::Http::offline() || onLoopback(url)) return url;
    std::fprintf(stderr,
                 "rummy: the connectivity probe would fetch %s, off the loopback, in a run that must stay on it: "
                 "set RUMMY_PROBE_URL=http://127.0.0.1:PORT/ (tests, tools and benchmarks)\n",
                 eng::urlForLog(url).c_str());
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
