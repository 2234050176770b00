#pragma once

#include <QString>
#include <QStringList>

// How the lists of one table show it, as the table's own module gives it
// (ClientsTable::List(), OutboxQueue::List(), ...); RowSet::setTable takes
// it before its load(). The table's and its columns' names are spelled in
// that module alone, so every list of a table names it alike (the lists
// that share one read find each other by the table's name).
struct ListedTable {
    QString table;
    // The key column: never written by a list, a new row gets it from the
    // database.
    QString key;
    // The columns that hold a date and time (ISO text), shown in the short
    // local form.
    QStringList dateColumns;
    // Whether the lists of the whole table take the rows another of them
    // holds, complete and current, instead of reading them again
    // (RowSet::setSharedRead): for a table that many windows list at once.
    bool sharedRead = false;
};
