#include "platform/Settings.h"
#include "render/App.h"

int main(int argc, char** argv) {
    // The game for a player (unless RUMMY_UNDER_TEST marks a test run): the
    // one program that may open real links and probe the internet.
    platform::startPlayerRun();
    return app::runApp(argc, argv);
}
