#include "base/browse/delete_questions.h"

#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/notice.h"
#include "base/browse/rowset.h"

QString DeleteFailureText(const QString& description)
{
    return QStringLiteral("Data Wrong  or there is no data to preview Check And Try Again\r\n") + description;
}

bool ConfirmDeleteRow(Dialogs& dialogs, QWidget* parent, RowSet& rows, const DeleteRowQuestion& question)
{
    if (question.emptyListTest && rows.isEmpty())
        return false;
    try {
        if (question.guard && !question.guard())
            return false;
    } catch (const AppError& error) {
        StandardErrorBox(dialogs, parent, error.record());
        return false;
    }
    if (dialogs.question(parent, question.title, question.text, DialogIcon::Question, DialogAnswer::No)
        != DialogAnswer::Yes)
        return false;
    // Deleting from an empty list is a failure like any other: nothing
    // happens, and only the templates window reports it.
    if (rows.deleteCurrent())
        return true;
    if (question.reportFailure)
        dialogs.message(parent, AppTitle(), DeleteFailureText(rows.lastError().description), DialogIcon::Critical);
    return false;
}

bool ConfirmDeleteAll(Dialogs& dialogs, QWidget* parent, RowSet& rows, const DeleteAllQuestion& question)
{
    if (question.emptyTestFirst && rows.isEmpty())
        return false;
    if (dialogs.question(parent, question.title, question.text, DialogIcon::Question, DialogAnswer::No)
        != DialogAnswer::Yes)
        return false;
    if (rows.isEmpty())
        return true;
    // Each row is deleted by its key, so none is skipped; a failed one stays.
    rows.deleteAll(question.stopAtFirstFailure);
    return true;
}
