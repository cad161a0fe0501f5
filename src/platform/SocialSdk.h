#pragma once
// The social platform's SDK: initialise, login state, log in with read
// permissions, log out, graph requests (raw JSON or a picture) and the
// game-request dialog.
//
// Every answer arrives later on the main thread, never inside the call that
// asked for it. An answer carries an error text (empty on success), the raw
// JSON text, the top-level members when the raw text is a JSON object, or a
// picture.
//
// The access token stays inside the SDK: it is never part of an answer, a
// log line or a saved value. accessToken() hands it to the game's own
// backend requests, which send it as "Authorization: Bearer ..." and nowhere
// else.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Picture.h"

namespace platform {

struct SocialResult {
    std::string error;                           // non-empty: the request failed
    bool cancelled = false;                      // the player closed a screen without going on
    std::string rawResult;                       // the answer's JSON text
    std::optional<eng::Json> resultDictionary;   // its members, when it is a JSON object
    eng::Sprite texture;                         // picture answers
};

class SocialSdk {
public:
    using Callback = std::function<void(const SocialResult&)>;
    virtual ~SocialSdk() = default;

    // onInitComplete runs once initialisation has finished (successfully or
    // not: ask isInitialized()); onHideUnity(shown) runs with false when the
    // SDK's own screens cover the game and with true when it shows again.
    virtual void init(std::function<void()> onInitComplete, std::function<void(bool shown)> onHideUnity) = 0;
    virtual bool isInitialized() const = 0;
    virtual void activateApp() = 0;
    virtual bool isLoggedIn() const = 0;
    // The logged-in account's id ("" when logged out).
    virtual std::string userId() const = 0;
    // The current access token, kept in memory ("" when logged out).
    virtual std::string accessToken() const = 0;
    virtual void logInWithReadPermissions(const std::vector<std::string>& permissions, Callback done) = 0;
    virtual void logOut() = 0;
    // A graph GET: query is a path with an optional query string, with or
    // without a leading '/' ("/me?fields=id,name,email", "1234/picture?type=square").
    virtual void api(const std::string& query, Callback done) = 0;
    // The game-request dialog. The answer's raw result holds "request" and
    // "to" (the invited ids as one text joined by commas), or is cancelled.
    virtual void appRequest(const std::string& message, const std::vector<std::string>& filters,
                            const std::string& title, Callback done) = 0;
};

// The program's SDK (the local stand-in client unless replaced).
SocialSdk& socialSdk();
void setSocialSdk(std::unique_ptr<SocialSdk> impl);

}  // namespace platform
