/*
 * Serves the game's browser build from one folder and passes requests under /social on to the
 * social service. A page request goes through a name check, then a read of the file into memory,
 * then the headers and either a 304 or the bytes. Files are read from disk for each request, so a
 * replaced build shows without a restart. The forwarding half keeps nothing between requests: it
 * opens a client, copies two headers and the body, and returns the service's status, body and
 * content type.
 */
#include "WebFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <regex>

#include "ServerLog.h"

namespace rserver {
namespace {

// The whole name must match. No slash is allowed and the first character cannot be a dot, so "..",
// ".git" and "a/b" all fail and the path stays directly in the folder.
bool servableName(const std::string& name) {
    static const std::regex kName("[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}");
    return std::regex_match(name, kName);
}

bool acceptsGzip(const httplib::Request& req) {
    // "gzip, br" and "gzip;q=0.5" match; "gzip;q=0" does not, as the quality needs a digit other
    // than zero. "x-gzip" fails because the token must follow a comma or the start.
    const std::string accept = req.get_header_value("Accept-Encoding");
    // A token "gzip" without ";q=0".
    static const std::regex kGzip(R"((^|,)\s*gzip\s*(;\s*q\s*=\s*(1(\.0*)?|0?\.\d*[1-9]\d*))?\s*(,|$))",
                                  std::regex::icase);
    return std::regex_search(accept, kGzip);
}

struct WebFile {
    std::string bytes;
    std::string etag;
};

// The bytes of folder/name: a regular file, never a link, read through a
// descriptor opened without following links and checked once open.
std::optional<WebFile> readWebFile(const std::filesystem::path& folder, const std::string& name, std::string& why) {
    const std::string path = (folder / name).string();
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; such a file is
    // then turned away by the S_ISREG test.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ELOOP ? "a link" : std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    // Stays empty on each failure below. The branches set why and fall through to the single close
    // instead of returning.
    std::optional<WebFile> out;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > kMaxWebFile) {
        why = "larger than " + std::to_string(kMaxWebFile) + " bytes";
    } else {
        WebFile f;
        f.bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // One read may give fewer bytes than asked, so it goes on until the size from fstat is
        // reached. A read of 0 means the file has shrunk meanwhile, and nothing is served rather
        // than a part.
        while (got < f.bytes.size()) {
            const ssize_t n = ::read(fd, f.bytes.data() + got, f.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got != f.bytes.size()) {
            why = "could not be read whole";
        } else {
            // Built from size and modification time without reading the content: 1200 bytes
            // changed at second 1700000000 plus 5 ns give "1200-1700000000.5", quotes included.
            f.etag = "\"" + std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec) + "\"";
            out = std::move(f);
        }
    }
    ::close(fd);
    return out;
}

void serveFile(const WebFilesConfig& config, const std::string& name, const httplib::Request& req,
               httplib::Response& res) {
    if (!servableName(name)) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    std::string why;
    std::optional<WebFile> file;
    bool gzipped = false;
    // Taken from the requested name, so app.wasm keeps application/wasm even when app.wasm.gz is
    // what gets sent.
    const std::string type = webContentType(name);
    // The HTTP library compresses text answers itself (for a client that
    // accepts it): only the others are taken precompressed.
    const bool text = type.rfind("text/", 0) == 0 || type == "application/json";
    if (!text && acceptsGzip(req)) {
        // A missing .gz is ordinary, so its reason is dropped and the plain file is tried next;
        // only a failure of that one is logged.
        std::string gzWhy;
        file = readWebFile(config.folder, name + ".gz", gzWhy);
        gzipped = file.has_value();
    }
    if (!file) file = readWebFile(config.folder, name, why);
    if (!file) {
        logLine("web files: " + printable(name) + ": " + why);
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("ETag", file->etag);
    // The tag belongs to the file actually read, so a .gz and its plain file are told apart by
    // their own size and time.
    if (req.get_header_value("If-None-Match") == file->etag) {
        res.status = 304;
        return;
    }
    if (gzipped) res.set_header("Content-Encoding", "gzip");
    res.set_content(std::move(file->bytes), type);
}

// Forwards one request to the social service and its answer back.
void forwardSocial(const std::string& socialUrl, const httplib::Request& req, httplib::Response& res) {
    httplib::Client client(socialUrl);
    // The forwarding runs on the thread that handles the request, so a silent service would
    // otherwise hold that thread.
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
    client.set_write_timeout(10, 0);
    httplib::Headers headers;
    for (const char* name : {"Authorization", "Content-Type"})
        if (req.has_header(name)) headers.emplace(name, req.get_header_value(name));
    // "/social/me" becomes "/me", and a bare "/social" becomes "/". The path comes without its
    // query, which is put together again from the parsed parameters.
    std::string target = req.path.substr(std::strlen("/social"));
    if (target.empty()) target = "/";
    if (!req.params.empty()) target += "?" + httplib::detail::params_to_query_str(req.params);
    const std::string type = req.get_header_value("Content-Type");
    httplib::Result r = req.method == "POST" ? client.Post(target, headers, req.body, type)
                                             : client.Get(target, headers);
    // Only a missing answer becomes 502; an error status sent by the service is passed on as it
    // is.
    if (!r) {
        logLine("web files: the social service at " + socialUrl + " did not answer " + req.method + " " +
                printable(target));
        res.status = 502;
        res.set_content("Bad Gateway: the social service did not answer", "text/plain");
        return;
    }
    res.status = r->status;
    // The same path gives different answers for different tokens, so no cache may keep one.
    res.set_header("Cache-Control", "no-store");
    res.set_content(r->body, r->get_header_value("Content-Type").empty() ? "application/octet-stream"
                                                                         : r->get_header_value("Content-Type"));
}

}  // namespace

std::string webContentType(const std::string& name) {
    auto ends = [&](const char* ext) {
        const size_t n = std::strlen(ext);
        // The length test comes first because the subtraction would wrap around for a name shorter
        // than the ending. Case counts: "A.PNG" falls to the default type.
        return name.size() >= n && name.compare(name.size() - n, n, ext) == 0;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".js")) return "text/javascript; charset=utf-8";
    if (ends(".wasm")) return "application/wasm";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".png")) return "image/png";
    if (ends(".json")) return "application/json";
    return "application/octet-stream";
}

void installWebFileRoutes(httplib::Server& server, WebFilesConfig config) {
    // The browser resolves the page's relative links against /play/ only when the address ends in
    // the slash.
    server.Get("/play", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/play/"); });
    // The handlers run long after this function has returned, so each holds its own copy of the
    // configuration.
    server.Get("/play/", [config](const httplib::Request& req, httplib::Response& res) {
        serveFile(config, "index.html", req, res);
    });
    server.Get(R"(/play/([^/]+))", [config](const httplib::Request& req, httplib::Response& res) {
        serveFile(config, req.matches[1].str(), req, res);
    });
    if (config.socialUrl.empty()) return;
    const std::string social = config.socialUrl;
    auto forward = [social](const httplib::Request& req, httplib::Response& res) { forwardSocial(social, req, res); };
    // Matches "/social" and "/social/me" but not "/socials". forwardSocial cuts off a prefix of
    // fixed length and relies on this pattern for it.
    server.Get(R"(/social(/.*)?)", forward);
    server.Post(R"(/social(/.*)?)", forward);
}

}  // namespace rserver
