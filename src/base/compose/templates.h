#pragma once

#include "base/data/listed_table.h"

#include <QString>

class DbConnection;

// The NoteTemplate rows that the message editors add: a name and a body
// (`Tnote`, an RTF document). The template window edits and deletes them
// through its own list.
namespace TemplateStore {

// The columns of NoteTemplate.
inline const QString Key = QStringLiteral("Ncode");
inline const QString Name = QStringLiteral("Tname");
inline const QString Body = QStringLiteral("Tnote");

// How a list shows the templates: NoteTemplate by Ncode.
ListedTable List();

// Appends one template with the name exactly as typed (names need not be
// unique) and returns its Ncode. Throws AppError when the database refuses.
qint64 Append(const DbConnection& db, const QString& name, const QString& body);

// The box shown when a template cannot be written: "Data Wrong Check And
// Try Again", CR LF, "Note : " and the database's description.
QString SaveFailureText(const QString& description);

} // namespace TemplateStore
