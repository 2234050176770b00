#pragma once

#include <QStringView>

#include <vector>

class RowStore;

// Puts rows held in a RowStore in the order SQLite gives them for
// "ORDER BY column [DESC], key ASC", so that a list sorted in memory and the
// same list read again agree row for row: NULL first, then numbers (whole
// and real compared by value), then texts in code point order (ASCII letters
// folded when the column is NOCASE, and only those), then blobs by their
// bytes; rows with equal values in key order.
//
// rows: the storage indices to order (live rows only). column: the column to
// order by, or -1 for the key. keyColumn: the column of the whole-number
// key, or -1 when rows are known by their place (storage index + 1).
// Returns the rows in their new order.
std::vector<int> SqliteOrder(const RowStore& store, const std::vector<int>& rows, int column, bool noCase,
                             bool descending, int keyColumn);

// Joins two runs of rows, each in the order SqliteOrder gives, into one run
// in that order (a merge: each row compared once or twice, not a sort).
std::vector<int> SqliteMerge(const RowStore& store, const std::vector<int>& first, const std::vector<int>& second,
                             int column, bool noCase, bool descending, int keyColumn);

// Whether SQLite's "=" holds for two texts: unit for unit, ASCII letters
// folded when noCase (a NOCASE column), other letters never.
bool SqliteTextEqual(QStringView a, QStringView b, bool noCase);
