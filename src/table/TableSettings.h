#pragma once
// What the table keeps beyond one "Game" scene: the dealer's seat, which
// outlives a round, the bot names, the services other parts of the game hook
// in and how the scene is built. One record of the world (eng::World::get),
// in place of statics spread over the table's classes: a test's fresh world
// starts from these values, whatever the case before it set.
//
// What a table plays (its seats and stake) is not kept here: the table
// choice loads the scene with a rules::TableConfig (BoardManager::table).
//
// The names the rest of the game has always used stay: Dealer::dealerPlyayerId,
// Dealer::OnCardDealt and the like read and write the fields here.
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/World.h"
#include "rules/CardValue.h"

class BoardManager;

struct TableSettings {
    // ---- the table across rounds ----
    int dealerPlyayerId = 1;  // dealing starts with the seat after this one

    // ---- bot names and avatars (RandomPlayerManager), three empty entries
    // until a manager is created ----
    std::vector<std::string> playerNames{"", "", ""};
    std::vector<int> dp{0, 0, 0};
    // Number of avatar pictures; empty = the built-in pictures.
    std::function<int()> avatarCount;

    // ---- the services of other parts of the game (each may be empty; the
    // shell sets them when it builds the table) ----
    bool keepLogOn = false;  // the table leaves the engine's log on (tests, tools)
    std::function<void()> onRoundFinished;       // after the score board opened
    std::function<bool()> internetAvailable;     // the rate-us prompt may show
    std::function<void(BoardManager&)> onTableStarted;
    std::function<void(BoardManager&)> onTableDestroyed;
    std::function<void(int)> stockCountChanged;  // Deck::onCountChanged (the dealer's counter)

    // ---- the dealer's announcements (Dealer::OnCardDealt, OnJokerSelected) ----
    eng::Event<> cardDealt;
    eng::Event<CardValueRef> jokerSelected;

    // ---- how the "Game" scene is built ----
    bool withShell = true;      // the scene loader, adverts, in-game settings
    std::string dumpStatePath;  // --dump-state: written when the table goes ("" = none)
    bool autoPlay = false;      // --auto-play: the computer plays the human seat

    // The current world's record.
    static TableSettings& current() { return eng::World::current().get<TableSettings>(); }
};

// The name of one field (see eng::RecordField).
template <class T, T TableSettings::*Field>
using TableSetting = eng::RecordField<TableSettings, T, Field>;
