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

// Opens url with the desktop's opener (xdg-open, run directly, never through
// a shell). Refused links write a log line and return false.
bool openLink(const std::string& url);

// The program that opens links ("xdg-open" unless set), looked up on PATH
// unless it holds a '/'. It gets the address as its only argument.
void setLinkOpenerProgram(std::string program);

// Tests: receives the resolved address instead of launching anything; its
// result is openLink's result. Pass nullptr to launch for real again.
void setLinkOpenerForTests(std::function<bool(const std::string&)> opener);

}  // namespace eng
