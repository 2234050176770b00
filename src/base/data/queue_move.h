#pragma once

#include <QDateTime>
#include <QString>

class AppError;
class DbConnection;

// The move of one sent row from a queue to its history, shared by the two
// queue modules: in one transaction, copySql (an INSERT ... SELECT with the
// sending time and the key as its two parameters) must write one row and
// deleteSql (with the key as its parameter) must delete one; otherwise
// nothing is kept and `gone` is thrown. Returns the history row's key.
qint64 MoveQueueRow(const DbConnection& db, const QString& copySql, const QString& deleteSql,
                    qint64 key, const QDateTime& sentAt, const AppError& gone);
