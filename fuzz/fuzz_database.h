#pragma once

// The database the fuzz targets that need one run over: an empty sms.mdb in
// a folder of its own (in memory where the system has it, since every input
// may write and sync), made and opened once for the run.

#include "base/data/db_connection.h"
#include "base/data/schema_maker.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

struct FuzzDatabase {
    QTemporaryDir folder{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pellora-fuzz-XXXXXX")
                                                                   : QDir::tempPath() + "/pellora-fuzz-XXXXXX"};
    DbConnection db;
    QString path; // the database file

    // The one of the run; the first call (from LLVMFuzzerInitialize, after
    // the application object) makes it.
    static FuzzDatabase& Shared()
    {
        static FuzzDatabase* database = [] {
            auto* created = new FuzzDatabase;
            created->path = QDir(created->folder.path()).filePath(QStringLiteral("sms.mdb"));
            CreateEmptyDatabase(created->path);
            created->db.open(created->path);
            return created;
        }();
        return *database;
    }
};
