/*
 * Handles the HTTP side of adding, reading and updating player records. Each route runs the same
 * chain: admit checks the headers and finds the token's account, a parse function checks the body,
 * owns compares the account with the record's id, and only then is the store called. A step that
 * fails has already written the response, so the handler just returns. Handlers share the store
 * and one read-only copy of the access rules. Store exceptions end in the handler as a 500.
 */
#include "RecordService.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "ServerLog.h"
#include "engine/Json.h"

namespace rserver {

namespace {

using Json = eng::Json;

// The limits of one JSON member as readMember applies them. maxBytes counts UTF-8 bytes, not
// characters, so a name of two-byte letters reaches 200 at 100 letters.
struct Member {
    const char* name;
    size_t maxBytes;
    bool required;  // may not be empty
};

constexpr Member kGame{"GAME", 64, true};
constexpr Member kName{"NAME", 200, false};
constexpr Member kFbid{"FBID", 64, true};
constexpr Member kEmail{"EMAIL", 254, false};

// The size is tested first, so an oversized body is never parsed.
std::optional<Json> parseObject(const std::string& body, std::string& error) {
    if (body.size() > kMaxRecordBody) {
        error = "the body is larger than " + std::to_string(kMaxRecordBody) + " bytes";
        return std::nullopt;
    }
    auto j = eng::parseJson(body, "a record body");
    if (!j) {
        error = "the body is not JSON within the reader's limits";
        return std::nullopt;
    }
    if (!j->is_object()) {
        error = "the body is not a JSON object";
        return std::nullopt;
    }
    return j;
}

// Checks presence, type, length, emptiness and characters in that order, and error names the first
// rule broken. out may already be filled when this returns false, so callers use it only after
// true.
bool readMember(const Json& j, const Member& m, std::string& out, std::string& error) {
    auto it = j.find(m.name);
    if (it == j.end()) {
        error = std::string("the member ") + m.name + " is missing";
        return false;
    }
    if (!it->is_string()) {
        error = std::string("the member ") + m.name + " is not a string";
        return false;
    }
    out = it->get<std::string>();
    if (out.size() > m.maxBytes) {
        error = std::string("the member ") + m.name + " is longer than " + std::to_string(m.maxBytes) + " bytes";
        return false;
    }
    if (m.required && out.empty()) {
        error = std::string("the member ") + m.name + " is empty";
        return false;
    }
    // The unsigned type matters: bytes of multi-byte UTF-8 letters are 0x80 and above, and as
    // negative chars they would fall below 0x20 and be refused.
    for (unsigned char c : out)
        if (c < 0x20 || c == 0x7f) {
            error = std::string("the member ") + m.name + " holds a control character";
            return false;
        }
    return true;
}

// Without a body argument the client is told the reason. Callers with another status pass a fixed
// answer, so their reason, which can name accounts or hosts, stays in the log.
void refuse(const char* route, const httplib::Request& req, httplib::Response& res, const std::string& why,
            int status = 400, const std::string& body = "") {
    logLine(std::string(route) + ": refused a request from " + req.remote_addr + ": " + why);
    res.status = status;
    res.set_content(body.empty() ? "Bad Request: " + why : body, "text/plain");
}

// The exception text goes to the log; the client sees only the fixed answer.
void failed(const char* route, httplib::Response& res, const std::exception& e) {
    logLine(std::string(route) + ": store failure: " + printable(e.what(), 300));
    res.status = 500;
    res.set_content(answer::kError, "text/plain");
}

// std::tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// For " a b " the first kept position is 1 and the last is 3, so three characters, "a b", remain.
// A string of blanks gives "".
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Puts an IPv6 address in brackets so that its colons cannot be taken for the one before the port:
// "::1" becomes "[::1]". Names and values already in brackets stay unchanged.
std::string hostPart(const std::string& host) {
    return !host.empty() && host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

// The checks every route makes before it reads the body: the server's own
// name, a JSON body, and a token the social service vouches for. On success
// user is the token's account ("" when the routes are open).
bool admit(const char* route, const RecordAccess& access, const httplib::Request& req, httplib::Response& res,
           std::string& user) {
    if (!req.has_header("Host"))
        return refuse(route, req, res, "the request names no Host"), false;
    const std::string host = lower(trimmed(req.get_header_value("Host")));
    // The whole value must match, port included. Only the request's side is lowered here, so the
    // entries of hosts must already be in lower case.
    if (std::find(access.hosts.begin(), access.hosts.end(), host) == access.hosts.end()) {
        refuse(route, req, res, "the Host \"" + printable(host, 80) + "\" is not a name of this server", 421,
               answer::kMisdirected);
        return false;
    }
    const std::string type = mediaType(req.get_header_value("Content-Type"));
    if (type != "application/json") {
        refuse(route, req, res, "the body is \"" + printable(type, 80) + "\", not application/json", 415,
               answer::kUnsupportedType);
        return false;
    }
    // user stays as the caller set it, which is harmless to owns because it tests open first.
    if (access.open) return true;
    const std::string token = bearerToken(req);
    if (token.empty()) {
        res.set_header("WWW-Authenticate", "Bearer realm=\"plumdropv1\"");
        refuse(route, req, res,
               req.has_header("Authorization") ? "the Authorization header holds no bearer token" : "no access token",
               401, answer::kUnauthorized);
        return false;
    }
    const TokenCheck c = access.verifier->check(token);
    // An unreachable service gets 503 and not 401, because it says nothing about the token: the
    // client may try the same one again later.
    if (c.status == TokenCheck::Status::Unavailable) {
        refuse(route, req, res, "the token cannot be checked: " + c.why, 503, answer::kError);
        return false;
    }
    if (c.status == TokenCheck::Status::Refused) {
        res.set_header("WWW-Authenticate", "Bearer realm=\"plumdropv1\", error=\"invalid_token\"");
        refuse(route, req, res, "the access token is not valid (unknown, expired or logged out)", 401,
               answer::kUnauthorized);
        return false;
    }
    // Set only once every check has passed; owns relies on this value.
    user = c.user;
    return true;
}

// A record is its account's own: the token's account must be the FBID.
bool owns(const char* route, const RecordAccess& access, const std::string& user, const std::string& fbid,
          const httplib::Request& req, httplib::Response& res) {
    // An exact string comparison. It can run only after the body is parsed, because the id comes
    // from there.
    if (access.open || user == fbid) return true;
    refuse(route, req, res, "the token of " + printable(user, 64) + " asked for the record of " + printable(fbid, 64),
           403, answer::kForbidden);
    return false;
}

}  // namespace

// The && chain stops at the first bad member, so error describes that one, in the order GAME,
// NAME, FBID, EMAIL. value is set only when all four pass, never with a half-filled record.
Checked<PlayerRecord> parsePlayerBody(const std::string& body) {
    Checked<PlayerRecord> out;
    auto j = parseObject(body, out.error);
    if (!j) return out;
    PlayerRecord r;
    if (readMember(*j, kGame, r.game, out.error) && readMember(*j, kName, r.name, out.error) &&
        readMember(*j, kFbid, r.fbid, out.error) && readMember(*j, kEmail, r.email, out.error))
        out.value = std::move(r);
    return out;
}

Checked<std::string> parseGetBody(const std::string& body) {
    Checked<std::string> out;
    auto j = parseObject(body, out.error);
    if (!j) return out;
    std::string fbid;
    if (readMember(*j, kFbid, fbid, out.error)) out.value = std::move(fbid);
    return out;
}

std::string recordsJson(const std::vector<PlayerRecord>& records) {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    // Each list of name and value pairs becomes one JSON object, and ordered_json keeps the pairs
    // in this order. No records give "[]".
    for (const auto& r : records)
        arr.push_back({{"GAME", r.game}, {"NAME", r.name}, {"FBID", r.fbid}, {"EMAIL", r.email}});
    return arr.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string mediaType(const std::string& contentType) {
    // "Application/JSON; charset=utf-8" becomes "application/json". Without a ';' find returns
    // npos and substr keeps the whole value.
    return lower(trimmed(contentType.substr(0, contentType.find(';'))));
}

std::vector<std::string> servedHosts(const std::string& listenHost, int port, const std::string& publicUrl) {
    std::vector<std::string> out;
    // Lowers each name, as admit's comparison needs, and drops empty and repeated ones, so the
    // cases below may overlap.
    auto add = [&](const std::string& h) {
        if (!h.empty() && std::find(out.begin(), out.end(), lower(h)) == out.end()) out.push_back(lower(h));
    };
    const std::string p = std::to_string(port);
    std::string listen = listenHost;
    // Brackets are taken off so that "[::1]" and "::1" meet the same comparisons below; hostPart
    // puts them back.
    if (listen.size() > 2 && listen.front() == '[' && listen.back() == ']') listen = listen.substr(1, listen.size() - 2);
    add(hostPart(listen) + ":" + p);
    // Clients leave the default port out of the Host header, so on port 80 the bare name must
    // match too.
    if (port == 80) add(hostPart(listen));
    const bool loopback = listen == "127.0.0.1" || listen == "::1" || lower(listen) == "localhost";
    const bool everywhere = listen == "0.0.0.0" || listen == "::" || listen.empty();
    if (loopback || everywhere)
        for (const char* h : {"127.0.0.1", "localhost", "[::1]"}) add(std::string(h) + ":" + p);
    if (!publicUrl.empty()) {
        const size_t at = publicUrl.find("://");
        if (at != std::string::npos) {
            const std::string scheme = lower(publicUrl.substr(0, at));
            std::string authority = publicUrl.substr(at + 3);
            // Keeps only what stands before the path, query or fragment; find_first_of gives npos
            // when there is none, and all of it stays.
            authority = authority.substr(0, authority.find_first_of("/?#"));
            // A colon inside IPv6 brackets is not a port separator. "[::1]" ends in ']' and has no
            // port; in "[::1]:3333" the last colon, at 5, lies after the ']' at 4, so it has one.
            const bool hasPort = !authority.empty() && authority.back() != ']' && authority.rfind(':') != std::string::npos &&
                                 (authority.front() != '[' || authority.rfind(':') > authority.find(']'));
            const std::string defaultPort = scheme == "https" ? "443" : "80";
            if (hasPort) {
                add(authority);
                const std::string bare = authority.substr(0, authority.rfind(':'));
                // Under https, "games:443" also adds "games", while "games:8443" adds only itself.
                // In the branch below, "games" adds "games" and "games:443".
                if (authority.substr(authority.rfind(':') + 1) == defaultPort) add(bare);
            } else {
                add(authority);
                add(authority + ":" + defaultPort);
            }
        }
    }
    return out;
}

void installRecordRoutes(httplib::Server& server, PlayerStore& store, RecordAccess access) {
    // Fails at installation, since admit would otherwise use a null verifier on the first request
    // that carries a token.
    if (!access.open && !access.verifier)
        throw std::invalid_argument("the record routes need a token verifier unless they are open");
    const std::string base = kBasePath;
    // The handlers keep this plain pointer, so the store must outlive the server's use of the
    // routes. The access rules are shared by pointer and const, so request threads can read them
    // without a lock.
    PlayerStore* s = &store;
    auto a = std::make_shared<const RecordAccess>(std::move(access));

    server.Post(base + "/gameaddplayer", [s, a](const httplib::Request& req, httplib::Response& res) {
        std::string user;
        if (!admit("add", *a, req, res, user)) return;
        auto body = parsePlayerBody(req.body);
        if (!body.value) return refuse("add", req, res, body.error);
        // Comes before the store call, so a token of another account neither changes the record
        // nor learns whether it exists.
        if (!owns("add", *a, user, body.value->fbid, req, res)) return;
        try {
            const AddOutcome o = s->add(*body.value);
            logDetail("add: " + printable(body.value->game) + " " + printable(body.value->fbid) + ": " +
                    (o == AddOutcome::Registered ? "registered" : "known, refreshed"));
            res.set_content(o == AddOutcome::Registered ? answer::kRegistered : answer::kExist, "text/plain");
        } catch (const std::exception& e) {
            failed("add", res, e);
        }
    });

    server.Post(base + "/gamegetplayer", [s, a](const httplib::Request& req, httplib::Response& res) {
        std::string user;
        if (!admit("get", *a, req, res, user)) return;
        auto fbid = parseGetBody(req.body);
        if (!fbid.value) return refuse("get", req, res, fbid.error);
        if (!owns("get", *a, user, *fbid.value, req, res)) return;
        try {
            // The response is filled only after the store has answered; if get throws, failed
            // writes the whole reply.
            res.set_content(recordsJson(s->get(*fbid.value)), "application/json");
        } catch (const std::exception& e) {
            failed("get", res, e);
        }
    });

    server.Post(base + "/gameupdateplayer", [s, a](const httplib::Request& req, httplib::Response& res) {
        std::string user;
        if (!admit("update", *a, req, res, user)) return;
        auto body = parsePlayerBody(req.body);
        if (!body.value) return refuse("update", req, res, body.error);
        if (!owns("update", *a, user, body.value->fbid, req, res)) return;
        try {
            if (s->update(*body.value)) {
                res.set_content(answer::kUpdated, "text/plain");
            } else {
                // No such record is an ordinary outcome rather than a store failure: it gets 404
                // and nothing is created, unlike add.
                res.status = 404;
                res.set_content(answer::kNotFound, "text/plain");
            }
        } catch (const std::exception& e) {
            failed("update", res, e);
        }
    });
}

}  // namespace rserver
