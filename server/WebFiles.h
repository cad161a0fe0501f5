#pragma once
// The game's browser build, served from one folder, so that the page, the
// records and the more-games list share one origin:
//
//   GET /play            a redirect to /play/
//   GET /play/           the page (index.html)
//   GET /play/NAME       a file of the folder: NAME is 1 to 64 of A-Z, a-z,
//                        0-9, '.', '_' and '-', not starting with '.'; only a
//                        regular file directly in the folder (no link, no
//                        folder, no device) of at most kMaxWebFile bytes.
//                        .wasm as application/wasm; NAME.gz instead when the
//                        client accepts gzip and it is there (Content-Encoding:
//                        gzip), for all but text (the page, the script), which
//                        the HTTP library compresses on its own. Every answer carries an ETag and
//                        "Cache-Control: no-cache" (the browser keeps the file
//                        and asks whether it changed: 304 when not).
//   /social/...          forwarded to the social service (GET and POST, the
//                        Authorization and Content-Type headers and the body),
//                        so that the page reaches it on its own origin.
#include <httplib.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace rserver {

constexpr size_t kMaxWebFile = 64u << 20;

struct WebFilesConfig {
    std::filesystem::path folder;  // the build's play/ folder
    std::string socialUrl;         // "http://127.0.0.1:3334"; empty: no forwarding
};

// The content type served for a file name.
std::string webContentType(const std::string& name);

void installWebFileRoutes(httplib::Server& server, WebFilesConfig config);

}  // namespace rserver
