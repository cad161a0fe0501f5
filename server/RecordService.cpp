#include "RecordService.h"

#include "ServerLog.h"
#include "engine/Json.h"

namespace rserver {

namespace {

using Json = eng::Json;

struct Member {
    const char* name;
    size_t maxBytes;
    bool required;  // may not be empty
};

constexpr Member kGame{"GAME", 64, true};
constexpr Member kName{"NAME", 200, false};
constexpr Member kFbid{"FBID", 64, true};
constexpr Member kEmail{"EMAIL", 254, false};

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
    for (unsigned char c : out)
        if (c < 0x20 || c == 0x7f) {
            error = std::string("the member ") + m.name + " holds a control character";
            return false;
        }
    return true;
}

void refuse(const char* route, const httplib::Request& req, httplib::Response& res, const std::string& why) {
    logLine(std::string(route) + ": refused a request from " + req.remote_addr + ": " + why);
    res.status = 400;
    res.set_content("Bad Request: " + why, "text/plain");
}

void failed(const char* route, httplib::Response& res, const std::exception& e) {
    logLine(std::string(route) + ": store failure: " + printable(e.what(), 300));
    res.status = 500;
    res.set_content(answer::kError, "text/plain");
}

}  // namespace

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
    for (const auto& r : records)
        arr.push_back({{"GAME", r.game}, {"NAME", r.name}, {"FBID", r.fbid}, {"EMAIL", r.email}});
    return arr.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void installRecordRoutes(httplib::Server& server, PlayerStore& store) {
    const std::string base = kBasePath;
    PlayerStore* s = &store;

    server.Post(base + "/gameaddplayer", [s](const httplib::Request& req, httplib::Response& res) {
        auto body = parsePlayerBody(req.body);
        if (!body.value) return refuse("add", req, res, body.error);
        try {
            const AddOutcome o = s->add(*body.value);
            logDetail("add: " + printable(body.value->game) + " " + printable(body.value->fbid) + ": " +
                    (o == AddOutcome::Registered ? "registered" : "known, refreshed"));
            res.set_content(o == AddOutcome::Registered ? answer::kRegistered : answer::kExist, "text/plain");
        } catch (const std::exception& e) {
            failed("add", res, e);
        }
    });

    server.Post(base + "/gamegetplayer", [s](const httplib::Request& req, httplib::Response& res) {
        auto fbid = parseGetBody(req.body);
        if (!fbid.value) return refuse("get", req, res, fbid.error);
        try {
            res.set_content(recordsJson(s->get(*fbid.value)), "application/json");
        } catch (const std::exception& e) {
            failed("get", res, e);
        }
    });

    server.Post(base + "/gameupdateplayer", [s](const httplib::Request& req, httplib::Response& res) {
        auto body = parsePlayerBody(req.body);
        if (!body.value) return refuse("update", req, res, body.error);
        try {
            if (s->update(*body.value)) {
                res.set_content(answer::kUpdated, "text/plain");
            } else {
                res.status = 404;
                res.set_content(answer::kNotFound, "text/plain");
            }
        } catch (const std::exception& e) {
            failed("update", res, e);
        }
    });
}

}  // namespace rserver
