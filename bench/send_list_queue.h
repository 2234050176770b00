#pragma once

#include "base/compose/outbox_plan.h"

#include <QList>
#include <QString>

class TestDatabase;

// What the benchmarks of the composers' queue step share: a Send List of
// made-up recipients, the queue step itself, and the same rows written by a
// bare loop over SQLite's interface as the reference.

// Personalised by every recipient's name and first field.
inline const QString QueueBenchText = QStringLiteral(
    "Dear ~Name~, your card ~Field 1~ is ready for collection at the desk.");

// Puts `rows` recipients ("Client i", "+4477009iiiii", group "Friends",
// field 1 "G-i") into SendTemp, in one transaction.
void FillSendList(TestDatabase& t, int rows);

// The Send List as a composer reads it.
QList<SendListRow> SendListOf(TestDatabase& t);

// The queue step as a composer runs it after its checks (plan, then one
// transaction that writes the rows and takes the Send List rows off);
// milliseconds.
double TimedQueueStep(TestDatabase& t, const ComposeInput& input);

// The same rows (planned before the clock starts) written and the same Send
// List rows deleted by a plain loop over SQLite's interface in one
// transaction; milliseconds, or -1 when the database cannot be opened.
// Releases the test database's own connection first.
double TimedSqliteLoop(TestDatabase& t, const ComposeInput& input);
