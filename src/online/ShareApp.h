#pragma once
// Sharing the game: a short invitation in the player's language and the
// link to the game's store page, through the platform's share sheet (on
// this desktop: copied to the clipboard, and a toast says so).
#include <string>

#include "engine/Object.h"

class ShareApp : public eng::ComponentOf<ShareApp> {
public:
    ShareApp();

    std::string en, hi, gu, subject;

    // Bound to the share button.
    void shareText();
    // The text for the saved language: the catalogs' text for the key en
    // (hi and gu are the Hindi and Gujarati catalogs' entries; English
    // players read the English copy), en itself when no catalog has it.
    std::string getShreText() const;
};
