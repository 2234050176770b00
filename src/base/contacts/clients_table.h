#pragma once

#include "base/data/listed_table.h"

#include <QString>

#include <array>
#include <vector>

class DbConnection;

// Person, the table of clients: the names of its columns, how its lists
// show it, and the write of many new clients.
namespace ClientsTable {

inline const QString Key = QStringLiteral("PID");
inline const QString Name = QStringLiteral("Pname");
inline const QString Phone = QStringLiteral("Ptel");
inline const QString Group = QStringLiteral("PGroup");
// The five free fields, PField1 to PField5.
inline const std::array<QString, 5> FreeFields{QStringLiteral("PField1"), QStringLiteral("PField2"),
                                               QStringLiteral("PField3"), QStringLiteral("PField4"),
                                               QStringLiteral("PField5")};

// How a list shows the clients: Person by PID. Its lists of the whole table
// (or of one group) share one read: the clients window, the group's client
// list, the client picker and the composers show the same rows at once, and
// a client one of them writes is seen by the others.
ListedTable List();

// A new client with a name and a phone; the group and the free fields stay
// empty.
struct NewClient {
    QString name;
    QString phone; // empty: the client has no phone (stored as none, NULL)
};

struct InsertCounts {
    int added = 0;
    // Clients the table refused: a name or a phone it holds already, or one
    // that came earlier among the same clients.
    int refused = 0;
};

// Adds the clients in order, in one transaction through one statement (in
// the caller's transaction, when one is open): a client the table refuses is
// left out and counted, the others are kept. Throws AppError on any other
// failure; nothing is added then.
InsertCounts Insert(const DbConnection& db, const std::vector<NewClient>& clients);

} // namespace ClientsTable
