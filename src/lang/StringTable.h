#pragma once
// The game's string table: every text the interface shows, by key, in each
// installed language. The texts live in the gettext catalogs (po/<code>.po,
// compiled to <code>.mo and read through Languages); the table has one row
// per message of the English catalog, in key order, and takes each other
// language's translation of it (the English text where a catalog leaves a
// message untranslated). Keys are unique: a catalog holds each id once.
//
// Besides the short keys, the toasts, the reminders and the share text are
// keyed by the English sentence exactly as the code writes it (and as the
// log keeps it); the rules pages are "howto_<n>_title" and "howto_<n>_body".
#include <vector>

#include "lang/LocalizationData.h"

// Built on first use from the installed catalogs; rebuilt after
// reloadStringTable() (a test that installs other catalogs).
const std::vector<LocalizationData>& stringTable();
void reloadStringTable();
