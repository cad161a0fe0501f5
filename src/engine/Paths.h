#pragma once
// The app's folders: the private data folder (the preference store and the
// small saved files), and the desktop's separate folders for its settings,
// its log and its cache; and the data an installation brings along.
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

    // The desktop's other folders, each created like the data folder:
    //   configDir()  $XDG_CONFIG_HOME/rummy, else $HOME/.config/rummy (the window's settings)
    //   stateDir()   $XDG_STATE_HOME/rummy, else $HOME/.local/state/rummy (the log)
    //   cacheDir()   $XDG_CACHE_HOME/rummy, else $HOME/.cache/rummy (downloaded icons)
    // A relative XDG value is ignored, as for the data folder. With a folder
    // set by setDataDir(), all three are that folder: everything of a run
    // then stays in the one place.
    static std::filesystem::path configDir();
    static std::filesystem::path stateDir();
    static std::filesystem::path cacheDir();

    // The read-only data of the installation the running program belongs to:
    // <prefix>/share/rummy beside its <prefix>/bin, when that folder exists;
    // empty otherwise (a program run from its build folder).
    static std::filesystem::path installedDataDir();
};

}  // namespace eng
