#include "bots/Bot.h"

#include "art/TableArt.h"
#include "bots/BotCardGroup.h"
#include "engine/Log.h"

std::shared_ptr<eng::GameObject> Bot::makeGroupTemplate() {
    static std::shared_ptr<eng::GameObject> tmpl = [] {
        auto root = eng::GameObject::createTemplate("BotGroup");
        root->size = {90, 126};
        auto* layout = root->addComponent<eng::HorizontalLayout>();
        layout->spacing = -52;  // cards overlap, the corner index stays visible
        layout->fitWidth = true;
        auto* grp = root->addComponent<BotCardGroup>();
        eng::GameObject* stripe = eng::GameObject::create("Stripe", root.get());
        stripe->ignoreLayout = true;
        stripe->size = {90, 8};
        stripe->localPosition = {0, -70, 0};
        auto* img = stripe->addComponent<eng::Image>();
        img->sprite = art::whitePixel();
        img->raycastTarget = false;
        grp->stripe = img;
        return root;
    }();
    return tmpl;
}

void Bot::awake() {}
void Bot::onEnable() {}
void Bot::start() {}
void Bot::onDisable() {}
void Bot::updatePlayer(const std::string& name, int) { playerName = name; }
void Bot::Reset() {}
void Bot::addCard(CardValueRef cardValue) { myHand.push_back(std::move(cardValue)); }
void Bot::OnJokerSelected(CardValueRef) {}
void Bot::View() {}
void Bot::ShowCards() {}
eng::Co Bot::TurnHandler() { co_return; }
void Bot::DeclaredGame() { declared = true; }
