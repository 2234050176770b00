#include "widgets/browse/edit_state.h"

#include "base/app/notice.h"
#include "base/browse/rowset.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/grid_browse_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QWidget>

EditState::EditState(Dialogs& dialogs, RowSet& rows, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_rows(rows), m_rowsAlive(&rows)
{
    // Every opening starts from nothing: no refused change is kept.
    m_failedUpdateKept = false;
    m_rows.setWriteGuard([this] { return guardLeavingRow(); });
    connect(&m_rows, &RowSet::moveRefused, this, &EditState::onMoveRefused);
    connect(&m_rows, &RowSet::currentRowChanged, this, &EditState::refreshFields);
    connect(&m_rows, &RowSet::reset, this, &EditState::refreshFields);
    connect(&m_rows, &RowSet::rowValuesChanged, this, [this](int row) {
        if (!m_filling && row == m_rows.currentRow())
            refreshFields();
    });
    connect(&m_rows, &RowSet::rowWritten, this, [this](const QVariant& key, bool inserted) {
        if (inserted && addButtonShowsSave())
            m_keysWrittenWhileAdding.append(key);
    });
}

EditState::~EditState()
{
    // m_rowsAlive turns null if the row set was destroyed first, and then there is no guard to
    // remove.
    if (m_rowsAlive)
        m_rowsAlive->setWriteGuard({});
}

// ---- configuration ----

void EditState::setCaptions(const Captions& captions)
{
    m_captions = captions;
    applyControls();
}

// Any of the three may be null. Each call connects the buttons afresh, so handing over the same
// Add or Edit button twice would make one click act as two presses. Delete is only enabled and
// disabled here; its click is not connected.
void EditState::setButtons(QAbstractButton* addButton, QAbstractButton* editButton, QAbstractButton* deleteButton)
{
    m_add = addButton;
    m_edit = editButton;
    m_delete = deleteButton;
    if (m_add) {
        m_add->setText(m_captions.add);
        connect(m_add, &QAbstractButton::clicked, this, &EditState::pressAdd);
    }
    if (m_edit) {
        m_edit->setText(m_captions.edit);
        connect(m_edit, &QAbstractButton::clicked, this, &EditState::pressEdit);
    }
    applyControls();
}

void EditState::setCancelAddButton(QAbstractButton* cancelButton)
{
    m_cancelAdd = cancelButton;
    if (m_cancelAdd)
        connect(m_cancelAdd, &QAbstractButton::clicked, this, &EditState::pressCancelAdd);
    applyControls();
}

void EditState::setList(GridBrowseView* list)
{
    m_list = list;
    applyControls();
}

void EditState::addDisabledWhileAdding(QWidget* widget)
{
    m_disabledWhileAdding.append(widget);
    applyControls();
}

void EditState::addDisabledWhileEditing(QWidget* widget)
{
    m_disabledWhileEditing.append(widget);
    applyControls();
}

void EditState::addField(QWidget* field, const QString& column)
{
    if (!field)
        return;
    const int index = int(m_fields.size());
    m_fields.append({field, column});
    if (!column.isEmpty()) {
        // Every change of what a field shows counts, not only keystrokes: a
        // text set through the accessibility interface (voice input, an
        // on-screen keyboard) is as much the operator's as a typed one. The
        // controller's own refills are made with the signals blocked.
        if (auto* line = qobject_cast<QLineEdit*>(field))
            connect(line, &QLineEdit::textChanged, this, [this, index] { fieldEdited(index); });
        else if (auto* combo = qobject_cast<QComboBox*>(field))
            connect(combo, &QComboBox::currentTextChanged, this, [this, index] { fieldEdited(index); });
        else if (auto* rich = qobject_cast<QTextEdit*>(field))
            connect(rich, &QTextEdit::textChanged, this, [this, index] { fieldEdited(index); });
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
            connect(plain, &QPlainTextEdit::textChanged, this, [this, index] { fieldEdited(index); });
    }
    WindowLook::SetEditable(field, isAdding() || isEditing());
    refreshFields();
}

void EditState::setSaveChecks(const QVector<EditCheck>& checks)
{
    m_saveChecks = checks;
}

// Run by Close Edit, except in LockOnly mode, and by guardLeavingRow().
void EditState::setLeaveChecks(const QVector<EditCheck>& checks)
{
    m_leaveChecks = checks;
}

// Runs before both halves of the Edit button, so it can refuse closing as well as opening.
void EditState::setEditGuard(EditCheck guard)
{
    m_editGuard = std::move(guard);
}

void EditState::setCloseEditMode(CloseEditMode mode)
{
    m_closeEditMode = mode;
}

void EditState::setSaveFailureText(std::function<QString(const ErrorRecord&)> text)
{
    m_saveFailureText = std::move(text);
}

// An empty text means a refused write is only reported; otherwise the operator is asked, and Yes
// drops the changes.
void EditState::setFailedUpdateQuestion(const QString& text)
{
    m_failedUpdateQuestion = text;
}

// When false, Add only switches the mode and does not ask the row set for a new row.
void EditState::setAddAppendsRow(bool append)
{
    m_addAppendsRow = append;
}

// The action replaces RowSet::writeCurrent(). It returns whether the row was written; on false it
// fills the record, or leaves it empty if it has already shown a message.
void EditState::setSaveAction(WriteAction action)
{
    m_saveAction = std::move(action);
}

// Same contract as the save action, but a failure here never leads to the failed-update question.
void EditState::setCloseEditAction(WriteAction action)
{
    m_closeEditAction = std::move(action);
}

void EditState::setOnAddStarted(std::function<void()> hook)
{
    m_onAddStarted = std::move(hook);
}

void EditState::setOnEditStarted(std::function<void()> hook)
{
    m_onEditStarted = std::move(hook);
}

void EditState::setOnBrowse(std::function<void()> hook)
{
    m_onBrowse = std::move(hook);
}

// ---- state ----

bool EditState::addButtonShowsSave() const
{
    return m_addShowsSave;
}

bool EditState::editButtonShowsClose() const
{
    return m_editShowsClose;
}

// Both flags can be set when Add is pressed during Editing; Adding then wins.
EditState::State EditState::state() const
{
    if (m_addShowsSave)
        return State::Adding;
    if (m_editShowsClose)
        return State::Editing;
    return State::Browse;
}

bool EditState::isAdding() const
{
    return state() == State::Adding;
}

bool EditState::isEditing() const
{
    return state() == State::Editing;
}

void EditState::setButtonsAvailable(bool available)
{
    m_buttonsAvailable = available;
    applyControls();
}

void EditState::setFieldsEditable(bool editable)
{
    for (const Field& field : m_fields) {
        if (!field.widget)
            continue;
        WindowLook::SetEditable(field.widget, editable);
    }
}

void EditState::applyControls()
{
    const bool adding = m_addShowsSave;
    const bool editing = m_editShowsClose && !adding;
    auto inList = [](const QList<QPointer<QWidget>>& list, const QWidget* w) {
        for (const auto& p : list)
            if (p == w)
                return true;
        return false;
    };
    // Only the list of the mode in force counts here: a widget listed just for Editing is allowed
    // during Adding, even with m_editShowsClose set.
    auto allowed = [&](const QWidget* w) {
        return !(adding && inList(m_disabledWhileAdding, w)) && !(editing && inList(m_disabledWhileEditing, w));
    };
    if (m_add) {
        m_add->setText(adding ? m_captions.save : m_captions.add);
        m_add->setEnabled(m_buttonsAvailable && allowed(m_add));
    }
    if (m_edit) {
        m_edit->setText(m_editShowsClose ? m_captions.closeEdit : m_captions.edit);
        m_edit->setEnabled(m_buttonsAvailable && !adding && allowed(m_edit));
    }
    if (m_delete)
        m_delete->setEnabled(m_buttonsAvailable && !adding && allowed(m_delete));
    if (m_cancelAdd)
        m_cancelAdd->setVisible(adding);
    if (m_list)
        // The whole list, its navigator included: a move while adding would
        // write the new row.
        m_list->setListEnabled(!adding && allowed(m_list));
    QList<QPointer<QWidget>> others = m_disabledWhileAdding;
    others += m_disabledWhileEditing;
    for (const auto& w : others) {
        // These four were set above by stricter rules. With m_buttonsAvailable false in Browse,
        // for example, allowed(m_delete) is true and this loop would enable a listed Delete again.
        if (!w || w == m_add || w == m_edit || w == m_delete || w == m_list)
            continue;
        w->setEnabled(allowed(w));
    }
    // Emitted on each call, setup calls included, so a listener may get the same state twice in a
    // row.
    emit stateChanged(state());
}

bool EditState::runChecks(const QVector<EditCheck>& checks)
{
    try {
        for (const EditCheck& check : checks) {
            if (!check)
                continue;
            if (const auto notice = check()) {
                ShowNotice(m_dialogs, *notice);
                return false;
            }
        }
    } catch (const AppError& error) {
        showSaveFailure(error.record());
        return false;
    }
    return true;
}

void EditState::showSaveFailure(const ErrorRecord& record)
{
    const QString text = m_saveFailureText ? m_saveFailureText(record)
                                           : QStringLiteral("Data Wrong Check And Try Again");
    m_dialogs.message(AppTitle(), text, DialogIcon::Critical);
}

void EditState::refreshFields()
{
    if (m_filling)
        return;
    m_filling = true;
    const bool hasRow = m_rows.hasCurrentRow();
    for (const Field& field : m_fields) {
        if (!field.widget || field.column.isEmpty())
            continue;
        const QVariant value = hasRow ? m_rows.currentValue(field.column) : QVariant();
        const QString text = value.isNull() ? QString() : value.toString();
        const QSignalBlocker blocker(field.widget);
        if (auto* line = qobject_cast<QLineEdit*>(field.widget)) {
            if (line->text() != text)
                line->setText(text);
        } else if (auto* combo = qobject_cast<QComboBox*>(field.widget)) {
            // The search ignores case. A value not in the list gives -1, which shows no entry but
            // leaves the row's value as it is.
            const int index = combo->findText(text, Qt::MatchFixedString);
            if (combo->isEditable())
                combo->setEditText(text);
            else
                combo->setCurrentIndex(index);
        } else if (auto* rich = qobject_cast<QTextEdit*>(field.widget)) {
            // fieldEdited() stores toHtml(), while other values may be plain text, whose line
            // breaks setHtml() would lose.
            if (Qt::mightBeRichText(text))
                rich->setHtml(text);
            else
                rich->setPlainText(text);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field.widget)) {
            if (plain->toPlainText() != text)
                plain->setPlainText(text);
        }
    }
    m_filling = false;
}

void EditState::fieldEdited(int fieldIndex)
{
    if (m_filling || fieldIndex < 0 || fieldIndex >= m_fields.size())
        return;
    const Field& field = m_fields[fieldIndex];
    if (!field.widget || field.column.isEmpty() || !m_rows.hasCurrentRow())
        return;
    // Only a change made while the fields are unlocked counts; a window
    // filling its own lists in Browse is not changing the row.
    if (!m_addShowsSave && !m_editShowsClose)
        return;
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(field.widget))
        text = line->text();
    else if (auto* combo = qobject_cast<QComboBox*>(field.widget))
        text = combo->currentText();
    else if (auto* rich = qobject_cast<QTextEdit*>(field.widget))
        text = rich->toHtml();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field.widget))
        text = plain->toPlainText();
    // A field emptied over a column that holds nothing changes nothing.
    const QVariant stored = m_rows.currentValue(field.column);
    if ((stored.isNull() ? QString() : stored.toString()) == text)
        return;
    m_filling = true;
    m_rows.setValue(field.column, text);
    m_filling = false;
}

// ---- presses ----

void EditState::pressAdd()
{
    // Message boxes run their own event loop, so a second press could arrive before the first one
    // is done.
    if (m_inPress)
        return;
    m_inPress = true;
    if (m_addShowsSave)
        saveNew();
    else
        startAdding();
    m_inPress = false;
}

void EditState::startAdding()
{
    m_keysWrittenWhileAdding.clear();
    // Cleared before addNew(), because onMoveRefused() may run inside it and set it.
    m_refusalAnswered = false;
    if (m_addAppendsRow && !m_rows.addNew()) {
        // The row being left was refused (its question or check already
        // showed), or the list cannot take a new row.
        if (!m_rows.isDirty() && !m_refusalAnswered)
            showSaveFailure(m_rows.lastError());
        return;
    }
    m_addShowsSave = true;
    setFieldsEditable(true);
    refreshFields();
    applyControls();
    if (!m_fields.isEmpty() && m_fields.first().widget)
        m_fields.first().widget->setFocus();
    if (m_onAddStarted)
        m_onAddStarted();
}

void EditState::saveNew()
{
    // The checks in their order; the first that fails ends the press.
    if (!runChecks(m_saveChecks))
        return;
    ErrorRecord failure = {};
    bool written = false;
    if (m_saveAction) {
        written = m_saveAction(&failure);
    } else {
        written = m_rows.writeCurrent();
        if (!written)
            failure = m_rows.lastError();
    }
    if (!written) {
        // An empty record from m_saveAction means it has spoken already; a writeCurrent() failure
        // is reported even with an empty record.
        if (!m_saveAction || failure.number != 0 || !failure.description.isEmpty())
            showSaveFailure(failure);
        // Adding stays on, with the fields unlocked, so the entry can be corrected and saved
        // again.
        return;
    }
    m_addShowsSave = false;
    m_keysWrittenWhileAdding.clear();
    setFieldsEditable(false);
    applyControls();
    // Sent after the controls have changed, so a listener already sees that Adding is over.
    emit rowSaved();
    if (m_onBrowse && !m_editShowsClose)
        m_onBrowse();
}

void EditState::pressCancelAdd()
{
    if (!m_addShowsSave)
        return;
    // Every step is attempted, whatever became of the one before.
    if (m_rows.isAddingRow())
        m_rows.cancelChanges();
    // A new row that a move already wrote is deleted again, and no other.
    const QList<QVariant> written = m_keysWrittenWhileAdding;
    m_keysWrittenWhileAdding.clear();
    for (const QVariant& key : written)
        m_rows.deleteKey(key);
    // Adding ends before moveFirst(), so that a guard call from that move uses the leave checks
    // and not the save checks.
    m_addShowsSave = false;
    setFieldsEditable(false);
    applyControls();
    m_rows.moveFirst();
    refreshFields();
    if (m_onBrowse && !m_editShowsClose)
        m_onBrowse();
}

void EditState::pressEdit()
{
    if (m_inPress || m_addShowsSave)
        return;
    if (m_rows.isEmpty())
        return;
    m_inPress = true;
    if (m_editGuard && !runChecks({m_editGuard})) {
        m_inPress = false;
        return;
    }
    if (m_editShowsClose)
        closeEditing();
    else
        startEditing();
    m_inPress = false;
}

void EditState::startEditing()
{
    m_editShowsClose = true;
    setFieldsEditable(true);
    applyControls();
    if (!m_fields.isEmpty() && m_fields.first().widget)
        m_fields.first().widget->setFocus();
    if (m_onEditStarted)
        m_onEditStarted();
}

void EditState::closeEditing()
{
    if (m_closeEditMode == CloseEditMode::LockOnly) {
        // The row's changes are written when another row becomes current
        // (with the leave checks).
        m_editShowsClose = false;
        setFieldsEditable(false);
        applyControls();
        if (m_onBrowse)
            m_onBrowse();
        return;
    }
    if (!runChecks(m_leaveChecks))
        return;
    if (m_failedUpdateKept) {
        m_failedUpdateKept = false;
        return;
    }
    m_editShowsClose = false;
    setFieldsEditable(false);
    applyControls();
    // The row is written here and now, not by moving away and back.
    ErrorRecord failure = {};
    bool written = false;
    if (m_closeEditAction) {
        written = m_closeEditAction(&failure);
    } else {
        written = m_rows.writeCurrent();
        if (!written)
            failure = m_rows.lastError();
    }
    if (!written) {
        if (m_closeEditAction && failure.number == 0 && failure.description.isEmpty())
            return; // the action showed its own message
        if (m_failedUpdateQuestion.isEmpty() || m_closeEditAction) {
            showSaveFailure(failure);
        } else {
            const DialogAnswer answer = m_dialogs.question(AppTitle(), m_failedUpdateQuestion, DialogIcon::Question,
                                                           DialogAnswer::No);
            if (answer == DialogAnswer::Yes) {
                m_rows.cancelChanges();
                m_failedUpdateKept = false;
            } else {
                m_failedUpdateKept = true;
            }
        }
    }
    if (m_onBrowse)
        m_onBrowse();
}

bool EditState::guardLeavingRow()
{
    // A new row is not written by a move without its save checks.
    if (m_addShowsSave && m_rows.isAddingRow())
        return runChecks(m_saveChecks);
    // A changed row is checked when it is left, in Editing and after a
    // Close Edit that only locked the fields.
    return runChecks(m_leaveChecks);
}

void EditState::onMoveRefused(const ErrorRecord& error, int targetRow)
{
    m_refusalAnswered = true;
    if (m_failedUpdateQuestion.isEmpty()) {
        showSaveFailure(error);
        return;
    }
    const DialogAnswer answer = m_dialogs.question(AppTitle(), m_failedUpdateQuestion, DialogIcon::Question,
                                                   DialogAnswer::No);
    if (answer != DialogAnswer::Yes) {
        m_failedUpdateKept = true;
        return;
    }
    m_failedUpdateKept = false;
    const QVariant targetKey = targetRow >= 0 ? m_rows.key(targetRow) : QVariant();
    m_rows.cancelChanges();
    if (m_addShowsSave && !m_rows.isAddingRow()) {
        // The refused row was the new one: adding ends with it.
        m_addShowsSave = false;
        setFieldsEditable(m_editShowsClose);
        applyControls();
    }
    if (targetRow >= 0) {
        const int row = m_rows.rowOfKey(targetKey);
        m_rows.moveTo(row >= 0 ? row : std::min(targetRow, m_rows.rowCount() - 1));
    }
    refreshFields();
}
