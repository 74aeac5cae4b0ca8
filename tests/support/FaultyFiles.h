#pragma once

namespace testsupport {

// Faults of the file system under the database, injected below the engine: it is installed
// as the engine's default file layer, so every connection opened while it lives goes through
// it, and it passes everything on to the real one until a fault is switched on. The engine
// sees exactly what it would see from the operating system.
class FaultyFiles {
public:
    enum class Fault {
        None,
        // The database file opens read-only, as a file without write permission does.
        ReadOnly,
        // The folder refuses new files: the database file opens for writing, but the journal a
        // save makes beside it cannot be created.
        ReadOnlyFolder,
        // Every write fails with a full disk: the journal's and the database file's.
        DiskFull,
        // The journal is written, then the database file's writes fail with a full disk: the
        // commit breaks off half-way through the database file.
        DiskFullAtDatabaseFile,
        // The database file's writes fail with an I/O error (a failing disk, a lost share).
        WriteErrorAtDatabaseFile,
    };

    FaultyFiles();
    ~FaultyFiles();
    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;

    void set(Fault fault);
    // Writes refused since the last set().
    int refusedWrites() const;
};

} // namespace testsupport
