#pragma once
// Told when the saved state on disk has changed (a commit of the preference
// store, a file of the data folder written). On the desktop the disk holds
// it already and this does nothing (SavedState.cpp); the browser keeps the
// data folder in memory and copies it into the page's persistent storage
// (SavedStateWeb.cpp), once for a burst of changes.
namespace eng {

void savedStateChanged();

}  // namespace eng
