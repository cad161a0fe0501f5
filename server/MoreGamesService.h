#pragma once
// The more-games list and its icons.
//
//   GET /moregames.json    the document read from a JSON file on each request
//                          (a regular file of at most kMaxMoreGamesFile bytes):
//                          {"Sheet1": [{"App_Name", "Package_Name", "Image"}, ...]}
//                          An "Image" that starts with "/" is made absolute with
//                          the server's public address.
//   GET /icons/NAME.png    an icon drawn by the server (NAME: 1 to 40 of a-z,
//                          0-9 and '-'; ?size=N picks the size, 192 by default)
//   GET /                  a short text, for connectivity probes
#include <httplib.h>

#include <optional>
#include <string>

namespace rserver {

constexpr int kDefaultIconSize = 192;

struct MoreGamesConfig {
    std::string documentFile;
    std::string publicBase;  // "http://127.0.0.1:3333", no trailing '/'
};

// The document served for a file's text; nothing (and the reason) when the
// text is not a JSON object with an array "Sheet1".
std::optional<std::string> moreGamesDocument(const std::string& fileText, const std::string& publicBase,
                                             std::string& error);

void installMoreGamesRoutes(httplib::Server& server, MoreGamesConfig config);

// 503 for a picture that cannot be drawn now (too many being drawn), with a
// log line.
void answerPictureBusy(const httplib::Request& req, httplib::Response& res);

}  // namespace rserver
