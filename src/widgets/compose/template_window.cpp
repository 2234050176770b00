#include "widgets/compose/template_window.h"

#include "base/app/dialogs.h"
#include "base/app/notice.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/compose/templates.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/edit_state.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/grid_group_view.h"
#include "widgets/browse/grid_print.h"
#include "widgets/compose/message_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

using namespace FormControls;

namespace {

// The window's two check boxes: orange, dark blue bold captions.
void OrangeCheckBox(QCheckBox* check)
{
    QPalette palette = check->palette();
    palette.setColor(QPalette::Window, QColor(255, 189, 105));
    palette.setColor(QPalette::Button, QColor(255, 189, 105));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    check->setPalette(palette);
    // The orange is painted only because the Window role is chosen here and auto-fill is switched
    // on; the palette colours alone would not fill the box.
    check->setBackgroundRole(QPalette::Window);
    check->setAutoFillBackground(true);
    QFont font = WindowLook::FieldFont();
    font.setPointSizeF(8.25);
    check->setFont(font);
    // Comes after the font change, because the size hint depends on the font. It replaces the
    // width and height the box was created with; its position stays.
    check->adjustSize();
}

} // namespace

TemplateWindow::TemplateWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("Note Template"));
    setClientSizeTwips(9615, 7215);

    m_cancelButton = FormButton(this, CancelButton, QStringLiteral("Cancel"), TwipsToPixelRect(60, 90, 870, 495));
    m_addButton = FormButton(this, AddButton, QStringLiteral("Add New"), TwipsToPixelRect(960, 60, 1695, 555));
    m_editButton = FormButton(this, EditButton, QStringLiteral("Edit"), TwipsToPixelRect(2700, 60, 1515, 555));
    m_deleteButton = FormButton(this, DeleteButton, QStringLiteral("Delete"), TwipsToPixelRect(4260, 60, 1635, 555));
    m_printButton = FormButton(this, PrintButton, QStringLiteral("Print Table"), TwipsToPixelRect(5940, 60, 1875, 555));
    m_closeButton = FormButton(this, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(7860, 60, 1635, 555));

    m_id = Make<QLineEdit>(this, "Text1(0)", TwipsToPixelRect(420, 720, 1215, 360));
    m_id->setAlignment(Qt::AlignCenter);
    // Never edited here: locked, as every field outside the editing states.
    WindowLook::SetEditable(m_id, false);
    Caption(this, QStringLiteral("ID"), TwipsToPixelRect(60, 780, 345, 300), m_id);
    m_name = Make<QLineEdit>(this, "Text1(2)", TwipsToPixelRect(3480, 720, 5535, 360));
    Caption(this, QStringLiteral("Template Name"), TwipsToPixelRect(1680, 780, 1785, 300), m_name);

    m_editor = new MessageEditor(context, dialogs(), MessageEditorVariant::TemplateWindow(), this);
    m_editor->move(TwipsToPixelRect(90, 1380, 0, 0).topLeft());
    Caption(this, QStringLiteral("Template"), TwipsToPixelRect(90, 1110, 1200, 270), m_editor->textBox());

    m_tabs = Make<QTabWidget>(this, "TabControl1", TwipsToPixelRect(60, 3540, 9465, 3585));
    auto* page = new QWidget;
    m_tabs->addTab(page, QStringLiteral("List"));

    m_rows = new RowSet(*context.db, this);
    m_rows->setTable(TemplateStore::List());
    m_rows->setSortColumns({TemplateStore::Key, TemplateStore::Name});
    m_rows->setOrder(TemplateStore::Name);
    SuppressDataControlError(*m_rows);

    GridBrowseConfig config;
    config.columns = {{QStringLiteral("ID"), TemplateStore::Key},
                      {QStringLiteral("Template Name"), TemplateStore::Name}};
    config.look = GridBrowseConfig::Look::AlternatingWithSortHeadings;
    config.filter = true;
    config.sortable = true;
    config.navigator = true;
    config.counter = true;
    config.initialSortField = TemplateStore::Name;
    config.accessibleName = QStringLiteral("Templates list");
    m_list = new GridBrowseView(dialogs(), *m_rows, config, page);
    m_list->setObjectName(QStringLiteral("TDBGrid1"));
    m_list->setGeometry(TwipsToPixelRect(180, 1080, 9180, 2340));
    PlaceNavigator(m_list->navigator(), page, TwipsToPixelRect(180, 540, 1740, 390));
    m_groupView = new GridGroupView(*m_list);

    m_filterCheck = FilterCheckBox(page, TwipsToPixelRect(2040, 555, 800, 300));
    OrangeCheckBox(m_filterCheck);
    m_groupCheck = Make<QCheckBox>(page, "Ch2", TwipsToPixelRect(2940, 555, 800, 300));
    m_groupCheck->setText(QStringLiteral("Group"));
    OrangeCheckBox(m_groupCheck);
    auto* clear = FormButton(page, ClearSearchButton, QStringLiteral("Clear"), TwipsToPixelRect(3900, 540, 975, 390));
    m_number = Make<QLineEdit>(page, "Text2", TwipsToPixelRect(4980, 555, 1365, 375));
    m_number->setAccessibleName(QStringLiteral("Template number to search for"));
    auto* search = FormButton(page, IdSearchButton, QStringLiteral("ID Search"),
                              TwipsToPixelRect(6480, 540, 1395, 390));
    auto* refreshButton = FormButton(page, RefreshButton, QStringLiteral("Refresh"),
                                     TwipsToPixelRect(7980, 540, 1335, 390));
    m_list->bindFilterCheckBox(m_filterCheck);
    m_list->bindClearButton(clear);
    connect(m_groupCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_groupView->setGroupingCaption(QString());
        m_groupView->setGroupViewOn(on);
    });
    connect(search, &QPushButton::clicked, this, [this] { idSearch(); });
    connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });

    m_edit = new EditState(dialogs(), *m_rows, this);
    m_edit->setButtons(m_addButton, m_editButton, m_deleteButton);
    m_edit->setCancelAddButton(m_cancelButton);
    m_edit->setList(m_list);
    // Editing locks Add New, Delete and the list, as adding does.
    m_edit->addDisabledWhileEditing(m_addButton);
    m_edit->addDisabledWhileEditing(m_deleteButton);
    m_edit->addDisabledWhileEditing(m_list);
    m_edit->addField(m_name, TemplateStore::Name);
    // The body is bound here, as RTF; the controller only locks it.
    m_edit->addField(m_editor->textBox());
    m_edit->setSaveChecks({[this]() -> std::optional<Notice> {
        // Exactly empty: a name of blanks is a name.
        if (m_name->text().isEmpty())
            return Notice::info(QStringLiteral("Please Complete Data First"));
        return std::nullopt;
    }});
    // Close Edit writes the row at once, so nothing changed waits unseen.
    m_edit->setCloseEditMode(EditState::CloseEditMode::CheckAndWrite);
    m_edit->setSaveFailureText(
        [](const ErrorRecord& record) { return TemplateStore::SaveFailureText(record.description); });
    m_edit->setFailedUpdateQuestion(QString());
    // The toolbar changes the body only while it can be edited.
    connect(m_edit, &EditState::stateChanged, this, [this](EditState::State state) {
        if (state == EditState::State::Browse)
            DoDisable();
        else
            DoEdit();
    });

    connect(m_rows, &RowSet::currentRowChanged, this, [this] { showCurrentBody(true); });
    connect(m_rows, &RowSet::reset, this, [this] { showCurrentBody(true); });
    // Values of the current row changed elsewhere (a cancel, a write): the
    // editor follows unless it made the change itself.
    connect(m_rows, &RowSet::rowValuesChanged, this, [this](int row) {
        if (row == m_rows->currentRow() && !m_writingBody)
            showCurrentBody(false);
    });
    connect(m_editor, &MessageEditor::textChanged, this, &TemplateWindow::bodyEdited);

    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        DeleteRowQuestion question;
        question.reportFailure = true;
        ConfirmDeleteRow(dialogs(), *m_rows, question);
    });
    connect(m_printButton, &QPushButton::clicked, this,
            [this] { GridPrintPreview(*m_list, QStringLiteral("Note Template"), 1); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });

    WindowLook::Apply(this);
    OrangeCheckBox(m_filterCheck);
    OrangeCheckBox(m_groupCheck);
    DoDisable();
    // Every key reaches the window first: Enter moves to the next control.
    qApp->installEventFilter(this);
}

TemplateWindow::~TemplateWindow() = default;

void TemplateWindow::Load()
{
    runLoad([this] {
        m_rows->load();
        m_list->showCurrentRow();
        m_editor->counterBox()->clear();
        DoDisable();
    });
}

void TemplateWindow::DoEdit()
{
    WindowLook::SetEditable(m_name, true);
    WindowLook::SetEditable(m_editor->textBox(), true);
    m_editor->setTextEditable(true);
}

void TemplateWindow::DoDisable()
{
    // Locked fields stay enabled, dark on white, as in the list windows.
    WindowLook::SetEditable(m_name, false);
    WindowLook::SetEditable(m_editor->textBox(), false);
    m_editor->setTextEditable(false);
}

void TemplateWindow::showCurrentBody(bool always)
{
    const bool hasRow = m_rows->hasCurrentRow();
    const QVariant key = hasRow ? m_rows->currentKey() : QVariant();
    m_id->setText(key.isValid() && !key.isNull() ? key.toString() : QString());
    const QVariant stored = hasRow ? m_rows->currentValue(TemplateStore::Body) : QVariant();
    const QString body = stored.isNull() ? QString() : stored.toString();
    if (!always && body == m_bodyShown)
        return;
    m_showingBody = true;
    m_editor->setRichText(body);
    m_bodyShown = body;
    m_showingBody = false;
}

void TemplateWindow::bodyEdited()
{
    if (m_showingBody || m_edit->state() == EditState::State::Browse || !m_rows->hasCurrentRow())
        return;
    const QString body = m_editor->richText();
    m_bodyShown = body;
    m_writingBody = true;
    m_rows->setValue(TemplateStore::Body, body);
    m_writingBody = false;
}

void TemplateWindow::idSearch()
{
    // A new row is saved or cancelled before the list moves.
    if (m_edit->isAdding() || m_rows->isEmpty())
        return;
    const QString text = m_number->text().trimmed();
    bool ok = !text.isEmpty();
    for (const QChar c : text)
        ok = ok && c.isDigit() && c.unicode() < 0x80;
    const qint64 number = ok ? text.toLongLong(&ok) : 0;
    if (!ok)
        return; // no whole number: no search
    if (!m_rows->moveFirst())
        return;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_rows->key(row).toLongLong() == number) {
            m_rows->moveTo(row);
            return;
        }
    }
    m_rows->moveLast();
}

void TemplateWindow::refresh()
{
    if (m_edit->isAdding())
        return;
    // An edited row is written first, as leaving it would; when it cannot
    // be, the list is not read again.
    if (m_rows->isDirty() && !m_rows->writeCurrent())
        return;
    m_list->clearFilter();
    m_rows->setOrder(QString());
    try {
        m_rows->load();
    } catch (const AppError&) {
        // Failures of Refresh are ignored.
    }
}

bool TemplateWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && widget && isAncestorOf(widget)) {
            // Enter is a Tab here, in every control, the template text too.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &tab);
            return true;
        }
    }
    return PelloraWindow::eventFilter(watched, event);
}
