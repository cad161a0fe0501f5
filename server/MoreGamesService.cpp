/*
 * Serves a JSON list of games and its icons over HTTP. Each request for the list reads the data
 * file, passes its text through moreGamesDocument, and answers with the rewritten JSON or with a
 * bare 500 whose reason goes only to the log. Icons are made on request from the name and size in
 * the URL. The handlers share nothing but the configuration copied in when the routes are
 * installed.
 */
#include "MoreGamesService.h"

#include <nlohmann/json.hpp>

#include "DataFile.h"
#include "ServerLog.h"
#include "ServerPictures.h"
#include "engine/Json.h"

namespace rserver {

std::optional<std::string> moreGamesDocument(const std::string& fileText, const std::string& publicBase,
                                             std::string& error) {
    // The text goes through the game's one JSON entry, with its limits; only
    // then is it read again keeping the members in the file's order.
    if (!eng::parseJson(fileText, "the more-games file")) {
        error = "the file is not JSON within the reader's limits";
        return std::nullopt;
    }
    // With exceptions switched off, a failed parse comes back as a discarded value, which the next
    // test catches.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(fileText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the file is not a JSON object";
        return std::nullopt;
    }
    auto sheet = doc.find("Sheet1");
    if (sheet == doc.end() || !sheet->is_array()) {
        error = "the file has no array \"Sheet1\"";
        return std::nullopt;
    }
    for (auto& entry : *sheet) {
        // Entries of another type, and entries without a string "Image", are passed through
        // unchanged instead of failing the whole list.
        if (!entry.is_object()) continue;
        auto image = entry.find("Image");
        if (image != entry.end() && image->is_string()) {
            const std::string v = image->get<std::string>();
            if (!v.empty() && v.front() == '/') *image = publicBase + v;
        }
    }
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw.
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void answerPictureBusy(const httplib::Request& req, httplib::Response& res) {
    logLine(req.method + " " + printable(req.path) + ": refused a request from " + req.remote_addr +
            ": too many pictures are being drawn (503)");
    res.status = 503;
    res.set_header("Retry-After", "1");
    res.set_content("Service Unavailable: too many pictures are being drawn", "text/plain");
}

void installMoreGamesRoutes(httplib::Server& server, MoreGamesConfig config) {
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("rummy-server\n", "text/plain"); });

    // The configuration is captured by value because the handler runs long after this function has
    // returned.
    server.Get("/moregames.json", [config](const httplib::Request&, httplib::Response& res) {
        std::string error;
        std::optional<std::string> doc;
        if (auto text = readDataFile(config.documentFile, kMaxMoreGamesFile, error)) {
            doc = moreGamesDocument(*text, config.publicBase, error);
            if (!doc) error = config.documentFile + ": " + error;
        }
        if (!doc) {
            logLine("more games: " + error);
            res.status = 500;
            res.set_content("Error", "text/plain");
            return;
        }
        res.set_content(*doc, "application/json");
    });

    server.Get(R"(/icons/([a-z0-9-]{1,40})\.png)", [](const httplib::Request& req, httplib::Response& res) {
        int size = kDefaultIconSize;
        if (req.has_param("size")) {
            const std::string v = req.get_param_value("size");
            // One to three digits are let through, so std::stoi below can neither throw nor
            // overflow, and signs and blanks are refused.
            if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos) {
                res.status = 400;
                res.set_content("Bad Request: size takes a number from 16 to 512", "text/plain");
                return;
            }
            size = std::stoi(v);
        }
        const std::string png = appIconPng(req.matches[1], size);
        if (png.empty()) return answerPictureBusy(req, res);
        res.set_content(png, "image/png");
    });
}

}  // namespace rserver
