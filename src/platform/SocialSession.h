#pragma once
// The social login session as it is kept between runs: the access token,
// the account it belongs to and when it expires, in the desktop's secret
// store (platform/SecretStore.h), never in the save or the log.
//
// One session is kept per graph address and data folder, so a second
// profile (another --data-dir) or another graph never picks up a session
// that is not its own. Logging out forgets it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct SocialSession {
    std::string token;
    std::string userId;
    int64_t expiresAt = 0;  // seconds since the epoch
};

// Lifetime of a session whose login answer gives none ("expires_in").
constexpr int64_t kDefaultSessionSeconds = 60LL * 24 * 3600;

// The secret store's name of the session for the current graph address
// ("social_url") and data folder.
std::string socialSessionName();

// The kept text of a session, and back. A text that cannot be read, a
// session without token or account, or one expired at `now` yields
// nothing; why is written to the log, never the text itself.
std::string socialSessionText(const SocialSession& s);
std::optional<SocialSession> readSocialSession(const std::string& text, int64_t now);

// Through secretStore(): keep, forget, and look up (answered later on the
// main thread; an expired or unreadable session is forgotten and answered
// as nothing).
void keepSocialSession(const SocialSession& s);
void forgetSocialSession();
void restoreSocialSession(std::function<void(std::optional<SocialSession>)> done);

// Seconds since the epoch now.
int64_t socialClockNow();

}  // namespace platform
