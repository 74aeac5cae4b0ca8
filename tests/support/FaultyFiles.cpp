/*
 * Registers, as SQLite's default file layer, a wrapper around the previous default that forwards
 * every call. On request it makes writes fail, opens the main database read-only, or refuses to
 * create the main journal, according to the fault chosen with set(). Each opened file is one
 * block: a File header, followed directly by the real layer's own file object. xOpen opens that
 * inner object and installs this wrapper's methods only when the inner open has produced methods
 * of its own. The chosen fault, the count of refused writes and the real layer live in namespace
 * globals shared by all instances. Construction registers the wrapper and destruction restores the
 * real layer as the default.
 */
#include "FaultyFiles.h"

#include <QtGlobal>
#include <atomic>
#include <sqlcipher/sqlite3.h>

namespace testsupport {

namespace {

// Read anew on every write and open, so a change made through set() takes effect on the next call,
// including on files that are already open.
std::atomic<FaultyFiles::Fault> fault{FaultyFiles::Fault::None};
// Counts the writes xWrite refused since the last set().
std::atomic<int> refused{0};
// The layer that was the default when the constructor ran; every forwarded call goes to it.
sqlite3_vfs* real = nullptr;
// Static storage, because SQLite keeps the pointer to a registered layer until it is unregistered.
sqlite3_vfs faulty{};

// Our file wraps the real layer's file, which lives right after it.
struct File {
    // Must be the first member, so the sqlite3_file pointer SQLite passes can be cast to File by
    // self().
    sqlite3_file base;
    // True only for the main database file. Journals and other files opened through the layer are
    // false and escape the faults that target the database file.
    bool databaseFile;
    // The inner object starts just past this header. It has room there because szOsFile is
    // sizeof(File) plus the real layer's size.
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* self(sqlite3_file* file) {
    return reinterpret_cast<File*>(file);
}

int xClose(sqlite3_file* f) {
    sqlite3_file* inner = self(f)->inner();
    // The inner object may have no methods if its open failed, so it is closed only when it has
    // some.
    return inner->pMethods ? inner->pMethods->xClose(inner) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xRead(inner, buffer, amount, offset);
}
// DiskFull refuses writes to every file, journals included. The two ...AtDatabaseFile faults
// refuse only the main database. For example, under DiskFullAtDatabaseFile a journal write passes,
// but the first database write returns SQLITE_FULL and refused becomes 1.
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // Read once, so both tests below see the same fault even if set() runs meanwhile.
    const FaultyFiles::Fault now = fault;
    const bool database = self(f)->databaseFile;
    if (now == FaultyFiles::Fault::DiskFull ||
        (database && now == FaultyFiles::Fault::DiskFullAtDatabaseFile)) {
        ++refused;
        return SQLITE_FULL;
    }
    if (database && now == FaultyFiles::Fault::WriteErrorAtDatabaseFile) {
        ++refused;
        return SQLITE_IOERR_WRITE;
    }
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xWrite(inner, buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xTruncate(inner, size);
}
int xSync(sqlite3_file* f, int flags) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xSync(inner, flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xFileSize(inner, size);
}
int xLock(sqlite3_file* f, int level) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xLock(inner, level);
}
int xUnlock(sqlite3_file* f, int level) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xUnlock(inner, level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xCheckReservedLock(inner, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xFileControl(inner, op, arg);
}
int xSectorSize(sqlite3_file* f) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xSectorSize(inner);
}
int xDeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xDeviceCharacteristics(inner);
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xShmMap(inner, page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xShmLock(inner, offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    sqlite3_file* inner = self(f)->inner();
    inner->pMethods->xShmBarrier(inner);
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* inner = self(f)->inner();
    return inner->pMethods->xShmUnmap(inner, deleteFlag);
}

// Version 2: no memory-mapped reads, so every page the engine reads passes through xRead.
const sqlite3_io_methods methods = {2,
                                    xClose,
                                    xRead,
                                    xWrite,
                                    xTruncate,
                                    xSync,
                                    xFileSize,
                                    xLock,
                                    xUnlock,
                                    xCheckReservedLock,
                                    xFileControl,
                                    xSectorSize,
                                    xDeviceCharacteristics,
                                    xShmMap,
                                    xShmLock,
                                    xShmBarrier,
                                    xShmUnmap,
                                    nullptr,
                                    nullptr};

// pMethods is cleared first: SQLite calls xClose on a file after a failed open only when pMethods
// is non-null, so a failed inner open must leave it null.
int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = self(f);
    file->base.pMethods = nullptr;
    file->databaseFile = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // What the operating system's layer does for a file it may not write: open it for reading
    // and say so.
    const bool readOnly = file->databaseFile && fault == FaultyFiles::Fault::ReadOnly;
    // Only the main database is forced read-only. READWRITE and CREATE are removed and READONLY is
    // added before the real open.
    if (readOnly)
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    // What it does when the folder refuses to make the journal file.
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && fault == FaultyFiles::Fault::ReadOnlyFolder)
        return SQLITE_CANTOPEN;
    // The real layer always gets somewhere to write its output flags, even when the caller passed
    // none.
    int ignored = 0;
    const int rc = real->xOpen(real, name, file->inner(), flags, outFlags ? outFlags : &ignored);
    // The wrapper's methods are installed exactly when the inner file has methods, so SQLite
    // closes through xClose only what the real layer opened. The real result code is returned
    // unchanged.
    if (file->inner()->pMethods)
        file->base.pMethods = &methods;
    return rc;
}

// The rest of the layer's calls pass straight to the real layer; only opens and writes are ever
// faulted.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return real->xDelete(real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return real->xFullPathname(real, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return real->xDlOpen(real, name);
}
void xDlError(sqlite3_vfs*, int size, char* out) {
    real->xDlError(real, size, out);
}
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return real->xDlSym(real, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) {
    real->xDlClose(real, handle);
}
int xRandomness(sqlite3_vfs*, int size, char* out) {
    return real->xRandomness(real, size, out);
}
int xSleep(sqlite3_vfs*, int microseconds) {
    return real->xSleep(real, microseconds);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return real->xCurrentTime(real, out);
}
int xGetLastError(sqlite3_vfs*, int size, char* out) {
    // The real layer may not provide this call; 0 is returned then.
    return real->xGetLastError ? real->xGetLastError(real, size, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return real->xCurrentTimeInt64(real, out);
}

} // namespace

FaultyFiles::FaultyFiles() {
    // SQLite must be initialized before sqlite3_vfs_find can report the default layer.
    sqlite3_initialize();
    real = sqlite3_vfs_find(nullptr);
    // Version 2 or later is required, because xCurrentTimeInt64 is a version-2 member and is
    // forwarded unconditionally.
    Q_ASSERT(real && real->iVersion >= 2);
    // Reset to all zeros, so every member not set below, such as pAppData and pNext, starts empty
    // on each construction.
    faulty = sqlite3_vfs{};
    faulty.iVersion = 2;
    // Each file block holds the File header plus the real layer's own file object, which inner()
    // finds right after the header.
    faulty.szOsFile = int(sizeof(File)) + real->szOsFile;
    // The real layer's limit is kept, so the path buffers SQLite sizes from it fit what the
    // forwarded xFullPathname writes.
    faulty.mxPathname = real->mxPathname;
    faulty.zName = "quillet-faulty";
    faulty.xOpen = xOpen;
    faulty.xDelete = xDelete;
    faulty.xAccess = xAccess;
    faulty.xFullPathname = xFullPathname;
    faulty.xDlOpen = xDlOpen;
    faulty.xDlError = xDlError;
    faulty.xDlSym = xDlSym;
    faulty.xDlClose = xDlClose;
    faulty.xRandomness = xRandomness;
    faulty.xSleep = xSleep;
    faulty.xCurrentTime = xCurrentTime;
    faulty.xGetLastError = xGetLastError;
    faulty.xCurrentTimeInt64 = xCurrentTimeInt64;
    fault = Fault::None;
    // makeDflt 1 makes this the layer used by every connection opened without naming one.
    sqlite3_vfs_register(&faulty, 1);
}

FaultyFiles::~FaultyFiles() {
    sqlite3_vfs_unregister(&faulty);
    // Registering the real layer again with makeDflt 1 makes it the default once more.
    sqlite3_vfs_register(real, 1);
    fault = Fault::None;
}

// Resetting the count here makes refusedWrites report only the writes refused under the fault just
// chosen.
void FaultyFiles::set(Fault f) {
    fault = f;
    refused = 0;
}

int FaultyFiles::refusedWrites() const {
    return refused;
}

} // namespace testsupport
