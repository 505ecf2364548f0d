#pragma once
// Wraps SQLite's file layer so tests can make files read-only or writes fail on demand. File modes
// do not bind root, and CI runs as root: this reaches the same code paths whoever runs the tests.
// While it lives it is the default file layer of the process.
#include <sqlite3.h>

#include <cstring>

namespace fl::test {

class FaultyVfs {
public:
    FaultyVfs() {
        s_Real = sqlite3_vfs_find(nullptr);
        s_Vfs = *s_Real;
        s_Vfs.zName = "faulty";
        s_Vfs.szOsFile = static_cast<int>(sizeof(File)) + s_Real->szOsFile;
        s_Vfs.xOpen = &Open;
        sqlite3_vfs_register(&s_Vfs, 1);
    }
    ~FaultyVfs() {
        sqlite3_vfs_register(s_Real, 1);
        sqlite3_vfs_unregister(&s_Vfs);
        s_ReadOnly = false;
        s_FailWrites = false;
    }
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // Main database files opened from now on are opened read-only, as SQLite does itself when the
    // file's mode forbids writing.
    static void SetReadOnly(bool on) { s_ReadOnly = on; }
    // Every write to any file fails with a disk I/O error.
    static void SetFailWrites(bool on) { s_FailWrites = on; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // the real layer's file, stored right behind this struct
    };

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        if (s_ReadOnly && (flags & SQLITE_OPEN_MAIN_DB))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        int code = s_Real->xOpen(s_Real, name, f->real, flags, outFlags);
        if (!f->real->pMethods) {
            f->base.pMethods = nullptr;
            return code;
        }
        s_Methods = *f->real->pMethods;
        s_Methods.xClose = &Close;
        s_Methods.xRead = [](sqlite3_file* x, void* p, int n, sqlite3_int64 o) {
            return Real(x)->pMethods->xRead(Real(x), p, n, o);
        };
        s_Methods.xWrite = [](sqlite3_file* x, const void* p, int n, sqlite3_int64 o) {
            if (s_FailWrites) return SQLITE_IOERR_WRITE;
            return Real(x)->pMethods->xWrite(Real(x), p, n, o);
        };
        s_Methods.xTruncate = [](sqlite3_file* x, sqlite3_int64 n) { return Real(x)->pMethods->xTruncate(Real(x), n); };
        s_Methods.xSync = [](sqlite3_file* x, int fl) { return Real(x)->pMethods->xSync(Real(x), fl); };
        s_Methods.xFileSize = [](sqlite3_file* x, sqlite3_int64* n) { return Real(x)->pMethods->xFileSize(Real(x), n); };
        s_Methods.xLock = [](sqlite3_file* x, int l) { return Real(x)->pMethods->xLock(Real(x), l); };
        s_Methods.xUnlock = [](sqlite3_file* x, int l) { return Real(x)->pMethods->xUnlock(Real(x), l); };
        s_Methods.xCheckReservedLock = [](sqlite3_file* x, int* r) {
            return Real(x)->pMethods->xCheckReservedLock(Real(x), r);
        };
        s_Methods.xFileControl = [](sqlite3_file* x, int op, void* a) {
            return Real(x)->pMethods->xFileControl(Real(x), op, a);
        };
        s_Methods.xSectorSize = [](sqlite3_file* x) { return Real(x)->pMethods->xSectorSize(Real(x)); };
        s_Methods.xDeviceCharacteristics = [](sqlite3_file* x) {
            return Real(x)->pMethods->xDeviceCharacteristics(Real(x));
        };
        s_Methods.xShmMap = [](sqlite3_file* x, int r, int sz, int e, void volatile** p) {
            return Real(x)->pMethods->xShmMap(Real(x), r, sz, e, p);
        };
        s_Methods.xShmLock = [](sqlite3_file* x, int o, int n, int fl) {
            return Real(x)->pMethods->xShmLock(Real(x), o, n, fl);
        };
        s_Methods.xShmBarrier = [](sqlite3_file* x) { Real(x)->pMethods->xShmBarrier(Real(x)); };
        s_Methods.xShmUnmap = [](sqlite3_file* x, int d) { return Real(x)->pMethods->xShmUnmap(Real(x), d); };
        // Memory-mapped reads would bypass xRead; there is nothing to gain from them here.
        s_Methods.iVersion = 2;
        s_Methods.xFetch = nullptr;
        s_Methods.xUnfetch = nullptr;
        f->base.pMethods = &s_Methods;
        return code;
    }

    static int Close(sqlite3_file* x) {
        int code = Real(x)->pMethods->xClose(Real(x));
        x->pMethods = nullptr;
        return code;
    }

    static inline sqlite3_vfs* s_Real = nullptr;
    static inline sqlite3_vfs s_Vfs{};
    static inline sqlite3_io_methods s_Methods{};
    static inline bool s_ReadOnly = false;
    static inline bool s_FailWrites = false;
};

}  // namespace fl::test
