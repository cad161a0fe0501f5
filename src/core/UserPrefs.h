#pragma once
// Typed player settings over the preference store. Stateless: every getter
// reads the store and every setter writes it at once.
#include <cstddef>
#include <cstdint>
#include <string>

class UserPrefs {
public:
    // Chosen theme items (indices).
    static int CardFace();
    static void CardFace(int v);
    static int CardBack();
    static void CardBack(int v);
    static int Background();
    static void Background(int v);
    static int Tabel();
    static void Tabel(int v);

    // The coin balance, kept exactly as a 64-bit integer under "coin". The
    // setter never stores a negative balance (0 or less is stored as 0). A
    // balance saved as a 32-bit float (older saves) is read once, truncated
    // toward zero, and written back as an integer. Only the wallet changes
    // the balance (core/Wallet.h): the setter is its own.
    static int64_t Coins();

    static int GamesPlayed();
    static void GamesPlayed(int v);
    static int GamesWon();
    static void GamesWon(int v);
    // The name is read back cleaned (eng::cleanLabelText: no control
    // characters, line breaks or marks that follow no letter) and cut to
    // kNameCharacterLimit characters (code points), the name field's own
    // limit, however long the stored text is; it is saved cleaned too.
    static std::string UserName();
    static void UserName(const std::string& v);
    static constexpr size_t kNameCharacterLimit = 20;
    // 1 = on, 0 = off.
    static int Sound();
    static void Sound(int v);
    static int Notification();
    static void Notification(int v);
    // 1 = the player opened the store page from the rating prompt.
    static int RateUs();
    static void RateUs(int v);
    // Stake per point chosen for a table of 2, 3 and 4 seats; 0 = none chosen yet.
    static int Points2Player();
    static void Points2Player(int v);
    static int Points3Player();
    static void Points3Player(int v);
    static int Points4Player();
    static void Points4Player(int v);
    // 1 = the table offers the drop (leaving a round for 20 or 40 points);
    // 0 (the default) = it does not. Anything but 1 reads as off.
    static int DropAllowed();
    static void DropAllowed(int v);
    // "English", "Hindi" or "Gujarati"; empty while no language has been chosen.
    static std::string Language();
    static void Language(const std::string& v);

private:
    friend class Wallet;
    static void Coins(int64_t v);
};
