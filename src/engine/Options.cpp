/*
 * Turns the argument list into an AppOptions or one error message, and builds the help text from
 * the same table. parseOptions goes left to right, splits each argument into name and value, looks
 * the name up among the built-ins and then the extras, and checks that a value is present exactly
 * when the option takes one. Built-in values then go through applyBuiltin, extra ones through
 * their handler. These helpers report a problem as a non-empty string, and the first problem ends
 * the parse, so half-filled options are never returned beside an error.
 */
#include "engine/Options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace app {

namespace {

struct Builtin {
    const char* name;
    bool takesValue;
    const char* valueName;
    const char* help;
};

// Both the lookup in parseOptions and the text of usage read this table, and its order is the
// order the user sees. A new row also needs a branch in applyBuiltin, which otherwise reports
// success and drops the value.
constexpr Builtin kBuiltins[] = {
    {"--headless", false, "", "run without a window or sound, with a fixed time step, as fast as possible"},
    {"--seconds", true, "S", "run for S seconds, then quit"},
    {"--frames", true, "N", "run N frames, then quit"},
    {"--screenshot", true, "FILE", "save the last frame as a PNG picture (works without a display)"},
    {"--seed", true, "N", "seed the random generator with N"},
    {"--data-dir", true, "DIR", "keep saved state in DIR instead of the default data folder"},
    {"--scene", true, "NAME", "start in the scene NAME"},
    {"--input-script", true, "FILE", "replay the timed clicks, drags, keys and shots of FILE (see the README)"},
    {"--speed", true, "X", "in the window, run the game X times as fast as real time (1 to 8; for tests)"},
    {"--help", false, "", "show this text and exit"},
    {"--version", false, "", "show the version and exit"},
};

// A number written as decimal digits with an optional fraction ("2", "0.5"):
// no sign, exponent, spaces or other stray characters.
bool parseDouble(const std::string& s, double& out) {
    // Without a dot, find gives npos and substr(0, npos) is the whole string, so only that part is
    // checked. "0.5" passes, while ".5" and "2." fail on an empty part.
    const size_t dot = s.find('.');
    auto digits = [](const std::string& part) {
        return !part.empty() && part.size() <= 15 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(s.substr(0, dot)) || (dot != std::string::npos && !digits(s.substr(dot + 1)))) return false;
    out = std::strtod(s.c_str(), nullptr);
    return std::isfinite(out);
}

// Why dir cannot be the data folder: "" for a folder or a name not taken yet.
std::string dataDirProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::status(dir, ec);
    if (!fs::exists(status)) return {};
    if (fs::is_directory(status)) return {};
    return fs::is_regular_file(status) ? dir + " is a file, not a folder" : dir + " is not a folder";
}

bool parseUnsigned(const std::string& s, uint64_t& out) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits; leading zeros count towards
    // this length too.
    if (s.empty() || s.size() > 20) return false;
    // strtoull itself would skip leading spaces and accept a sign, turning "-1" into a huge
    // number, so only digits may reach it.
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // strtoull sets errno on overflow but does not clear it on success. 99999999999999999999 has
    // 20 digits, passes the length test and is caught by this.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    out = static_cast<uint64_t>(v);
    return true;
}

// Applies one built-in option; returns an error message or "".
std::string applyBuiltin(const std::string& name, const std::string& v, AppOptions& o) {
    if (name == "--headless") {
        o.headless = true;
    } else if (name == "--help") {
        o.help = true;
    } else if (name == "--version") {
        o.version = true;
    } else if (name == "--seconds") {
        double d = 0;
        // A single dash does not keep parseOptions from taking the next argument as a value, so
        // "--seconds -5" arrives here and gets its own message, while "-x" falls through to the
        // general one.
        if (v.size() > 1 && v[0] == '-' && parseDouble(v.substr(1), d))
            return "--seconds cannot be negative (" + v + ")";
        if (!parseDouble(v, d)) return "--seconds needs a number of seconds, not '" + v + "'";
        o.seconds = d;
    } else if (name == "--frames") {
        uint64_t n = 0;
        // The limit keeps the count within a long even where that type has 32 bits.
        if (!parseUnsigned(v, n) || n > 1'000'000'000ull)
            return "--frames needs a whole number of frames (0 or more), not '" + v + "'";
        o.frames = static_cast<long>(n);
    } else if (name == "--seed") {
        uint64_t n = 0;
        if (!parseUnsigned(v, n)) return "--seed needs a whole number (0 or more), not '" + v + "'";
        o.seed = n;
    } else if (name == "--screenshot") {
        if (std::string why = outputFileProblem(v); !why.empty()) return "--screenshot " + v + ": " + why;
        o.screenshot = v;
    } else if (name == "--data-dir") {
        if (std::string why = dataDirProblem(v); !why.empty()) return "--data-dir " + v + ": " + why;
        o.dataDir = v;
    } else if (name == "--scene") {
        o.scene = v;
    } else if (name == "--input-script") {
        o.inputScript = v;
    } else if (name == "--speed") {
        double d = 0;
        if (!parseDouble(v, d) || d < 1 || d > 8) return "--speed needs a number from 1 to 8, not '" + v + "'";
        o.speed = d;
    }
    return {};
}

}  // namespace

std::variant<AppOptions, OptionError> parseOptions(const std::vector<std::string>& args,
                                                   const std::vector<ExtraOption>& extras) {
    AppOptions opts;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0 || arg.size() == 2)
            return OptionError{"unexpected argument '" + arg + "' (options start with --; see --help)"};

        // --name=value or --name value
        std::string name = arg, value;
        bool inlineValue = false;
        // Only the first = splits, so "--scene=a=b" gives the value "a=b".
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }

        const Builtin* builtin = nullptr;
        for (const auto& b : kBuiltins)
            if (name == b.name) builtin = &b;
        const ExtraOption* extra = nullptr;
        if (!builtin)
            for (const auto& e : extras)
                if (name == e.name) extra = &e;
        if (!builtin && !extra) return OptionError{"unknown option '" + name + "' (see --help)"};

        bool takesValue = builtin ? builtin->takesValue : extra->takesValue;
        if (takesValue) {
            if (!inlineValue) {
                // "--seed --headless" is reported as a missing value instead of swallowing the
                // next option. A value that does start with two dashes can be given inline, as in
                // "--scene=--x".
                if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                    return OptionError{name + " needs a value"};
                value = args[++i];
            }
            // Catches "--seed=" as well as an empty separate argument.
            if (value.empty()) return OptionError{name + " needs a value"};
        } else if (inlineValue) {
            return OptionError{name + " takes no value"};
        }

        if (builtin) {
            if (std::string err = applyBuiltin(name, value, opts); !err.empty()) return OptionError{err};
            // "--help --bogus" therefore succeeds, while "--bogus --help" fails on the unknown
            // name first.
            if (opts.help || opts.version) return opts;  // the rest is not looked at
        } else {
            if (extra->handler)
                if (std::string err = extra->handler(value, opts); !err.empty()) return OptionError{err};
            // Reached only once a handler, if there is one, has accepted the value. For a repeated
            // option the handler runs each time and the last value stays.
            opts.extra[name] = value;
        }
    }
    return opts;
}

std::string usage(const std::vector<ExtraOption>& extras, const std::vector<UsageSection>& sections) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& b : kBuiltins)
        rows.emplace_back(std::string(b.name) + (b.takesValue ? std::string(" ") + b.valueName : ""), b.help);
    for (const auto& e : extras)
        rows.emplace_back(
            e.name + (e.takesValue ? " " + (e.valueName.empty() ? std::string("VALUE") : e.valueName) : ""), e.help);
    size_t column = 0;
    for (const auto& r : rows) column = std::max(column, r.first.size());
    // One very long option must not push all help texts to the right. With column at 26, a
    // 10-character entry gets 16 spaces of padding and a 30-character one a line of its own; the
    // help starts at offset 30 in both cases.
    column = std::min<size_t>(column, 26);
    std::ostringstream out;
    out << "Usage: rummy [options]\n\nOptions:\n";
    for (const auto& [left, help] : rows) {
        out << "  " << left;
        if (left.size() <= column)
            out << std::string(column - left.size(), ' ');
        else
            out << "\n  " << std::string(column, ' ');
        out << "  " << help << "\n";
    }
    for (const auto& s : sections) out << "\n" << s.text;
    out << "\nUnknown or malformed options end the program with exit status 2.\n";
    return out.str();
}

}  // namespace app
