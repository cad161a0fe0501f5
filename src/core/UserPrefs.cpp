#include "core/UserPrefs.h"

#include <cmath>

#include "core/Constants.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/UserText.h"

using eng::Prefs;

#define INT_PROPERTY(Name, key)                                     \
    int UserPrefs::Name() { return Prefs::getInt(Constants::key); } \
    void UserPrefs::Name(int v) { Prefs::setInt(Constants::key, v); }

INT_PROPERTY(CardFace, cardFace)
INT_PROPERTY(CardBack, cardBack)
INT_PROPERTY(Background, background)
INT_PROPERTY(Tabel, table)
INT_PROPERTY(GamesPlayed, gamesPlayed)
INT_PROPERTY(GamesWon, gamesWon)
INT_PROPERTY(Sound, sound)
INT_PROPERTY(Notification, notification)
INT_PROPERTY(RateUs, rate)
INT_PROPERTY(Points2Player, point2p)
INT_PROPERTY(Points3Player, point3p)
INT_PROPERTY(Points4Player, point4p)

std::string UserPrefs::Language() { return Prefs::getString(Constants::language); }
void UserPrefs::Language(const std::string& v) { Prefs::setString(Constants::language, v); }

int UserPrefs::DropAllowed() { return Prefs::getInt(Constants::dropAllowed) == 1 ? 1 : 0; }
void UserPrefs::DropAllowed(int v) { Prefs::setInt(Constants::dropAllowed, v == 1 ? 1 : 0); }

std::string UserPrefs::UserName() {
    // Control characters, line breaks and marks that follow no letter never
    // reach a label, whatever the store holds.
    std::string name = eng::cleanLabelText(Prefs::getString(Constants::userName));
    // Cut before the first byte that starts a code point past the limit.
    size_t points = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (++points > kNameCharacterLimit) {
            name.resize(i);
            break;
        }
    }
    return name;
}
void UserPrefs::UserName(const std::string& v) { Prefs::setString(Constants::userName, eng::cleanLabelText(v)); }

#undef INT_PROPERTY

namespace {

// The balance of an older save, kept as a 32-bit float: truncated toward
// zero, NaN as 0, saturated beyond the 64-bit range.
int64_t coinsFromFloat(float f) {
    if (std::isnan(f)) {
        eng::Log::warning("Saved coin balance is not a number; reading it as 0");
        return 0;
    }
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr float limit = 9223372036854775808.0f;
    if (f >= limit) return INT64_MAX;
    if (f < -limit) return INT64_MIN;
    return static_cast<int64_t>(f);  // truncates toward zero
}

}  // namespace

int64_t UserPrefs::Coins() {
    if (Prefs::kindOf(Constants::coin) == Prefs::Kind::Float) {
        // Saved by an older version as a float: read once and kept as an
        // integer from now on, under the same key.
        const int64_t v = coinsFromFloat(Prefs::getFloat(Constants::coin));
        eng::Log::info("Saved coin balance " + std::to_string(v) + " moved from a float to an integer");
        Coins(v);
        return v > 0 ? v : 0;
    }
    return Prefs::getInt64(Constants::coin);
}

void UserPrefs::Coins(int64_t v) {
    // Exact at every size; a negative balance never reaches the store, even
    // for an instant.
    Prefs::setInt64(Constants::coin, v > 0 ? v : 0);
}
