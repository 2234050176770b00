#include "base/records/outbox_report_query.h"

#include "base/data/db_values.h"
#include "base/data/outbox_queue.h"

namespace OutboxReport {

ListedTable List()
{
    ListedTable list = OutboxQueue::List();
    list.dateColumns << OutboxQueue::StartDate << OutboxQueue::StartTime;
    return list;
}

QString PeriodCondition()
{
    // date() drops the time, so a row stamped 18:00 on the end day still matches.
    return QStringLiteral("date(StartDate) BETWEEN ? AND ?");
}

QVariantList PeriodParams(const QDate& start, const QDate& end)
{
    return {DbDate(start), DbDate(end)};
}

Report::Query AllRows()
{
    return Report::Query{QStringLiteral("SELECT * FROM OutBoxSMS ORDER BY OutID"), {}};
}

Report::Query PeriodRows(const QDate& start, const QDate& end)
{
    return Report::Query{QStringLiteral("SELECT * FROM OutBoxSMS WHERE ") + PeriodCondition()
                             + QStringLiteral(" ORDER BY OutID"),
                         PeriodParams(start, end)};
}

} // namespace OutboxReport
