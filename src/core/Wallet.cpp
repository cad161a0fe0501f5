/*
 * Changes the coin balance and logs each change. Adding, paying and setting only work out a target
 * value; one private method stores it, measures what really moved and appends that to the current
 * world's log.
 */
#include "core/Wallet.h"

#include "core/UserPrefs.h"
#include "engine/Saturating.h"
#include "engine/World.h"

namespace {

struct WalletRecord {
    std::deque<Wallet::Change> changes;
};

WalletRecord& record() { return eng::World::current().get<WalletRecord>(); }

}  // namespace

const char* Wallet::name(Reason why) {
    switch (why) {
        case Reason::Start: return "start";
        case Reason::Set: return "set";
        case Reason::Round: return "round";
        case Reason::Drop: return "drop";
        case Reason::Leave: return "leave";
        case Reason::Abandoned: return "abandoned";
        case Reason::Claim: return "claim";
        case Reason::Wheel: return "wheel";
        case Reason::Chest: return "chest";
        case Reason::Video: return "video";
        case Reason::Shop: return "shop";
        case Reason::Invite: return "invite";
    }
    return "?";
}

int64_t Wallet::balance() { return UserPrefs::Coins(); }

int64_t Wallet::add(int64_t amount, Reason why) { return write(eng::saturatingAdd(balance(), amount), why); }

int64_t Wallet::pay(int64_t cost, Reason why) { return write(eng::saturatingSub(balance(), cost), why); }

// Returns the movement, not the new balance: setting 100 over 40 gives 60.
int64_t Wallet::set(int64_t value, Reason why) { return write(value, why); }

int64_t Wallet::write(int64_t value, Reason why) {
    const int64_t before = balance();
    UserPrefs::Coins(value);
    // Read again because the setter stores 0 for a negative value: paying 50 out of 30 aims at
    // -20, stores 0 and returns -30.
    const int64_t after = balance();
    // A damaged saved balance may be negative: the difference saturates.
    const int64_t moved = eng::saturatingSub(after, before);
    auto& log = record().changes;
    log.push_back({why, moved, after});
    while (log.size() > kRecordLimit) log.pop_front();
    return moved;
}

// Refers to the live log, so a later change alters what the caller sees.
const std::deque<Wallet::Change>& Wallet::changes() { return record().changes; }
