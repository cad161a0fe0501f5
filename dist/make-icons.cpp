// Draws the game's desktop icons with its own art, one PNG per size in the
// icon theme's layout:
//   rummy-make-icons OUT_DIR NAME   ->  OUT_DIR/<S>x<S>/apps/NAME.png
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "art/AppIcon.h"
#include "engine/ImageCodec.h"
#include "engine/Version.h"

int main(int argc, char** argv) {
    // Asked before the argument count is checked, since a call that only wants the version would
    // fail that check.
    if (eng::printVersionIfAsked(argc, argv, "rummy-make-icons")) return 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: rummy-make-icons OUT_DIR NAME\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string name = argv[2];
    // Size 48 gives OUT_DIR/48x48/apps/NAME.png. The first size that fails ends the run with
    // status 1, and the icons already written stay; status 2 is kept for a wrong call.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string box = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = out / box / "apps";
        std::error_code ec;
        // A folder that exists already is no error here, so the tool can run again over its own
        // output.
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "rummy-make-icons: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
            return 1;
        }
        if (!eng::savePng(art::appIcon(size), dir / (name + ".png"))) {
            std::fprintf(stderr, "rummy-make-icons: cannot write the %s icon into %s\n", box.c_str(), dir.c_str());
            return 1;
        }
    }
    return 0;
}
