/*
 * Builds the table on the first stringTable call and keeps it until reloadStringTable drops it,
 * which leaves references returned earlier dangling.
 */
#include "lang/StringTable.h"

#include <memory>

#include "lang/Languages.h"

namespace {
std::unique_ptr<std::vector<LocalizationData>> g_table;
}

const std::vector<LocalizationData>& stringTable() {
    if (!g_table) {
        g_table = std::make_unique<std::vector<LocalizationData>>();
        // Without English the table is built empty and stays so until the next reload.
        if (const Language* en = Languages::english())
            for (const std::string& id : en->catalog.ids()) {
                LocalizationData row{id, {}};
                for (const Language& l : Languages::all())
                    if (const std::string* t = Languages::text(l.name, id)) row.Values[l.name] = *t;
                g_table->push_back(std::move(row));
            }
    }
    return *g_table;
}

void reloadStringTable() { g_table.reset(); }
