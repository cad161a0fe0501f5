/*
 * Reads and writes the window's size, place and state as a small JSON object. Loading demands a
 * usable width and height but forgives the rest, while saving writes the same members back and
 * reports failure by its return value and a warning.
 */
#include "render/WindowSettings.h"

#include <algorithm>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Paths.h"

namespace render {

namespace {

constexpr std::size_t kMaxFileBytes = 4096;  // a few numbers: anything larger is not ours
constexpr long long kMostCoordinate = 1'000'000;  // beyond any desktop: not a window's

// A whole number within the bounds a window coordinate can take.
std::optional<int> intMember(const eng::Json& o, const char* name) {
    const auto it = o.find(name);
    // A number with a fraction, such as 800.0, is refused here, just like a missing member.
    if (it == o.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<long long>();
    if (v < -kMostCoordinate || v > kMostCoordinate) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

std::filesystem::path WindowSettings::defaultFile() { return eng::Paths::configDir() / "window.json"; }

// On failure the reason goes to why, which may be null, and no partly filled settings are
// returned.
std::optional<WindowSettings> WindowSettings::load(const std::filesystem::path& file, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<WindowSettings> {
        if (why) *why = reason;
        return std::nullopt;
    };
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as absent.
    if (!std::filesystem::exists(file, ec)) return fail("there is no " + file.string());
    std::string failure;
    const auto text = eng::readWholeFile(file, &failure, kMaxFileBytes);
    if (!text) return fail(failure);
    const auto json = eng::parseJsonObject(*text, file.string(), {kMaxFileBytes, 2});
    if (!json) return fail(file.string() + " is not a JSON object");
    WindowSettings s;
    const auto w = intMember(*json, "width"), h = intMember(*json, "height");
    if (!w || !h) return fail(file.string() + " has no whole width and height");
    // Sizes out of range are pulled to the nearest limit instead of rejecting the file.
    s.width = std::clamp(*w, kMinWidth, kMaxSide);
    s.height = std::clamp(*h, kMinHeight, kMaxSide);
    s.x = intMember(*json, "x");
    s.y = intMember(*json, "y");
    // A position needs both coordinates, so a lone x or y is dropped; save likewise writes them
    // only as a pair.
    if (!s.x || !s.y) s.x = s.y = std::nullopt;
    // A missing flag or one of another type reads as false.
    auto flag = [&](const char* name) {
        const auto it = json->find(name);
        return it != json->end() && it->is_boolean() && it->get<bool>();
    };
    s.maximized = flag("maximized");
    s.fullscreen = flag("fullscreen");
    return s;
}

bool WindowSettings::save(const std::filesystem::path& file) const {
    eng::Json o = eng::Json::object();
    if (x && y) {
        o["x"] = *x;
        o["y"] = *y;
    }
    o["width"] = width;
    o["height"] = height;
    o["maximized"] = maximized;
    o["fullscreen"] = fullscreen;
    std::string failure;
    if (eng::writeFileAtomically(file, eng::toJsonText(o) + "\n", &failure)) return true;
    eng::Log::warning("The window's size and place could not be saved: " + failure);
    return false;
}

}  // namespace render
