// The browser's lock on the saved state: file locks mean nothing there (the
// tabs of one origin share the storage, each with its own memory). A tab
// holding the state writes its mark (its own id and the time) into the
// origin's localStorage each second and takes it away when the page goes;
// another tab that finds a fresh mark of someone else is refused, as a
// second desktop copy is. A tab that died leaves a mark that goes stale in a
// few seconds.
#include <emscripten.h>

#include "engine/DataLock.h"

namespace eng {
namespace {

// 1: taken; 0: another tab's mark is fresh; -1: no storage to lock in.
EM_JS(int, rummy_take_tab_lock, (const char* key_c), {
    const key = UTF8ToString(key_c);
    let store;
    try {
        store = window.localStorage;
        store.getItem(key);
    } catch (e) {
        return -1;
    }
    const kStaleMs = 4000;
    const mine = Module.rummyTabId || (Module.rummyTabId = Math.random().toString(36).slice(2) + Date.now());
    try {
        const mark = JSON.parse(store.getItem(key) || "null");
        if (mark && mark.id !== mine && Date.now() - mark.at < kStaleMs) return 0;
    } catch (e) {
        // A mark that does not parse is nobody's.
    }
    const write = () => {
        try {
            store.setItem(key, JSON.stringify({id: mine, at: Date.now()}));
        } catch (e) {
        }
    };
    write();
    Module.rummyTabLock = {key: key, timer: setInterval(write, 1000)};
    const drop = () => {
        const lock = Module.rummyTabLock;
        if (!lock) return;
        clearInterval(lock.timer);
        try {
            const mark = JSON.parse(store.getItem(lock.key) || "null");
            if (mark && mark.id === mine) store.removeItem(lock.key);
        } catch (e) {
        }
        Module.rummyTabLock = null;
    };
    Module.rummyDropTabLock = drop;
    window.addEventListener("pagehide", drop);
    return 1;
});

EM_JS(void, rummy_drop_tab_lock, (), {
    if (Module.rummyDropTabLock) Module.rummyDropTabLock();
});

}  // namespace

DataDirLock::~DataDirLock() { release(); }

void DataDirLock::release() {
    if (fd_ >= 0) rummy_drop_tab_lock();
    fd_ = -1;
}

DataDirLock::Result DataDirLock::acquire(const std::filesystem::path& dir) {
    release();
    const std::string key = "rummy.lock:" + dir.string();
    switch (rummy_take_tab_lock(key.c_str())) {
        case 1:
            fd_ = 0;
            return Result::Locked;
        case 0:
            return Result::HeldElsewhere;
        default:
            return Result::Unavailable;
    }
}

}  // namespace eng
