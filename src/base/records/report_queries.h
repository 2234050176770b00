#pragma once

#include "base/records/report_data.h"

// The queries the client reports are given.
namespace ReportQueries {

// Every client in name order (Report1: the clients list and its exports).
inline Report::Query ClientsByName()
{
    return Report::Query{QStringLiteral("SELECT * FROM Person ORDER BY Pname ASC, PID ASC"), {}};
}

// Every client, by group and within a group by name (Report2).
inline Report::Query ClientsByGroup()
{
    return Report::Query{QStringLiteral("SELECT * FROM Person ORDER BY PGroup ASC, Pname ASC, PID ASC"), {}};
}

} // namespace ReportQueries
