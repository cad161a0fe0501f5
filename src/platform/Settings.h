#pragma once
// Deployment settings of the services the game talks to: the connectivity
// probe, store links, ad units, the backend and the more-games list; and the
// font folder. Every environment variable of the game's own is one of these
// (nothing else reads one), so `rummy --help` lists them all.
//
// Every setting has a compiled-in default. An environment variable overrides
// the default, and a command-line option (or a test) overrides both:
//
//   value = override (setSetting / --option)  >  $ENV_NAME (non-empty)  >  default
//
// Players never edit files: these are for deployment, tools and tests.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SettingInfo {
    const char* key;       // "probe_url"
    const char* env;       // "RUMMY_PROBE_URL"
    const char* option;    // "--probe-url" ("" = no command-line option)
    const char* fallback;  // compiled-in default
    const char* help;      // one line for --help
    bool flag;             // a switch: the option takes no value and sets "1"
};

// Every known setting, in a fixed order.
const std::vector<SettingInfo>& settingList();

// The current value of a setting. An unknown key writes one diagnostic line
// and yields "".
std::string setting(std::string_view key);
// Whether the setting has a value of its own: an override or a non-empty
// environment variable (a program may then pick its own default).
bool settingIsSet(std::string_view key);
// A switch: "1", "true", "yes" and "on" (any case) count as on.
bool settingFlag(std::string_view key);
// A number of seconds (or any non-negative decimal); a value that is not one
// writes a diagnostic line and yields the compiled-in default.
double settingNumber(std::string_view key);

// Overrides a setting for the rest of the run (command line, tests).
// Returns false (and logs) for an unknown key.
bool setSetting(std::string_view key, std::string value);
// Drops every override (tests).
void clearSettingOverrides();

// Adds the command-line options of the settings to the program's option
// list (app::registerOption), and the list of all settings to its usage
// text (app::registerUsageSection). Safe to call more than once; the
// program calls it before parsing its command line.
void registerSettingOptions();
// The usage text's list of every setting: its environment variable, its
// option (or none), its default and its line of help.
std::string settingsUsage();

// Typed accessors.
std::string probeUrl();         // connectivity probe, fetched with GET
std::string packageId();        // the app's own store package identifier
std::string rateLink();         // the app's store page (rate-us)
std::string otherAppsLink();    // the store's list of the maker's apps
std::string backendUrl();       // base address of the player-record service
std::string moreGamesUrl();     // the more-games JSON document
std::string socialUrl();        // the social graph (the stand-in's base address)
std::string socialAppId();      // the app's id on the social platform
bool keepLog();                 // the diagnostic log stays on after start-up
bool adsFail();                 // house adverts fail every load
double adLoadDelay();           // seconds of game time a house advert takes to load
double adShowSeconds();         // countdown of a full-screen house advert
std::string pickerMode();       // "auto", "chooser" or "ingame"

// Ad unit ids per network and placement.
std::string admobAppId();
std::string admobInterstitialUnit();
std::string admobRewardedUnit();              // default placement
std::string admobRewardedAchievementsUnit();  // achievements placement
std::string admobBannerUnit();
std::string audienceInterstitialUnit();
std::string audienceBannerUnit();

std::string playStoreLink();    // the game's store page as a web address (shared invitations)
std::string fontDir();          // a folder searched first for fonts ("" = none)
std::string linkOpener();       // eng::openLink's opener: a program, or record:FILE
bool underTest();               // the run is marked as one of tests, tools or benchmarks

// A player's run of the game. The game's own program starts one as it
// starts, unless the run is marked as a test (RUMMY_UNDER_TEST); nothing
// else does, so test programs, tools and benchmarks never run as one. Only
// a player's run may hand a link to the real opener (eng::allowRealLinkOpener)
// and send the connectivity probe off the loopback; anywhere else either one
// is a wire forgotten and stops the program with a line on stderr.
void startPlayerRun();
bool playerRun();

// Whether an http(s) address names this machine's loopback (127.0.0.0/8,
// [::1], localhost).
bool isLoopbackAddress(const std::string& url);

// probeUrl() for a probe about to be sent. Outside a player's run an address
// off the loopback (the public default among them) writes one line to stderr
// and aborts, unless the web is switched off (eng::Http::setOffline).
std::string checkedProbeUrl();

}  // namespace platform
