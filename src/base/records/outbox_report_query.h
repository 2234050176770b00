#pragma once

#include "base/data/listed_table.h"
#include "base/records/report_data.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// The rows of the outbox report: every outbox row, or those whose scheduled
// send date falls within a period, both days included; always in the order
// the rows were queued. Rows without a send date (for the next send session,
// WAP push) are never within a period.
namespace OutboxReport {

// How the report's list shows the outbox: as the queue's lists do
// (OutboxQueue::List()), the scheduled day and time shown in the short local
// form too.
ListedTable List();

// The condition of a period on the send date, for a list of the table,
// and its bound values (the two days as stored dates).
QString PeriodCondition();
QVariantList PeriodParams(const QDate& start, const QDate& end);

// The whole query, as the report is given it.
Report::Query AllRows();
Report::Query PeriodRows(const QDate& start, const QDate& end);

} // namespace OutboxReport
