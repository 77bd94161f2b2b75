// A disk that fills up or turns read-only on request, simulated underneath
// SQLite: a VFS over the system's own that fails writes the way a full or
// read-only file system makes the system's VFS fail them (the same result
// codes, and the same errno behind them). The failure table uses it where the
// machine does not let a test mount a small file system of its own.
#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <utility>

namespace testing_support {

class SimulatedDisk {
public:
    /// Makes the simulated VFS SQLite's default; Uninstall gives the system's back.
    static void Install() {
        sqlite3_vfs* system = sqlite3_vfs_find("unix");
        Base() = system;
        static sqlite3_vfs vfs;
        vfs = *system;
        vfs.zName = "simulated-disk";
        vfs.szOsFile = static_cast<int>(sizeof(File)) + system->szOsFile;
        vfs.pNext = nullptr;
        vfs.xOpen = Open;
        vfs.xGetLastError = LastError;
        sqlite3_vfs_register(&vfs, 1);
    }
    static void Uninstall() {
        full = false;
        readOnly = false;
        if (sqlite3_vfs* simulated = sqlite3_vfs_find("simulated-disk")) sqlite3_vfs_unregister(simulated);
        sqlite3_vfs_register(sqlite3_vfs_find("unix"), 1);
    }

    /// No space left: writes fail with SQLITE_FULL, growing the -shm with SQLITE_IOERR_SHMSIZE (ENOSPC).
    static inline bool full = false;
    /// A read-only mount: files open read-only, new files cannot be made (EROFS).
    static inline bool readOnly = false;

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_vfs*& Base() {
        static sqlite3_vfs* base = nullptr;
        return base;
    }
    static int& Errno() {
        static int error = 0;
        return error;
    }
    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
    static int Fail(int code, int error) {
        Errno() = error;
        return code;
    }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* wrapper = reinterpret_cast<File*>(file);
        wrapper->base.pMethods = nullptr;
        wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
        if (readOnly && (flags & SQLITE_OPEN_READWRITE) != 0) {
            int exists = 0;
            if (name != nullptr) Base()->xAccess(Base(), name, SQLITE_ACCESS_EXISTS, &exists);
            if (!exists) return Fail(SQLITE_CANTOPEN, EROFS);
            // What the system's VFS does when O_RDWR is refused: the file opens read-only.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int result = Base()->xOpen(Base(), name, wrapper->real, flags, outFlags);
        if (result != SQLITE_OK) return result;
        wrapper->base.pMethods = Methods();
        return SQLITE_OK;
    }

    static int LastError(sqlite3_vfs*, int size, char* text) {
        if (Errno() != 0) return std::exchange(Errno(), 0);
        return Base()->xGetLastError(Base(), size, text);
    }

    // Every call goes to the file's own methods (the system's VFS has several kinds), so one table serves all.
    static const sqlite3_io_methods* Methods() {
        static sqlite3_io_methods methods;
        if (methods.iVersion == 0) {
            methods.iVersion = 3;
            methods.xClose = [](sqlite3_file* file) {
                const int result = Real(file)->pMethods->xClose(Real(file));
                file->pMethods = nullptr;
                return result;
            };
            methods.xRead = [](sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
                return Real(file)->pMethods->xRead(Real(file), data, amount, offset);
            };
            methods.xWrite = [](sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
                if (full) return Fail(SQLITE_FULL, ENOSPC);
                return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
            };
            methods.xTruncate = [](sqlite3_file* file, sqlite3_int64 size) {
                return Real(file)->pMethods->xTruncate(Real(file), size);
            };
            methods.xSync = [](sqlite3_file* file, int flags) { return Real(file)->pMethods->xSync(Real(file), flags); };
            methods.xFileSize = [](sqlite3_file* file, sqlite3_int64* size) {
                return Real(file)->pMethods->xFileSize(Real(file), size);
            };
            methods.xLock = [](sqlite3_file* file, int lock) { return Real(file)->pMethods->xLock(Real(file), lock); };
            methods.xUnlock = [](sqlite3_file* file, int lock) {
                return Real(file)->pMethods->xUnlock(Real(file), lock);
            };
            methods.xCheckReservedLock = [](sqlite3_file* file, int* reserved) {
                return Real(file)->pMethods->xCheckReservedLock(Real(file), reserved);
            };
            methods.xFileControl = [](sqlite3_file* file, int operation, void* argument) {
                return Real(file)->pMethods->xFileControl(Real(file), operation, argument);
            };
            methods.xSectorSize = [](sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); };
            methods.xDeviceCharacteristics = [](sqlite3_file* file) {
                return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
            };
            methods.xShmMap = [](sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
                // Growing the wal-index on a full disk: the system's VFS writes a byte per page and fails.
                if (full && extend != 0) return Fail(SQLITE_IOERR_SHMSIZE, ENOSPC);
                return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, memory);
            };
            methods.xShmLock = [](sqlite3_file* file, int offset, int count, int flags) {
                return Real(file)->pMethods->xShmLock(Real(file), offset, count, flags);
            };
            methods.xShmBarrier = [](sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); };
            methods.xShmUnmap = [](sqlite3_file* file, int deleteFlag) {
                return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
            };
            methods.xFetch = [](sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
                return Real(file)->pMethods->xFetch(Real(file), offset, amount, pointer);
            };
            methods.xUnfetch = [](sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
                return Real(file)->pMethods->xUnfetch(Real(file), offset, pointer);
            };
        }
        return &methods;
    }
};

}  // namespace testing_support
