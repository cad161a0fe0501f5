#pragma once
// Opening a web or store link in the desktop's browser. Call from the main thread.
#include <functional>
#include <optional>
#include <string>

namespace eng {

// The address that would be opened for url: http(s) addresses as they are,
// store links (market://details, market://search, market://dev,
// itms-apps://...) as their web pages; nothing for anything else.
std::optional<std::string> resolveLink(const std::string& url);

// Opens url with `opener`:
//   "record:FILE"  appends the address to FILE, one line each, and launches
//                  nothing (the recorder of tests, tools and benchmarks);
//   anything else  names the program that opens links ("" = "xdg-open"),
//                  looked up on PATH unless it holds a '/', run directly
//                  (never through a shell) with the address as its only
//                  argument: the real opener.
// Refused links write a log line and return false, as does a recorder that
// cannot write its file.
bool openLink(const std::string& url, const std::string& opener);

// The prefix of a recorder opener.
inline constexpr const char* kLinkRecorderPrefix = "record:";

// Whether this process may hand a link to the real opener. Off until the
// game's own program turns it on for a player (a run marked as a test does
// not); test programs, tools and benchmarks never do. A link that reaches
// the real opener while it is off is a recorder forgotten: one line on
// stderr names the link, and the process aborts, so that the run that forgot
// fails instead of starting a browser.
void allowRealLinkOpener(bool allowed);
bool realLinkOpenerAllowed();

// Tests: receives the resolved address instead of any opener; its result is
// openLink's result. Pass nullptr to use the opener again.
void setLinkOpenerForTests(std::function<bool(const std::string&)> opener);

}  // namespace eng
