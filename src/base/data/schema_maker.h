#pragma once

#include <QString>

// Makes an empty database file with the tables of schema.sql, readable by
// its owner alone, and the folders missing on its path (the owner's alone
// too). Used by the make_db tool and by test fixtures; the program itself
// never calls it. Throws AppError when the file exists already or cannot be
// written.
void CreateEmptyDatabase(const QString& path);

// The text of schema.sql as built into the program.
QString SchemaText();
