#pragma once
// The app's private data folder: where the preference store and the small
// saved files live.
#include <filesystem>

namespace eng {

class Paths {
public:
    // $XDG_DATA_HOME/rummy (when XDG_DATA_HOME is set to an absolute path),
    // else $HOME/.local/share/rummy. A folder set with setDataDir() wins over
    // both. The folder is created (mode 0700) when it does not exist yet; a
    // failure to create it is logged and the path is returned anyway, so that
    // the callers' own file operations report the problem.
    static std::filesystem::path dataDir();

    // Overrides the data folder (the program's --data-dir). An empty path
    // goes back to the default location. Call it before anything opens a file
    // in the data folder: files already open (e.g. the preference store) stay
    // where they are until they are reopened.
    static void setDataDir(std::filesystem::path dir);
};

}  // namespace eng
