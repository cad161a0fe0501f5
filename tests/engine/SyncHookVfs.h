#pragma once
// The process's default SQLite VFS for a test: every file call goes to the
// real VFS, but each disk sync goes to the hook first. A hook that answers
// SQLITE_OK lets the sync through; any other code fails it (an I/O error),
// and a hook may also count syncs or end the process at one.
#include <sqlite3.h>

namespace testvfs {

struct SyncHookVfs {
    using Hook = int (*)();
    static inline Hook hook = nullptr;

    // Becomes the default VFS under name (until uninstall).
    static void install(const char* name, Hook h) {
        hook = h;
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.zName = name;
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        vfs.xOpen = xOpen;
        vfs.pAppData = nullptr;
        sqlite3_vfs_register(&vfs, 1);
    }
    static void uninstall() {
        sqlite3_vfs_unregister(&vfs);
        if (real) sqlite3_vfs_register(real, 1);
        hook = nullptr;
    }

private:
    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};

    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // the real VFS's file, just after this struct
    };
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int xSync(sqlite3_file* f, int flags) {
        if (hook)
            if (const int rc = hook(); rc != SQLITE_OK) return rc;
        return inner(f)->pMethods->xSync(inner(f), flags);
    }
    static int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        File* w = reinterpret_cast<File*>(f);
        w->real = reinterpret_cast<sqlite3_file*>(w + 1);
        w->base.pMethods = nullptr;
        int rc = real->xOpen(real, name, w->real, flags, outFlags);
        if (rc != SQLITE_OK || !w->real->pMethods) return rc;
        if (!methods.xClose) {
            // The real methods, each forwarded to the real file; only xSync differs.
            const sqlite3_io_methods* m = w->real->pMethods;
            methods.iVersion = m->iVersion;
#define FORWARD(name)                                                 \
    if (m->name)                                                      \
        methods.name = [](sqlite3_file* file, auto... args) {         \
            return inner(file)->pMethods->name(inner(file), args...); \
        }
            methods.xClose = [](sqlite3_file* file) { return inner(file)->pMethods->xClose(inner(file)); };
            FORWARD(xRead);
            FORWARD(xWrite);
            FORWARD(xTruncate);
            methods.xSync = xSync;
            FORWARD(xFileSize);
            FORWARD(xLock);
            FORWARD(xUnlock);
            FORWARD(xCheckReservedLock);
            FORWARD(xFileControl);
            methods.xSectorSize = [](sqlite3_file* file) { return inner(file)->pMethods->xSectorSize(inner(file)); };
            methods.xDeviceCharacteristics = [](sqlite3_file* file) {
                return inner(file)->pMethods->xDeviceCharacteristics(inner(file));
            };
            FORWARD(xShmMap);
            FORWARD(xShmLock);
            methods.xShmBarrier = [](sqlite3_file* file) { inner(file)->pMethods->xShmBarrier(inner(file)); };
            FORWARD(xShmUnmap);
            FORWARD(xFetch);
            FORWARD(xUnfetch);
#undef FORWARD
        }
        w->base.pMethods = &methods;
        return rc;
    }
};

}  // namespace testvfs
