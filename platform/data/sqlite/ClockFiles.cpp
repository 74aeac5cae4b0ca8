#include "platform/data/sqlite/ClockFiles.h"

#include "platform/os/Clock.h"

#include <sqlcipher/sqlite3.h>

namespace platform::sqlite {

namespace {

constexpr const char* Name = "quillet-clock";
// Room for the file object of whichever default layer opens the file.
constexpr int FileRoom = 4096;
// The Unix epoch in milliseconds since the julian day epoch, as the engine counts time.
constexpr sqlite3_int64 UnixEpochJulianMs = 210866760000000LL;

// The default layer at the moment of the call: this one is never made the default, so this is
// the operating system's, or one a test put in between.
sqlite3_vfs* base() {
    return sqlite3_vfs_find(nullptr);
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* b = base();
    if (b->szOsFile > FileRoom)
        return SQLITE_CANTOPEN;
    return b->xOpen(b, name, file, flags, outFlags);
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return base()->xDelete(base(), name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return base()->xAccess(base(), name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return base()->xFullPathname(base(), name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return base()->xDlOpen(base(), name);
}
void xDlError(sqlite3_vfs*, int size, char* out) {
    base()->xDlError(base(), size, out);
}
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return base()->xDlSym(base(), handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) {
    base()->xDlClose(base(), handle);
}
int xRandomness(sqlite3_vfs*, int size, char* out) {
    return base()->xRandomness(base(), size, out);
}
int xSleep(sqlite3_vfs*, int microseconds) {
    return base()->xSleep(base(), microseconds);
}
int xGetLastError(sqlite3_vfs*, int size, char* out) {
    return base()->xGetLastError ? base()->xGetLastError(base(), size, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    *out = UnixEpochJulianMs + clock().now().toMSecsSinceEpoch();
    return SQLITE_OK;
}
int xCurrentTime(sqlite3_vfs* vfs, double* out) {
    sqlite3_int64 ms = 0;
    xCurrentTimeInt64(vfs, &ms);
    *out = double(ms) / 86400000.0;
    return SQLITE_OK;
}

sqlite3_vfs* registered() {
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        v.iVersion = 2;
        v.szOsFile = FileRoom;
        v.mxPathname = base()->mxPathname;
        v.zName = Name;
        v.xOpen = xOpen;
        v.xDelete = xDelete;
        v.xAccess = xAccess;
        v.xFullPathname = xFullPathname;
        v.xDlOpen = xDlOpen;
        v.xDlError = xDlError;
        v.xDlSym = xDlSym;
        v.xDlClose = xDlClose;
        v.xRandomness = xRandomness;
        v.xSleep = xSleep;
        v.xCurrentTime = xCurrentTime;
        v.xGetLastError = xGetLastError;
        v.xCurrentTimeInt64 = xCurrentTimeInt64;
        return v;
    }();
    // Registered once, by address: the engine keeps the pointer.
    [[maybe_unused]] static const int done = sqlite3_vfs_register(&vfs, 0);
    return &vfs;
}

} // namespace

const char* clockFilesName() {
    return registered()->zName;
}

} // namespace platform::sqlite
