// In the browser a link opens in a new tab of the player's browser; there is
// no opener program (its name is ignored).
#include <emscripten.h>

#include "engine/Http.h"
#include "engine/LinkOpener.h"
#include "engine/Log.h"

namespace eng {
namespace {

// 1 when the browser opened a tab (a pop-up blocker may refuse).
EM_JS(int, rummy_open_tab, (const char* url_c), {
    try {
        const tab = window.open(UTF8ToString(url_c), "_blank", "noopener,noreferrer");
        // With noopener the browser hands back null even when it opened one.
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

bool openWithProgram(const std::string& address, const std::string&) {
    if (rummy_open_tab(address.c_str()) != 0) return true;
    Log::warning("Could not open link " + urlForLog(address) + " in a new tab");
    return false;
}

}  // namespace eng
