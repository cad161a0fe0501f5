#include "online/FacebookManager.h"

#include <algorithm>
#include <sstream>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "engine/Required.h"
#include "online/DatabaseHelper.h"
#include "online/FriendsData.h"
#include "ui/MenuHooks.h"

namespace {

platform::SocialSdk& sdk() { return platform::socialSdk(); }

// Does nothing when the reference is unset or its object is gone, so callers need no check.
void setShown(const eng::Ref<eng::GameObject>& g, bool on) {
    if (auto* o = g.get()) o->setActive(on);
}

// The text member of a JSON object, or nothing.
std::optional<std::string> textMember(const std::optional<eng::Json>& obj, const char* name) {
    // Covers a missing value, a value that is not an object, a missing member and a member of
    // another type, all with the same empty result.
    if (!obj || !obj->is_object()) return std::nullopt;
    auto it = obj->find(name);
    if (it == obj->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// When the friends list was last fetched in this run (none: not yet). A
// world record, so it outlives the menu scene.
struct FriendsListRecord {
    std::optional<FacebookManager::TimePoint> fetchedAt;
};

std::optional<FacebookManager::TimePoint>& fetchedAt() {
    return eng::World::current().get<FriendsListRecord>().fetchedAt;
}

}  // namespace

FacebookManager::TimePoint FacebookManager::Now() { return clock ? clock() : std::chrono::steady_clock::now(); }

bool FacebookManager::friendsListStale() {
    const auto& at = fetchedAt();
    return !at || Now() - *at > std::chrono::duration<double>(kFriendsMaxAge);
}

// Accepted ids are used as prefs keys. Allowing digits only keeps an id from overwriting a named
// key such as "friends" or "playerName".
bool FacebookManager::isFriendId(const std::string& id) {
    return !id.empty() && id.size() <= 32 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void FacebookManager::awake() {
    // A second manager removes itself and leaves the first one in place.
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    // Hidden until CheckForReward finds something.
    setShown(redDot, false);
    if (!sdk().isInitialized()) {
        eng::Ref<FacebookManager> self(this);
        sdk().init(
            [self] {
                if (auto* m = self.get()) m->FBIntialized();
            },
            // The game stands still while the SDK's screens cover it.
            [](bool shown) { eng::Time::setTimeScale(shown ? 1.f : 0.f); });
        // The remaining setup waits for the init callback, which runs FBIntialized.
        return;
    }
    sdk().activateApp();
    // The buttons follow the login state in every menu, not only the first.
    showLoginState(sdk().isLoggedIn());
    if (sdk().isLoggedIn()) GetFriends();
}

void FacebookManager::onDestroy() {
    // A duplicate destroyed in awake also ends up here and must not clear the pointer to the
    // surviving manager.
    if (instance == this) instance = nullptr;
}

void FacebookManager::showLoginState(bool loggedIn) {
    setShown(loginButton, !loggedIn);
    setShown(logoutButton, loggedIn);
}

// Repeats the steps awake takes when the SDK was already initialized; keep the two in step.
void FacebookManager::FBIntialized() {
    if (!sdk().isInitialized()) {
        eng::Log::error("Can't initializatied");
        return;
    }
    sdk().activateApp();
    showLoginState(sdk().isLoggedIn());
    if (sdk().isLoggedIn()) GetFriends();
}

// ---- login and logout ----

void FacebookManager::FacebookLogin() {
    if (sdk().isLoggedIn()) return;
    eng::Ref<FacebookManager> self(this);
    sdk().logInWithReadPermissions({"public_profile", "email", "user_friends"}, [self](const platform::SocialResult& r) {
        if (auto* m = self.get()) m->LoginDelegate(r);
    });
}

void FacebookManager::LoginDelegate(const platform::SocialResult& result) {
    eng::Log::info("Facebook Login Result :-" + result.rawResult);
    // A login closed without choosing an account carries no error, but it
    // is no login either.
    if (!result.error.empty() || result.cancelled || !sdk().isLoggedIn()) {
        eng::Log::info("Fb Login Failed" + (result.error.empty() ? std::string() : ": " + result.error));
        menuhooks::toast(kLoginFailedToast);
        showLoginState(false);
        // The pending invitation is dropped, otherwise a later plain login would open the invite
        // dialog unasked.
        userTryInvite = false;
        return;
    }
    eng::Log::info("Fb Login Successfull");
    GetFriends();
    eng::Ref<FacebookManager> self(this);
    // Runs independently of the friends request above; neither waits for the other.
    sdk().api("/me?fields=id,name,email", [self](const platform::SocialResult& me) {
        if (auto* m = self.get()) m->saveProfile(me);
    });
    showLoginState(true);
    if (userTryInvite) {
        // Cleared before the request so that one tap on share leads to one invitation dialog.
        userTryInvite = false;
        FacebookGameRequest();
    }
}

// Copies the profile into prefs member by member. A profile without an email, for example, leaves
// the new name and id saved, but the player is not registered.
void FacebookManager::saveProfile(const platform::SocialResult& me) {
    eng::Log::info(me.rawResult);
    if (!me.error.empty() || !me.resultDictionary || me.resultDictionary->empty()) return;
    // Saved in this order; a missing member stops there and nothing is sent.
    const std::pair<const char*, const char*> fields[] = {{"name", "playerName"}, {"id", "fbID"}, {"email", "email"}};
    for (const auto& [member, key] : fields) {
        auto v = textMember(me.resultDictionary, member);
        if (!v) {
            eng::Log::warning(std::string("The profile has no text member \"") + member + "\"; nothing is sent");
            return;
        }
        eng::Prefs::setString(key, *v);
    }
    // Must follow the loop, because AddNewPlayer builds its record from the prefs just written.
    if (AddDataHelper::instance)
        AddDataHelper::instance->AddNewPlayer();
    else
        eng::Log::warning("No AddDataHelper in the scene: the player is not registered");
}

// Only the session and the buttons change here; the saved profile, friends list and invitation
// marks are left in prefs.
void FacebookManager::FacebookLogout() {
    sdk().logOut();
    eng::Log::info("Fb Loged Out");
    showLoginState(false);
    menuhooks::toast(kLoggedOutToast);
}

// ---- inviting ----

void FacebookManager::OnSharePopup() {
    if (sdk().isLoggedIn()) {
        FacebookGameRequest();
        return;
    }
    // Set before the login starts, since LoginDelegate reads it to continue with the invitation or
    // clears it on failure.
    userTryInvite = true;
    FacebookLogin();
}

void FacebookManager::FacebookGameRequest() {
    eng::Ref<FacebookManager> self(this);
    sdk().appRequest(kInviteText, {"app_non_users"}, kInviteTitle, [self](const platform::SocialResult& r) {
        if (auto* m = self.get()) m->ApprequestCallback(r);
    });
}

void FacebookManager::ApprequestCallback(const platform::SocialResult& result) {
    eng::Log::info(result.rawResult);
    if (!result.error.empty()) {
        // The request never reached anyone (offline, for one): say so.
        eng::Log::warning("The invitation was not sent: " + result.error);
        menuhooks::toast(kInviteFailedToast);
        return;
    }
    setShown(sharePopup, false);
    setShown(thankyouPopup, true);
    auto to = textMember(eng::parseJsonObject(result.rawResult, "the invitation answer"), "to");
    if (!to) {
        eng::Log::info("Somethig Went Wrong");
        menuhooks::toast(kInviteFailedToast);
        return;
    }
    eng::Log::info("To " + *to);
    // The "to" member is a comma-separated list: "12,34" marks the ids 12 and 34, one pass each.
    std::stringstream ids(*to);
    for (std::string id; std::getline(ids, id, ',');) {
        if (!isFriendId(id)) {
            eng::Log::warning("Skipped the invited id \"" + id.substr(0, 40) + "\": not made of digits");
            continue;
        }
        // Only an unmarked id is raised to 1. An id already at 2 stays there, so inviting the same
        // friend again earns no second reward.
        if (eng::Prefs::getInt(id) < 1) eng::Prefs::setInt(id, 1);
    }
}

// ---- friends and rewards ----

void FacebookManager::GetFriends() {
    eng::Log::info("Geting Friends");
    eng::Ref<FacebookManager> self(this);
    sdk().api("me?fields=friends", [self](const platform::SocialResult& r) {
        if (auto* m = self.get()) m->GetFriendsCallback(r);
    });
}

void FacebookManager::GetFriendsCallback(const platform::SocialResult& result) {
    eng::Log::info("GetFriendsCallback: " + result.rawResult);
    if (!result.error.empty()) {
        eng::Log::error(result.error);
        // A kept session the graph refuses ends the login.
        if (!sdk().isLoggedIn()) showLoginState(false);
        answerBell();
        return;
    }
    auto res = eng::parseJson(result.rawResult, "the friends list");
    if (!res || !res->is_object()) {
        eng::Log::error("Exception: the friends answer is not a JSON object");
        answerBell();
        return;
    }
    eng::Log::info("res : " + eng::toJsonText(*res));
    const auto friends = res->find("friends");
    if (friends == res->end() || !friends->is_object() || !friends->contains("data") ||
        !(*friends)["data"].is_array()) {
        eng::Log::error("Exception: the friends answer has no array friends/data");
        answerBell();
        return;
    }
    const std::string ids = eng::toJsonText((*friends)["data"]);
    eng::Log::info("Ids: " + ids);
    if (!ids.empty()) eng::Prefs::setString("friends", ids);
    fetchedAt() = Now();
    CheckForReward();
    answerBell();
}

// Works from the saved list, not from a new request, so ShowNotifications can call it without
// waiting for the network.
void FacebookManager::CheckForReward() {
    if (!sdk().isLoggedIn()) return;
    const std::string list = eng::Prefs::getString("friends");
    // An empty text is not handed to the parser; it takes the same path as a list that cannot be
    // parsed.
    auto friends = list.empty() ? std::nullopt : eng::parseJson(list, "the saved friends list");
    if (!friends || !friends->is_array()) {
        IsRewardFound = false;
        setShown(redDot, false);
        eng::Log::info("No Reward For User");
        return;
    }
    eng::Log::info("Checking for Rewards");
    eng::Log::info("friends :" + list);
    std::vector<std::string> found;
    for (const auto& f : *friends) {
        auto id = textMember(f, "id");
        // One entry without a text id is skipped and does not stop the others.
        if (!id) continue;
        if (!isFriendId(*id)) {
            eng::Log::warning("Skipped the friend id \"" + id->substr(0, 40) + "\": not made of digits");
            continue;
        }
        // A friend at 1 is moved to 2 and reported; the next check sees 2 and passes over it. This
        // also keeps an id listed twice from being found twice.
        if (eng::Prefs::getInt(*id) == 1) {
            eng::Prefs::setInt(*id, 2);
            found.push_back(*id);
            IsRewardFound = true;
        }
    }
    if (!found.empty()) {
        ShowReward(found);
        setShown(redDot, true);
    } else {
        setShown(redDot, false);
        eng::Log::info("No Reward For User");
    }
}

// Rebuilds the reward list around the rows still waiting, then adds a row for each new id. Without
// a list object or a row prefab it does nothing.
void FacebookManager::ShowReward(const std::vector<std::string>& fbids) {
    if (!sdk().isLoggedIn()) return;
    eng::Log::info("Showing Rewards");
    eng::GameObject* list = content.get();
    if (!list || !friendsPrefab) return;
    // Collected rows go; rows still waiting to be collected stay, so a second
    // check never takes a reward away.
    std::vector<std::string> listed;
    for (const auto& child : list->children()) {
        auto* row = child->getComponent<FriendsData>();
        // Children without a FriendsData component are cleared too. The destroyed() test is there
        // because a destroyed child can still appear among the children.
        if (!row || row->collected || child->destroyed())
            eng::GameObject::destroy(child.get());
        else
            listed.push_back(row->fbid);
    }
    for (const std::string& id : fbids) {
        // A friend whose row is still waiting does not get a second one.
        if (std::find(listed.begin(), listed.end(), id) != listed.end()) continue;
        eng::GameObject* row = eng::GameObject::instantiate(*friendsPrefab, list);
        row->setActive(true);
        if (auto* data = row->getComponent<FriendsData>()) data->fbid = id;
    }
}

// Counts the rows by the same conditions under which ShowReward keeps them; change both together.
int FacebookManager::uncollectedRows() const {
    int n = 0;
    if (auto* list = content.get())
        for (const auto& child : list->children())
            if (auto* row = child->getComponent<FriendsData>(); row && !row->collected && !child->destroyed()) ++n;
    return n;
}

void FacebookManager::ShowNotifications() {
    if (!sdk().isLoggedIn()) {
        setShown(LoginPopup, true);
        return;
    }
    // A friend may have joined since the list was fetched: an old list is
    // fetched again first, and the bell answers when it is in (with the list
    // it has, should the fetch fail).
    if (friendsListStale()) {
        if (!bellWaiting) {
            bellWaiting = true;
            GetFriends();
        }
        return;
    }
    showBellPanel();
}

void FacebookManager::answerBell() {
    if (!bellWaiting) return;
    bellWaiting = false;
    if (sdk().isLoggedIn())
        showBellPanel();
    else
        setShown(LoginPopup, true);
}

void FacebookManager::showBellPanel() {
    if (IsRewardFound) {
        setShown(rewardPopup, true);
        IsRewardFound = false;
    } else {
        CheckForReward();
        setShown(IsRewardFound || uncollectedRows() > 0 ? rewardPopup : noRewardPopup, true);
    }
    setShown(redDot, false);
}

void FacebookManager::OnCollectAll() {
    // The message goes out by name, so this string has to match the handler in the rows.
    if (auto* list = content.get()) list->broadcastMessage("OnCollect");
}

void FacebookManager::requiredReferences(eng::RequiredRefs& r) {
    // Each string repeats its member's name; keep the pairs matched when renaming or adding a
    // reference.
    r("sharePopup", sharePopup)("thankyouPopup", thankyouPopup)("rewardPopup", rewardPopup);
    r("noRewardPopup", noRewardPopup)("LoginPopup", LoginPopup)("friendsPrefab", friendsPrefab);
    r("content", content)("redDot", redDot)("loginButton", loginButton)("logoutButton", logoutButton);
}
