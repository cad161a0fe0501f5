#pragma once
// The desktop's social SDK: a client of the graph stand-in that
// `rummy-server --social` serves (the "social_url" setting), with the SDK's
// own screens as panels on the overlay layer:
//
// - Login: the panel lists the stand-in's accounts (GET /accounts); picking
//   one asks for its password in a masked field, and "Log in" (or Enter)
//   logs in with it and the asked permissions (POST /login). A refused
//   password says so on the panel and asks again. The password is never
//   logged and leaves the field once sent. The access token is never logged
//   and never in the save: it is kept in memory and, with its account and
//   expiry, in the desktop's secret store (SocialSession.h), from which
//   init() logs in again at the next start; logOut() forgets it, and so does
//   a graph that refuses the token (expired, or forgotten by a restarted
//   graph). Without a secret store every run starts logged out.
//   Closing the panel answers "cancelled".
// - Game requests: the dialog lists the friends the filter allows
//   ("app_non_users": friends who do not use the game yet), each with a
//   check box; "Send" posts the request (POST /me/apprequests) and answers
//   {"request": ID, "to": "id1,id2"}; "Cancel" answers "cancelled".
// - Graph GETs carry the token in an Authorization header; pictures
//   ("ID/picture?...") are fetched as pictures. Queries with characters that
//   could leave the graph's paths (spaces, '#', "..", '@', control
//   characters, a scheme) are refused.
//
// While a panel is shown the SDK reports the game as covered (onHideUnity).
// Names from the stand-in are shown as plain text, never as markup.
#include <memory>
#include <string>
#include <vector>

#include "platform/SocialSdk.h"

namespace platform {

class LocalSocialSdk : public SocialSdk {
public:
    LocalSocialSdk();
    ~LocalSocialSdk() override;
    LocalSocialSdk(const LocalSocialSdk&) = delete;
    LocalSocialSdk& operator=(const LocalSocialSdk&) = delete;

    void init(std::function<void()> onInitComplete, std::function<void(bool shown)> onHideUnity) override;
    bool isInitialized() const override;
    void activateApp() override;
    bool isLoggedIn() const override;
    std::string userId() const override;
    std::string accessToken() const override;
    void logInWithReadPermissions(const std::vector<std::string>& permissions, Callback done) override;
    void logOut() override;
    void api(const std::string& query, Callback done) override;
    void appRequest(const std::string& message, const std::vector<std::string>& filters, const std::string& title,
                    Callback done) override;

    // True when a graph query may be sent as it is.
    static bool acceptableQuery(const std::string& query);

    // ---- the panels, as their buttons would drive them (tests, tools) ----
    bool loginPanelShown() const;
    bool requestDialogShown() const;
    // The ids listed by the open panel (accounts, or friends), once loaded.
    std::vector<std::string> listedIds() const;
    // Picks an account of the login panel: its password is asked next.
    bool chooseAccount(const std::string& id);
    bool passwordAsked() const;
    // Types the password and presses "Log in".
    bool enterPassword(const std::string& password);
    bool setRecipient(const std::string& id, bool on);
    bool sendRequest();
    bool cancelPanel();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
