#pragma once

class DbConnection;
class RowSet;

// Deletes from the list's table every row the list shows, each by its key,
// in one transaction, and then takes them out of the list. Rows written to
// the table after the list was read are not touched. Throws AppError when
// the database refuses; nothing is deleted then and the list is unchanged.
void ClearListedRows(DbConnection& db, RowSet& rows);
