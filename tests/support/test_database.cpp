/*
 * Creates the database file, makes its folder the application folder and then opens the
 * connection, in that order.
 */
#include "support/test_database.h"

#include "base/app/app_folder.h"
#include "base/data/schema_maker.h"

#include <QDir>

TestDatabase::TestDatabase()
{
    CreateEmptyDatabase(path());
    SetApplicationFolderForTesting(m_dir.path());
    m_db.open(path());
}

TestDatabase::~TestDatabase()
{
    // The connection lets go of the file first; m_dir deletes the folder only after this body.
    m_db.release();
    SetApplicationFolderForTesting(QString());
}

QString TestDatabase::path() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("sms.mdb"));
}

void TestDatabase::exec(const QString& sql, const QVariantList& params)
{
    m_db.exec(sql, params);
}

int TestDatabase::count(const QString& table)
{
    // table comes from the test's own text, never from input
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}
