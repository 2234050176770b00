#pragma once

#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/notice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class GridBrowseView;
class QAbstractButton;
class QWidget;
class RowSet;

// One check of a save or of leaving an edited row: nullopt when it passes,
// otherwise the notice to show. A check may throw AppError (a failed lookup);
// the controller then shows the save-failure box and the press ends.
using EditCheck = std::function<std::optional<Notice>()>;

// The editing discipline of a window that shows a list of one table beside
// the fields of its current row: Browse, Adding and Editing, shown by the
// captions of the Add button ("Add New"/"Save") and the Edit button
// ("Edit"/"Close Edit"). The window configures it with its fields, list,
// buttons and checks, then connects nothing else: the controller handles the
// buttons' clicks itself.
//
// States and the controls they set:
//                 Browse            Adding               Editing
//   Add button    "Add New"         "Save"               "Add New"
//   Edit button   "Edit", enabled   disabled             "Close Edit", enabled
//   Delete        enabled           disabled             enabled
//   list          enabled           disabled (and its    enabled
//                                   navigator)
//   fields        locked, white     unlocked, yellow     unlocked, yellow
//   Cancel Add    hidden            shown                hidden
// Add New is usable while editing; after that new row is saved the Edit
// button shows "Close Edit" again over locked fields.
//
// Bound fields show their column of the RowSet's current row and turn every
// change of what they show while unlocked (typed, pasted, or set through the
// accessibility interface) into pending changes of that row. While editing, a
// changed row is checked with the leave checks when it is left (a failing
// check keeps the row current), and a write the database refuses raises the
// failed-update question (when configured) or the save-failure box.
class EditState : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Adding, Editing };

    // What Close Edit does: only lock the fields (the row is written when
    // another row becomes current), or run the leave checks and write the
    // row at once.
    enum class CloseEditMode { LockOnly, CheckAndWrite };

    struct Captions {
        QString add = QStringLiteral("Add New");
        QString save = QStringLiteral("Save");
        QString edit = QStringLiteral("Edit");
        QString closeEdit = QStringLiteral("Close Edit"); // "Save Edit" in the keyword editor
    };

    // Its boxes and questions go through the window's dialogs.
    EditState(Dialogs& dialogs, RowSet& rows, QObject* parent = nullptr);
    ~EditState() override;

    // ---- configuration ----
    void setCaptions(const Captions& captions);
    const Captions& captions() const { return m_captions; }
    // The Add and Edit buttons (their clicks are handled here) and the
    // Delete button (disabled while adding). Sets the Browse captions.
    void setButtons(QAbstractButton* addButton, QAbstractButton* editButton, QAbstractButton* deleteButton);
    // The Cancel Add New button: shown only while adding; its click discards
    // the new row.
    void setCancelAddButton(QAbstractButton* cancelButton);
    // The list: disabled, with its navigator, while adding.
    void setList(GridBrowseView* list);
    // Further controls disabled while adding (the list's own buttons...).
    void addDisabledWhileAdding(QWidget* widget);
    // Controls disabled while editing and enabled by Close Edit (the
    // template window disables Add New, Delete and the list).
    void addDisabledWhileEditing(QWidget* widget);
    // An editable field: locked and white outside the editing states,
    // unlocked and light yellow inside them. With a column, the field shows
    // that column of the current row and its edits become pending changes
    // (QLineEdit, QComboBox, QTextEdit, QPlainTextEdit). The first field
    // added gets the focus when adding or editing starts.
    void addField(QWidget* field, const QString& column = QString());

    // Checks before Save of a new row, in order; the first failing one shows
    // its notice and the window stays in Adding.
    void setSaveChecks(const QVector<EditCheck>& checks);
    // Checks run when a changed row is left while editing and before Close
    // Edit writes (CheckAndWrite), in order.
    void setLeaveChecks(const QVector<EditCheck>& checks);
    // A guard run on every press of the Edit button, in either direction
    // (the groups window's in-use guard); a failing guard ends the press.
    void setEditGuard(EditCheck guard);
    void setCloseEditMode(CloseEditMode mode);
    // The save-failure box (critical icon, the application title) for a
    // refused save or write, built from the database's error.
    void setSaveFailureText(std::function<QString(const ErrorRecord&)> text);
    // The failed-update question, asked when a move off a changed row is
    // refused by the database: Yes drops the change and completes the move,
    // No keeps the refused values pending. Empty text: no question; the
    // save-failure box is shown instead and the row stays current.
    void setFailedUpdateQuestion(const QString& text);

    // Hooks for windows whose fields are not bound to the list.
    // Whether Add New appends a row to the RowSet (default true).
    void setAddAppendsRow(bool append);
    // Replaces the RowSet write of Save and of Close Edit (CheckAndWrite);
    // return false after a failure (the save-failure box is shown with
    // failureRecord, or nothing when the action showed its own).
    using WriteAction = std::function<bool(ErrorRecord* failureRecord)>;
    void setSaveAction(WriteAction action);
    void setCloseEditAction(WriteAction action);
    // Run after Add New / Edit turned the fields editable, and after the
    // window went back to Browse.
    void setOnAddStarted(std::function<void()> hook);
    void setOnEditStarted(std::function<void()> hook);
    void setOnBrowse(std::function<void()> hook);

    // ---- state ----
    State state() const;
    bool isAdding() const;
    bool isEditing() const;
    // True after the operator chose No in the failed-update question; false
    // at every opening (a new controller), after Yes and after the next
    // Close Edit press.
    bool failedUpdateKept() const { return m_failedUpdateKept; }
    // Enables or disables the Add, Edit and Delete buttons for the whole
    // life of the window (the clients window without groups).
    void setButtonsAvailable(bool available);

public slots:
    // The buttons' clicks; they act on the caption each button shows.
    void pressAdd();
    void pressEdit();
    void pressCancelAdd();
    // Shows the current row's values in the bound fields.
    void refreshFields();

signals:
    void stateChanged(EditState::State state);
    // After a new row was saved (its key is in the RowSet's current row).
    void rowSaved();

private:
    void startAdding();
    void saveNew();
    void startEditing();
    void closeEditing();
    void setFieldsEditable(bool editable);
    void applyControls();
    bool runChecks(const QVector<EditCheck>& checks);
    void showSaveFailure(const ErrorRecord& record);
    void onMoveRefused(const ErrorRecord& error, int targetRow);
    bool guardLeavingRow();
    void fieldEdited(int fieldIndex);
    bool editButtonShowsClose() const;
    bool addButtonShowsSave() const;

    struct Field {
        QPointer<QWidget> widget;
        QString column;
    };

    Dialogs& m_dialogs;
    RowSet& m_rows;
    // The list may go before the controller when the window closes.
    QPointer<RowSet> m_rowsAlive;
    Captions m_captions;
    QPointer<QAbstractButton> m_add;
    QPointer<QAbstractButton> m_edit;
    QPointer<QAbstractButton> m_delete;
    QPointer<QAbstractButton> m_cancelAdd;
    QPointer<GridBrowseView> m_list;
    QList<QPointer<QWidget>> m_disabledWhileAdding;
    QList<QPointer<QWidget>> m_disabledWhileEditing;
    QVector<Field> m_fields;
    QVector<EditCheck> m_saveChecks;
    QVector<EditCheck> m_leaveChecks;
    EditCheck m_editGuard;
    CloseEditMode m_closeEditMode = CloseEditMode::LockOnly;
    std::function<QString(const ErrorRecord&)> m_saveFailureText;
    QString m_failedUpdateQuestion;
    bool m_addAppendsRow = true;
    WriteAction m_saveAction;
    WriteAction m_closeEditAction;
    std::function<void()> m_onAddStarted;
    std::function<void()> m_onEditStarted;
    std::function<void()> m_onBrowse;
    bool m_buttonsAvailable = true;
    bool m_failedUpdateKept = false;
    // The captions the two buttons show: they are the state.
    bool m_addShowsSave = false;
    bool m_editShowsClose = false;
    bool m_filling = false;
    bool m_inPress = false;
    bool m_refusalAnswered = false;
    QList<QVariant> m_keysWrittenWhileAdding;
};
