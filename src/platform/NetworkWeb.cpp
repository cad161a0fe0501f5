// In the browser the page's own word on the network: navigator.onLine (false
// when the machine has no network at all). As on the desktop it says
// nothing about the internet; the game's connectivity probe does that.
#include <emscripten.h>

#include "platform/Network.h"

namespace platform {
namespace {

EM_JS(int, rummy_navigator_online, (), {
    return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0;
});

}  // namespace

bool networkReachable() { return rummy_navigator_online() != 0; }

}  // namespace platform
