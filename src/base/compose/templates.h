#pragma once

#include <QString>

class DbConnection;

// The NoteTemplate rows that the message editors add: a name and a body
// (`Tnote`, an RTF document). The template window edits and deletes them
// through its own list.
namespace TemplateStore {

// Appends one template with the name exactly as typed (names need not be
// unique) and returns its Ncode. Throws AppError when the database refuses.
qint64 Append(const DbConnection& db, const QString& name, const QString& body);

// The box shown when a template cannot be written: "Data Wrong Check And
// Try Again", CR LF, "Note : " and the database's description.
QString SaveFailureText(const QString& description);

} // namespace TemplateStore
