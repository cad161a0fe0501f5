#pragma once
// A strip across the top of the screen, above every scene, while the saved
// game's last commit failed (eng::Prefs::saveFailing: an I/O error, a full
// disk, a file made read-only): the player's progress is not being kept. It
// goes away with the next commit that succeeds. The text goes through
// translate() (key "save_failed_notice"), so it shows in the player's
// language.
namespace eng {
class GameObject;
}

namespace platform {

// Starts watching (once a run; again after resetForTests is harmless).
void watchSaveFailures();
// The strip, while it shows; null otherwise.
eng::GameObject* saveFailureStrip();

}  // namespace platform
