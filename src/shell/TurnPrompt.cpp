/*
 * Keeps a one-line prompt in step with the table by polling. Each frame update() compares a
 * snapshot from currentState() with the last one shown, and calls currentLine() only when they
 * differ or stale_ is set. The plate's visibility follows whether the line is empty.
 */
#include "shell/TurnPrompt.h"

#include "human/User.h"
#include "lang/LocalizationManager.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"

namespace {

// Replaces the first "{0}" only; a translation without one comes back unchanged.
std::string fill(std::string text, const std::string& name) {
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, name);
    return text;
}

}  // namespace

std::string TurnPrompt::currentLine() {
    BoardManager* bm = BoardManager::instance;
    User* u = User::instance;
    if (!bm || !u) return {};
    // Nothing to say while the deal is still under way.
    if (const Dealer* d = Dealer::instance; d && !d->dealDone) return {};
    // Tested before the drop, so a player who dropped still reads who declared.
    if (bm->isDecalred) {
        if (bm->winner == u->playerID) return LocalizationManager::GetOr("game_you_declared", "You declared!");
        const std::string name = bm->seatName(bm->winner);
        if (!u->declared && !u->dropped())
            return fill(LocalizationManager::GetOr("game_declared_show", "{0} declared! Press Declare to show your hand"),
                        name);
        return fill(LocalizationManager::GetOr("game_declared", "{0} declared!"), name);
    }
    if (u->dropped())
        return fill(LocalizationManager::GetOr("game_prompt_dropped", "You dropped ({0} points). The others play on."),
                    std::to_string(u->dropPoints));
    if (bm->currentTurn != u->playerID || u->declared) return {};
    if (u->canDrawCard) return LocalizationManager::GetOr("game_prompt_draw", "Your turn: draw a card");
    if (u->canDiscardCard) return LocalizationManager::GetOr("game_prompt_discard", "Discard a card");
    return {};
}

// Must hold each table value that currentLine() reads. One that is read there but left out here
// could change without the line being made again.
TurnPrompt::State TurnPrompt::currentState() {
    BoardManager* bm = BoardManager::instance;
    User* u = User::instance;
    if (!bm || !u) return {};
    const Dealer* d = Dealer::instance;
    return {!d || d->dealDone, bm->isDecalred, bm->winner, bm->isDecalred ? bm->seatName(bm->winner) : std::string(), u->declared,
            u->dropped(), u->dropPoints, bm->currentTurn, u->canDrawCard, u->canDiscardCard, u->playerID};
}

void TurnPrompt::onEnable() {
    // A language changed while disabled went unheard.
    stale_ = true;
    LocalizationManager::OnChangeFonts.subscribe(this, [this] { stale_ = true; });
}

// True only when update() would change nothing: no new line is due and the plate's visibility
// already matches.
bool TurnPrompt::frameWorkIdle() const {
    if (stale_ || currentState() != shown_) return false;
    const eng::GameObject* p = plate.get();
    return !p || p->activeSelf() == !line_.empty();
}

void TurnPrompt::update() {
    State state = currentState();
    if (stale_ || state != shown_) {
        line_ = currentLine();
        shown_ = std::move(state);
        stale_ = false;
        // An empty line leaves the old text in the label, since the plate is hidden below.
        if (eng::Text* t = label.get(); t && !line_.empty()) {
            t->text = line_;
            t->font = LocalizationManager::currentFont();
            // With the default fontSize of 22, Latin faces get 22 and the others 26.
            t->fontSize =
                fontSize + (t->font == eng::FontFace::Latin || t->font == eng::FontFace::LatinBold ? 0 : kScriptSizeBonus);
        }
    }
    const std::string& line = line_;
    if (eng::GameObject* p = plate.get(); p && p->activeSelf() != !line.empty()) p->setActive(!line.empty());
}
