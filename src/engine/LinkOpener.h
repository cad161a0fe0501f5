#pragma once
// The real link opener under openLink (Links.h), which has already resolved
// and checked the address and the run's permission. The desktop's starts the
// opener program (LinkOpener.cpp); the browser's opens the address in a new
// tab of the page (LinkOpenerWeb.cpp) and has no program to run.
#include <string>

namespace eng {

// Opens address with program; false, with a log line, when it cannot.
bool openWithProgram(const std::string& address, const std::string& program);

}  // namespace eng
