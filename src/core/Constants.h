#pragma once
// Preference key names, fixed amounts and deployment settings shared by the game.
#include <cstdint>
#include <string>

#include "platform/Settings.h"

class Constants {
public:
    // Keys of the UserPrefs properties.
    static constexpr const char* cardFace = "card_Face";
    static constexpr const char* cardBack = "card_Back";
    static constexpr const char* background = "bg";
    static constexpr const char* table = "table";
    static constexpr const char* coin = "coin";
    static constexpr const char* gamesPlayed = "games_played";
    static constexpr const char* gamesWon = "games_won";
    static constexpr const char* userName = "name";
    static constexpr const char* sound = "sound";
    static constexpr const char* notification = "notification";
    static constexpr const char* language = "language";
    static constexpr const char* rate = "rate";
    static constexpr const char* point2p = "point2p";
    static constexpr const char* point3p = "point3p";
    static constexpr const char* point4p = "point4p";
    static constexpr const char* dropAllowed = "drop_allowed";
    // What leaving the running round costs (RoundLedger); 0 with no round open.
    static constexpr const char* roundAtStake = "round_at_stake";

    // Coins granted at the first launch.
    static constexpr int32_t INIT_CHIPS = 10000;
    // Coins for a rewarded video watched for coins.
    static constexpr int32_t AD_REWARD = 500;
    // Coins for each invited friend's reward.
    static constexpr int32_t InviteReward = 10000;

    // Deployment settings, read through the settings table at each call.
    //
    // Audience Network banner placement id (RUMMY_FB_BANNER). The default is
    // a placeholder that no ad network serves.
    static std::string ANDROID_FB_BANNER() { return platform::audienceBannerUnit(); }
    // The game's page in the app store (RUMMY_PLAYSTORE_LINK).
    static std::string PLAYSTORELINK() { return platform::playStoreLink(); }
};
