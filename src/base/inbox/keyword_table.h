#pragma once

#include "base/compose/message_options.h"
#include "base/data/listed_table.h"

#include <QString>

class DbConnection;

// One ResKey row as the keyword editor writes it: always all six columns.
struct KeywordEntry {
    QString KeyWord;
    QString KeyMsg;
    QString KeyGroup;
    MessageToggles toggles; // KeyFlash, KeyLong, KeyUnicode as 1 or 0

    bool operator==(const KeywordEntry&) const = default;
};

// The entry of the editor's fields: keyword, reply and group with the spaces
// at their ends removed (spaces only: line breaks stay, so a reply made of
// line breaks is kept as typed), the toggles as they stand.
KeywordEntry KeywordEntryOf(const QString& keyword, const QString& reply, const QString& group,
                            const MessageToggles& toggles);

// Whether keyword, reply and group all hold something once trimmed.
bool KeywordEntryComplete(const KeywordEntry& entry);

// All SQL of ResKey, the names of its columns and how its lists show it;
// every function throws AppError when the database refuses, and nothing of
// the row is then stored.
namespace KeywordTable {

inline const QString Key = QStringLiteral("KeyID");
inline const QString Keyword = QStringLiteral("KeyWord");
inline const QString Reply = QStringLiteral("KeyMsg");
inline const QString Group = QStringLiteral("KeyGroup");
// The send options of the reply, 1 or 0.
inline const QString Flash = QStringLiteral("KeyFlash");
inline const QString Long = QStringLiteral("KeyLong");
inline const QString Unicode = QStringLiteral("KeyUnicode");

// How a list shows the keywords: ResKey by KeyID.
ListedTable List();

// Appends the row; returns its KeyID.
qint64 Insert(const DbConnection& db, const KeywordEntry& entry);
// Overwrites the six columns of the row with this KeyID in one statement;
// a row that is gone is an error.
void Update(const DbConnection& db, qint64 keyId, const KeywordEntry& entry);
} // namespace KeywordTable
