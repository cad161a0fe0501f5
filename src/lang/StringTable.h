#pragma once
// The game's string table: every text the interface shows, by key, in
// English, Hindi and Gujarati. The rows come in sets kept in separate files
// (the shell's panels, the main menu, the card table, the coin sources and
// the shop, the online features, the messages); stringTable() joins them once, in that order. When two rows share a key the first one wins
// (lookups take the first match), so keys must be unique across the sets.
#include <vector>

#include "lang/LocalizationData.h"

const std::vector<LocalizationData>& stringTable();

std::vector<LocalizationData> shellStrings();  // lang/StringsShell.cpp
std::vector<LocalizationData> menuStrings();   // lang/StringsMenu.cpp
std::vector<LocalizationData> gameStrings();   // lang/StringsGame.cpp
std::vector<LocalizationData> rewardStrings(); // lang/StringsRewards.cpp
std::vector<LocalizationData> onlineStrings(); // lang/StringsOnline.cpp
// Toasts, reminders and the share text, keyed by the English sentence the
// code writes.
std::vector<LocalizationData> messageStrings(); // lang/StringsMessages.cpp
