/*
 * Holds the set-up of an add and edit form: its buttons, fields, checks, texts and handlers. The
 * owner passes these in through the setters, which only store them and act on nothing. The state
 * reported is Browse throughout, and the press functions leave both state and handlers alone.
 */
#include "browse/edit_state.h"

#include "browse/grid_browse_view.h"
#include "browse/rowset.h"

#include <QAbstractButton>
#include <QWidget>

// The row set is held by reference and must outlive this object. The window is only remembered;
// ownership follows the separate parent argument.
EditState::EditState(Dialogs& dialogs, QWidget* window, RowSet& rows, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_window(window), m_rows(rows) {}
EditState::~EditState() = default;
void EditState::setCaptions(const Captions& captions) { m_captions = captions; }
void EditState::setButtons(QAbstractButton* a, QAbstractButton* e, QAbstractButton* d) { m_add = a; m_edit = e; m_delete = d; }
void EditState::setCancelAddButton(QAbstractButton* c) { m_cancelAdd = c; }
void EditState::setList(GridBrowseView* list) { m_list = list; }
// This and the next two calls add to their lists, so a widget given twice is listed twice. The
// check setters further down replace the whole list instead.
void EditState::addDisabledWhileAdding(QWidget* w) { m_disabledWhileAdding.append(w); }
void EditState::addDisabledWhileEditing(QWidget* w) { m_disabledWhileEditing.append(w); }
void EditState::addField(QWidget* field, const QString& column) { m_fields.append({field, column}); }
void EditState::setDisableFieldsWhenLocked(bool d) { m_disableLockedFields = d; }
void EditState::setSaveChecks(const QVector<EditCheck>& c) { m_saveChecks = c; }
void EditState::setLeaveChecks(const QVector<EditCheck>& c) { m_leaveChecks = c; }
void EditState::setEditGuard(EditCheck g) { m_editGuard = std::move(g); }
void EditState::setCloseEditMode(CloseEditMode m) { m_closeEditMode = m; }
void EditState::setSaveFailureText(std::function<QString(const ErrorRecord&)> t) { m_saveFailureText = std::move(t); }
void EditState::setFailedUpdateQuestion(const QString& t) { m_failedUpdateQuestion = t; }
void EditState::setAddAppendsRow(bool a) { m_addAppendsRow = a; }
void EditState::setSaveAction(WriteAction a) { m_saveAction = std::move(a); }
void EditState::setCloseEditAction(WriteAction a) { m_closeEditAction = std::move(a); }
void EditState::setOnAddStarted(std::function<void()> h) { m_onAddStarted = std::move(h); }
void EditState::setOnEditStarted(std::function<void()> h) { m_onEditStarted = std::move(h); }
void EditState::setOnBrowse(std::function<void()> h) { m_onBrowse = std::move(h); }
// The two queries below agree with this: Browse means neither adding nor editing.
EditState::State EditState::state() const { return State::Browse; }
bool EditState::isAdding() const { return false; }
bool EditState::isEditing() const { return false; }
void EditState::setButtonsAvailable(bool a) { m_buttonsAvailable = a; }
void EditState::pressAdd() {}
void EditState::pressEdit() {}
void EditState::pressCancelAdd() {}
void EditState::refreshFields() {}
