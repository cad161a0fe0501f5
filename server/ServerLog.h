#pragma once
// The server's log: one line per event on stderr, each with a UTC time stamp,
// written whole even when several request threads log at once. Tests may
// install a sink that receives every line as well.
#include <functional>
#include <string>
#include <string_view>

namespace rserver {

void logLine(std::string_view line);
// A routine line (a request served, a record added): written unless the
// details are switched off (rummy-server --quiet). Refusals and failures
// always go through logLine.
void logDetail(std::string_view line);
void setLogDetails(bool on);
bool logDetails();

// Receives every line (without the time stamp) while set; pass nullptr to stop.
void setLogSink(std::function<void(const std::string&)> sink);
// Keeps stderr quiet (tests); the sink still gets every line.
void setLogQuiet(bool quiet);

// Text from a request made safe for one log line: control characters shown
// as '?', at most maxBytes bytes.
std::string printable(std::string_view text, size_t maxBytes = 120);

}  // namespace rserver
