#include "person_rows.h"

#include "support/test_database.h"

#include <QSqlDatabase>
#include <QSqlQuery>

void FillPersons(TestDatabase& t, int clients)
{
    QSqlDatabase db = t.db().database();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO Person (Pname, Ptel, PGroup, PField1, PField2, PField3, "
                                  "PField4, PField5) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < clients; ++i) {
        const int n = int((quint64(i) * 7919u) % quint64(clients));
        insert.addBindValue(QStringLiteral("Client %1").arg(n, 6, 10, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("+4477009%1").arg(i, 6, 10, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("Group %1").arg(i % 20));
        insert.addBindValue(QStringLiteral("Street %1").arg(i));
        insert.addBindValue(QStringLiteral("Town %1").arg(i % 300));
        insert.addBindValue(QStringLiteral("Note"));
        insert.addBindValue(QString());
        insert.addBindValue(QStringLiteral("x"));
        insert.exec();
    }
    db.commit();
}
