#include "base/browse/delete_questions.h"

#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/notice.h"
#include "base/browse/rowset.h"

QString DeleteFailureText(const QString& description)
{
    return QStringLiteral("Data Wrong  or there is no data to preview Check And Try Again\r\n") + description;
}

bool ConfirmDeleteRow(Dialogs& dialogs, RowSet& rows, const DeleteRowQuestion& question)
{
    if (question.emptyListTest && rows.isEmpty())
        return false;
    try {
        if (question.guard && !question.guard())
            return false;
    } catch (const AppError& error) {
        StandardErrorBox(dialogs, error.record());
        return false;
    }
    // The row asked about, known by its key: whatever the list shows when
    // the answer comes, Yes deletes this row or nothing.
    const QVariant key = rows.currentKey();
    const bool newRow = rows.isAddingRow();
    if (dialogs.question(question.title, question.text, DialogIcon::Question, DialogAnswer::No) != DialogAnswer::Yes)
        return false;
    bool deleted = false;
    ErrorRecord failure;
    if (newRow) {
        // A row not yet written has no key: it is simply dropped.
        deleted = rows.isAddingRow() && rows.deleteCurrent();
        failure = rows.lastError();
    } else if (question.remove && key.isValid() && !key.isNull()) {
        try {
            deleted = question.remove(key);
            // Deleted now or gone before: the row is no longer in the table.
            rows.dropRow(key);
        } catch (const AppError& error) {
            failure = error.record();
        }
    } else {
        // Deleting from an empty list is a failure like any other: nothing
        // happens, and only the templates window reports it.
        deleted = rows.deleteKey(key);
        failure = rows.lastError();
    }
    if (deleted)
        return true;
    if (question.reportFailure)
        dialogs.message(AppTitle(), DeleteFailureText(failure.description), DialogIcon::Critical);
    return false;
}

bool ConfirmDeleteAll(Dialogs& dialogs, RowSet& rows, const DeleteAllQuestion& question)
{
    if (question.emptyTestFirst && rows.isEmpty())
        return false;
    if (dialogs.question(question.title, question.text, DialogIcon::Question, DialogAnswer::No) != DialogAnswer::Yes)
        return false;
    if (rows.isEmpty())
        return true;
    // Each row is deleted by its key, so none is skipped; a failed one stays.
    rows.deleteAll(question.stopAtFirstFailure);
    return true;
}
