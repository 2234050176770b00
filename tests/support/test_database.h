#pragma once

#include "base/data/db_connection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh sms.mdb from schema.sql in a temporary folder, opened on a
// DbConnection. The folder is also the application folder while it lives.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    DbConnection& db() { return m_db; }
    QString folder() const { return m_dir.path(); }
    QString path() const;

    // Runs a statement with bound parameters (fixture rows); fails the test on error.
    void exec(const QString& sql, const QVariantList& params = {});
    int count(const QString& table);

private:
    QTemporaryDir m_dir;
    DbConnection m_db;
};
