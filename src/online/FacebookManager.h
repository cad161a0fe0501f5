#pragma once
// Facebook on the main menu: login and logout, inviting friends, the friends
// list and the reward for every invited friend who joins the game (10000
// coins, once per friend), with the notification bell and its badge.
//
// Saved values: "playerName", "fbID", "email" (the profile, after each
// login), "friends" (the last friends list, JSON text), and one integer per
// invited friend under the friend's id: absent/0 never invited, 1 invited,
// 2 rewarded. Friend ids become preference keys, so only ids made of digits
// are used; anything else from the graph is logged and skipped. Friend
// states only ever move up (an invitation never turns a 2 back into a 1).
//
// The bell answers with a friends list at most kFriendsMaxAge seconds old:
// an older one (or none fetched in this run) is fetched again first, so a
// friend who joined since the login is seen without logging in again.
//
// Everything goes through platform::socialSdk(); its answers come later on
// the main thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "platform/SocialSdk.h"

class FacebookManager : public eng::ComponentOf<FacebookManager> {
public:
    static inline FacebookManager* instance = nullptr;

    static constexpr const char* kInviteText =
        "Come and play Rummy with me! Install the card game and get 10,000 bonus coins.";
    static constexpr const char* kInviteTitle = "Invite Friends";
    static constexpr const char* kLoginFailedToast = "Sorry !! Facebook Login Failed";
    static constexpr const char* kLoggedOutToast = "Facebook Loged Out";
    static constexpr const char* kInviteFailedToast = "Sorry ! Somethig Went Wrong";

    eng::Ref<eng::GameObject> sharePopup;     // the invite panel
    eng::Ref<eng::GameObject> thankyouPopup;  // shown after invitations were sent
    eng::Ref<eng::GameObject> rewardPopup, noRewardPopup;
    eng::Ref<eng::GameObject> LoginPopup;     // "log in first"
    std::shared_ptr<eng::GameObject> friendsPrefab;  // a template with a FriendsData
    eng::Ref<eng::GameObject> content;        // holds the reward rows
    eng::Ref<eng::GameObject> redDot;         // the bell's badge
    eng::Ref<eng::GameObject> loginButton, logoutButton;
    bool IsRewardFound = false;
    bool userTryInvite = false;
    bool bellWaiting = false;  // the bell waits for a fresh friends list

    static constexpr double kFriendsMaxAge = 60;  // seconds of wall-clock time
    // No friends list fetched in this run, or one older than kFriendsMaxAge.
    static bool friendsListStale();
    // The clock the list's age is read on (tests set one of their own).
    using TimePoint = std::chrono::steady_clock::time_point;
    static inline std::function<TimePoint()> clock;
    static TimePoint Now();

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void onDestroy() override;

    void FBIntialized();
    void FacebookLogin();
    void LoginDelegate(const platform::SocialResult& result);
    void FacebookLogout();
    void OnSharePopup();
    void FacebookGameRequest();
    void ApprequestCallback(const platform::SocialResult& result);
    void GetFriends();
    void GetFriendsCallback(const platform::SocialResult& result);
    void CheckForReward();
    void ShowReward(const std::vector<std::string>& fbids);
    void ShowNotifications();
    void OnCollectAll();

    // An id that may become a preference key: 1 to 32 digits.
    static bool isFriendId(const std::string& id);
    // Rows under content that can still be collected.
    int uncollectedRows() const;

private:
    void showLoginState(bool loggedIn);
    void showBellPanel();  // the bell's panels, from the list at hand
    void answerBell();     // the friends list is in (or failed): the bell answers if it waits
    void saveProfile(const platform::SocialResult& me);
};
