/*
 * Turns a login session into a small JSON text and back, and keeps that text in the secret store
 * under a name built from the graph address and the data folder. Keeping, forgetting and restoring
 * each build the name afresh, so they reach the same entry only while address and folder stay the
 * same.
 */
#include "platform/SocialSession.h"

#include <chrono>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"

namespace platform {

namespace {

constexpr const char* kLabel = "Rummy: social login session";

}  // namespace

int64_t socialClockNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string socialSessionName() {
    std::string graph = socialUrl();
    while (!graph.empty() && graph.back() == '/') graph.pop_back();
    std::error_code ec;
    // An absolute, normalised path gives two spellings of one folder, such as /a/./b and /a/b, the
    // same name.
    std::filesystem::path dir = std::filesystem::absolute(eng::Paths::dataDir(), ec);
    if (ec) dir = eng::Paths::dataDir();
    return "social session: " + graph + " " + dir.lexically_normal().string();
}

std::string socialSessionText(const SocialSession& s) {
    return eng::toJsonText({{"access_token", s.token}, {"user_id", s.userId}, {"expires_at", s.expiresAt}});
}

std::optional<SocialSession> readSocialSession(const std::string& text, int64_t now) {
    // Parsed here rather than by eng::parseJson: its diagnostic may quote
    // part of the text, which holds the token.
    const eng::Json j = eng::Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Each key is known to exist before it is indexed, and its type is checked first because get()
    // throws on a mismatch.
    if (j.is_discarded() || !j.is_object() || !j.contains("access_token") || !j["access_token"].is_string() ||
        !j.contains("user_id") || !j["user_id"].is_string() || !j.contains("expires_at") ||
        !j["expires_at"].is_number_integer()) {
        eng::Log::warning("Social: the kept login session is unreadable; it is dropped");
        return std::nullopt;
    }
    SocialSession s{j["access_token"].get<std::string>(), j["user_id"].get<std::string>(),
                    j["expires_at"].get<int64_t>()};
    if (s.token.empty() || s.userId.empty()) {
        eng::Log::warning("Social: the kept login session has no token or account; it is dropped");
        return std::nullopt;
    }
    // The expiry second itself is too late: expiresAt 1000 is kept at now 999 and dropped at 1000.
    if (s.expiresAt <= now) {
        eng::Log::info("Social: the kept login session has expired; log in again");
        return std::nullopt;
    }
    return s;
}

void keepSocialSession(const SocialSession& s) { secretStore().store(socialSessionName(), kLabel, socialSessionText(s)); }

void forgetSocialSession() { secretStore().forget(socialSessionName()); }

void restoreSocialSession(std::function<void(std::optional<SocialSession>)> done) {
    const std::string name = socialSessionName();
    // The callback holds its own copy of the name, so a rejected text is forgotten under the name
    // it was looked up by, even if the settings change before the answer.
    secretStore().lookup(name, [name, done = std::move(done)](std::optional<std::string> text) {
        std::optional<SocialSession> s;
        if (text) {
            s = readSocialSession(*text, socialClockNow());
            if (!s) secretStore().forget(name);
        }
        if (done) done(std::move(s));
    });
}

}  // namespace platform
