#pragma once

#include "base/records/report_data.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// The rows of the outbox report: every outbox row, or those whose scheduled
// send date falls within a period, both days included; always in the order
// the rows were queued. Rows without a send date (for the next send session,
// WAP push) are never within a period.
namespace OutboxReport {

inline const QString Table = QStringLiteral("OutBoxSMS");
inline const QString Key = QStringLiteral("OutID");

// The condition of a period on the send date, for a list of the table,
// and its bound values (the two days as stored dates).
QString PeriodCondition();
QVariantList PeriodParams(const QDate& start, const QDate& end);

// The whole query, as the report is given it.
Report::Query AllRows();
Report::Query PeriodRows(const QDate& start, const QDate& end);

} // namespace OutboxReport
