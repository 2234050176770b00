#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class Dialogs;
class RowSet;

// The question before the current row of a list is deleted. Every question
// box has Yes and No, the question icon and No as the default; only Yes
// deletes.
struct DeleteRowQuestion {
    QString text = QStringLiteral("Do You Want To Delete This Data");
    QString title = QStringLiteral("Delete Confirme");
    // Stop without asking while the list has no rows.
    bool emptyListTest = false;
    // The window's own guard, run before the question: return false to stop
    // (the guard shows its own message). May throw AppError, which stops
    // the operation and is reported with StandardErrorBox.
    std::function<bool()> guard;
    // Whether a failed delete shows the templates window's box ("Data Wrong
    // or there is no data..." with the description); otherwise it is silent.
    bool reportFailure = false;
    // The delete of a queue row by its key through the queue's module
    // (OutboxQueue::Delete): returns whether a row was deleted, false when it
    // was gone already; may throw AppError. Without one the list deletes the
    // row from its table itself.
    std::function<bool(const QVariant& key)> remove;
};

// The question before every row of a list is deleted.
struct DeleteAllQuestion {
    QString text;
    QString title;
    // Stop without asking while the list has no rows.
    bool emptyTestFirst = false;
    // The first failed delete ends the loop (the inbox window).
    bool stopAtFirstFailure = false;
};

namespace DeleteQuestionText {
inline const QString DeleteData = QStringLiteral("Do You Want To Delete This Data");
inline const QString DeleteMessage = QStringLiteral("Do You Want To Delete This Message");
inline const QString ClearOutboxHistory = QStringLiteral("Do You Want To Clear OutBox History");
inline const QString ClearReplyHistory = QStringLiteral("Do You Want To Clear SMS Responce History");
inline const QString DeleteAllList = QStringLiteral("Do You Want To Delete All The List");
inline const QString DeleteAllMessages = QStringLiteral("Do You Want To Delete All Messages");
inline const QString TitleDeleteConfirme = QStringLiteral("Delete Confirme");
inline const QString TitleHistoryDelete = QStringLiteral("History Delete");
inline const QString TitleDataDelete = QStringLiteral("Data Delete");
} // namespace DeleteQuestionText

// The templates window's box for a failed delete: "Data Wrong  or there is
// no data to preview Check And Try Again", CR LF, the description.
QString DeleteFailureText(const QString& description);

// Asks, then deletes the row that was current when the question was asked,
// by its key; the next row becomes current, or the new last row when none
// follows. The list may change while the question is open (a send session,
// a poll): Yes deletes the row asked about, never the one current then, and
// nothing when that row is gone. Returns whether a row was deleted. A delete
// with no current row (an empty list) does nothing.
bool ConfirmDeleteRow(Dialogs& dialogs, RowSet& rows, const DeleteRowQuestion& question);

// Asks, then deletes every row the list shows, each by its key, so that no
// row is skipped. Rows whose delete failed stay. Returns whether the
// question was answered Yes (and the deletion ran).
bool ConfirmDeleteAll(Dialogs& dialogs, RowSet& rows, const DeleteAllQuestion& question);

// Data controls never show error boxes of their own. RowSet has none to
// suppress: every failure goes back to the operation that caused it (a
// thrown AppError for a load, which the window reports with
// StandardErrorBox; false plus RowSet::lastError() for a write or delete,
// which the window reports with its own box or ignores). This is the name
// windows call where they set up a list, so the rule has one home; it does
// nothing.
inline void SuppressDataControlError(RowSet&) {}
