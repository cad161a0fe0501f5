/*
 * Turns a link into a plain web address and hands it to one of three receivers. A link must first
 * resolve; refused ones reach no receiver. A test function, when set, takes precedence over the
 * opener string, which then selects either the recording file or the real opener. The real opener
 * also needs the process-wide permission, which starts off.
 */
#include "engine/Links.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/Http.h"
#include "engine/LinkOpener.h"
#include "engine/Log.h"

namespace eng {
namespace {

std::function<bool(const std::string&)> g_testOpener;
bool g_realOpenerAllowed = false;

std::string lower(std::string_view s) {
    std::string out(s);
    // ASCII letters alone are changed, so the result does not depend on the locale.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Printable ASCII only: no spaces, no control characters.
bool plainText(std::string_view s) {
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

// "scheme://rest" split at the scheme; nothing when there is no "://".
std::optional<std::pair<std::string, std::string>> splitScheme(const std::string& url) {
    const size_t p = url.find("://");
    // An empty scheme, as in "://host", counts as no scheme.
    if (p == std::string::npos || p == 0) return std::nullopt;
    return std::make_pair(lower(std::string_view(url).substr(0, p)), url.substr(p + 3));
}

// The part of rest before any '?' or '#', and what follows from there on.
std::pair<std::string, std::string> splitPath(const std::string& rest) {
    const size_t q = rest.find_first_of("?#");
    if (q == std::string::npos) return {rest, ""};
    // The mark stays with the second part, so the two parts joined give rest again: "details?id=x"
    // gives "details" and "?id=x".
    return {rest.substr(0, q), rest.substr(q)};
}

bool record(const std::string& file, const std::string& address) {
    std::FILE* f = std::fopen(file.c_str(), "a");
    bool ok = f && std::fprintf(f, "%s\n", address.c_str()) > 0;
    // Buffered text may reach the disk only at the close, so a failed close also counts as a
    // failed record.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) Log::warning("Could not record link " + urlForLog(address) + " in " + file + ": " + std::strerror(errno));
    return ok;
}

bool launch(const std::string& address, const std::string& opener) {
    if (!g_realOpenerAllowed) {
        std::fprintf(stderr,
                     "rummy: the link %s reached the real link opener (%s) in a run that must not open links: "
                     "set RUMMY_LINK_OPENER=record:FILE (tests, tools and benchmarks record them)\n",
                     urlForLog(address).c_str(), opener.c_str());
        std::fflush(stderr);
        std::abort();
    }
    return openWithProgram(address, opener);
}

}  // namespace

std::optional<std::string> resolveLink(const std::string& url) {
    // The length limit and the ban on spaces and control characters keep a recorded address on one
    // line of the file.
    if (url.empty() || url.size() > 4096 || !plainText(url)) return std::nullopt;
    auto parts = splitScheme(url);
    if (!parts) return std::nullopt;
    const auto& [scheme, rest] = *parts;
    // A link has to name a host (or a store page) right after the scheme.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return std::nullopt;

    if (scheme == "http" || scheme == "https") return url;

    if (scheme == "market") {
        auto [page, query] = splitPath(rest);
        page = lower(page);
        // The page name is matched in lower case, but the query is appended unchanged because the
        // case of its values may matter.
        if (page == "details" || page == "dev") return "https://play.google.com/store/apps/" + page + query;
        if (page == "search") return "https://play.google.com/store/search" + query;
        return std::nullopt;
    }
    // Only the scheme is replaced; host, path and query stay as given.
    if (scheme == "itms-apps" || scheme == "itms-appss") return "https://" + rest;
    return std::nullopt;
}

bool openLink(const std::string& url, const std::string& opener) {
    const auto address = resolveLink(url);
    if (!address) {
        Log::warning("Refused to open link \"" + urlForLog(url) + "\": only web and store links are opened");
        return false;
    }
    if (g_testOpener) return g_testOpener(*address);
    const std::string_view prefix = kLinkRecorderPrefix;
    // substr() clamps to the length of the opener, so one shorter than the prefix, the empty one
    // included, simply compares unequal.
    if (std::string_view(opener).substr(0, prefix.size()) == prefix)
        return record(opener.substr(prefix.size()), *address);
    return launch(*address, opener.empty() ? "xdg-open" : opener);
}

void allowRealLinkOpener(bool allowed) { g_realOpenerAllowed = allowed; }
bool realLinkOpenerAllowed() { return g_realOpenerAllowed; }

void setLinkOpenerForTests(std::function<bool(const std::string&)> opener) { g_testOpener = std::move(opener); }

}  // namespace eng
