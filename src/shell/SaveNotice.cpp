/*
 * Shows a panel at start when a language is saved and a not-saving notice is due.
 */
#include "shell/SaveNotice.h"

#include "core/UserPrefs.h"
#include "engine/PrefStore.h"

void SaveNotice::start() {
    if (UserPrefs::Language().empty()) return;
    // Asked after the language test, so a start without a language does not take the notice.
    if (!eng::Prefs::takeNotSavingNotice()) return;
    if (eng::GameObject* p = panel.get()) p->setActive(true);
}
