#pragma once
// Command-line options of the program.
//
// parseOptions() is a pure function of the argument list and of the extra
// options it is given. The front end's own options are built in; game
// modules add theirs with registerOption() (before runApp parses), e.g.
//
//   app::registerOption({"--seats", true, "N", "players at the table (2-4)",
//       [](const std::string& v, app::AppOptions&) -> std::string {
//           return v == "2" || v == "3" || v == "4" ? "" : "--seats takes 2, 3 or 4";
//       }});
//
// Every extra option that was given also lands in AppOptions::extra (its
// value, or "" for a flag), so a module may simply read it after parsing.
// This header needs no SDL and no render library: the registry is inline, so
// code in any layer may include it.
#include <unistd.h>

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    std::optional<double> seconds;  // run time, then quit
    std::optional<long> frames;     // frame count, then quit
    std::string screenshot;         // PNG of the last frame ("" = none)
    std::optional<uint64_t> seed;
    std::string dataDir;         // "" = default data folder
    std::string scene = "MainMenu";  // start scene
    std::any sceneArgument;          // handed to the start scene's builder (--seats, --stake)
    std::string inputScript;         // file of timed input steps ("" = none)
    double speed = 1;                // windowed: game seconds per real second
    bool help = false;
    bool version = false;  // --version: print it and exit
    std::map<std::string, std::string> extra;  // registered options that were given
};

struct OptionError {
    std::string message;  // one line, names the offending option
};

struct ExtraOption {
    std::string name;  // "--seats"
    bool takesValue = false;
    std::string valueName;  // shown in the usage text ("N")
    std::string help;       // one line
    // Checks (and may apply) the value; returns an error message, or "" when
    // the value is fine. May be empty: every value is then accepted.
    std::function<std::string(const std::string& value, AppOptions& opts)> handler;
};

std::variant<AppOptions, OptionError> parseOptions(const std::vector<std::string>& args,
                                                   const std::vector<ExtraOption>& extras = {});

// A paragraph of the usage text after the options (the settings list theirs).
struct UsageSection {
    std::string name;  // a second registration under the same name replaces the first
    std::string text;  // whole lines, each ending in a newline
};

// The usage text printed by --help.
std::string usage(const std::vector<ExtraOption>& extras = {}, const std::vector<UsageSection>& sections = {});

// Why a file the program is asked to write at the end of a run (a picture, a
// dump) could not be written there: its folder is missing or not writable, or
// the name is taken by something other than a writable regular file (a
// folder, a device, a fifo, a link). "" when it can
// be written. Looks only: nothing is created.
inline std::string outputFileProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path);
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    // The name itself, not what a link there points to: the file is written
    // beside it and renamed over it.
    const auto status = fs::symlink_status(file, ec);
    if (fs::exists(status) || fs::is_symlink(status)) {
        if (!fs::is_regular_file(status)) return path + " is not a file";
        if (::access(file.c_str(), W_OK) != 0) return path + " cannot be written";
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "the folder " + folder.string() + " cannot be written";
    }
    return {};
}

// Options added by game modules; runApp passes these to parseOptions().
inline std::vector<ExtraOption>& registeredOptions() {
    static std::vector<ExtraOption> list;
    return list;
}
// Adds an option; a second registration under the same name replaces the first.
inline void registerOption(ExtraOption opt) {
    auto& list = registeredOptions();
    for (auto& o : list)
        if (o.name == opt.name) {
            o = std::move(opt);
            return;
        }
    list.push_back(std::move(opt));
}

// Paragraphs added by game modules; runApp passes these to usage().
inline std::vector<UsageSection>& registeredUsageSections() {
    static std::vector<UsageSection> list;
    return list;
}
inline void registerUsageSection(UsageSection section) {
    auto& list = registeredUsageSections();
    for (auto& s : list)
        if (s.name == section.name) {
            s = std::move(section);
            return;
        }
    list.push_back(std::move(section));
}

}  // namespace app
