/*
 * Both confirmations answer false without asking or touching the rows; the failure text puts the
 * description on a second line.
 */
#include "browse/delete_questions.h"

#include "browse/rowset.h"

QString DeleteFailureText(const QString& description)
{
    return QStringLiteral("Data Wrong  or there is no data to preview Check And Try Again\r\n") + description;
}
bool ConfirmDeleteRow(Dialogs&, QWidget*, RowSet&, const DeleteRowQuestion&) { return false; }
bool ConfirmDeleteAll(Dialogs&, QWidget*, RowSet&, const DeleteAllQuestion&) { return false; }
