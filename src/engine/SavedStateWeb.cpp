// The data folder is an IndexedDB-backed file system (the page mounts and
// loads it before the program starts; see web/pre.js). Each change starts a
// copy of it into IndexedDB at once; changes made while a copy runs are
// taken by one more copy after it. The page copies again when it is hidden
// or closed.
#include <emscripten.h>

#include "engine/SavedState.h"

namespace eng {
namespace {

EM_JS(void, rummy_persist_saved_state, (), {
    if (Module.rummyPersist) Module.rummyPersist();
});

}  // namespace

void savedStateChanged() { rummy_persist_saved_state(); }

}  // namespace eng
