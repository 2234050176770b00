#include "widgets/inbox/keyword_editor_window.h"

#include "base/app/dialogs.h"
#include "base/app/notice.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/contacts/client_rules.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "base/inbox/keyword_table.h"
#include "widgets/app/choice_list.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/edit_state.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/grid_print.h"
#include "widgets/compose/message_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

using namespace FormControls;

namespace {

// The title shared by the refusals of Save and Save Edit; only the text below it differs.
const QString DataNotComplete = QStringLiteral("Data Not Complete");

} // namespace

KeywordEditorWindow::KeywordEditorWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("Responce KeyWord"));
    setClientSizeTwips(9795, 5835);

    m_keyword = Make<QLineEdit>(this, "Text1(1)", TwipsToPixelRect(1080, 120, 3915, 360));
    Caption(this, QStringLiteral("KeyWord"), TwipsToPixelRect(60, 180, 1000, 300), m_keyword)
        ->setObjectName(QStringLiteral("Label1(1)"));
    m_group = Make<ChoiceList>(this, "Cm1", TwipsToPixelRect(5760, 120, 3990, 360));
    Caption(this, QStringLiteral("Group"), TwipsToPixelRect(5040, 180, 700, 300), m_group)
        ->setObjectName(QStringLiteral("Label1(5)"));

    m_addButton = FormButton(this, AddButton, QStringLiteral("Add New"), TwipsToPixelRect(60, 660, 1935, 615));
    m_editButton = FormButton(this, EditButton, QStringLiteral("Edit"), TwipsToPixelRect(2040, 660, 1935, 615));
    m_deleteButton = FormButton(this, DeleteButton, QStringLiteral("Delete"), TwipsToPixelRect(4020, 660, 1935, 615));
    m_printButton = FormButton(this, PrintButton, QStringLiteral("Print"), TwipsToPixelRect(6000, 660, 1755, 615));
    m_closeButton = FormButton(this, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(7800, 660, 1935, 615));

    // The reply is saved without the blanks at its ends (KeywordEntryOf):
    // the counter counts it so.
    MessageEditorVariant editorVariant = MessageEditorVariant::KeywordEditor();
    editorVariant.trimsBlanks = true;
    m_editor = new MessageEditor(context, dialogs(), editorVariant, this);
    m_editor->setGeometry(TwipsToPixelRect(60, 1320, 9690, 2670));

    m_rows = new RowSet(*context.db, this);
    m_rows->setTable(KeywordTable::List());
    SuppressDataControlError(*m_rows);
    GridBrowseConfig config;
    config.columns = {{QStringLiteral("Key Word"), KeywordTable::Keyword},
                      {QStringLiteral("Message"), KeywordTable::Reply},
                      {QStringLiteral("Group"), KeywordTable::Group}};
    config.look = GridBrowseConfig::Look::Basic;
    config.navigator = false;
    config.accessibleName = QStringLiteral("Keywords list");
    m_list = new GridBrowseView(dialogs(), *m_rows, config, this);
    m_list->setObjectName(QStringLiteral("TDBGrid1"));
    m_list->setGeometry(TwipsToPixelRect(60, 4080, 9675, 1680));
    m_list->grid()->setColumnWidth(0, TwipsToPixels(2200));
    m_list->grid()->setColumnWidth(1, TwipsToPixels(4900));
    m_list->grid()->setColumnWidth(2, TwipsToPixels(2100));

    // The fields are not bound to the list: the window fills and reads them
    // and writes its rows itself.
    m_edit = new EditState(dialogs(), *m_rows, this);
    EditState::Captions captions;
    captions.closeEdit = QStringLiteral("Save Edit");
    m_edit->setCaptions(captions);
    m_edit->setButtons(m_addButton, m_editButton, m_deleteButton);
    m_edit->setList(m_list);
    m_edit->addDisabledWhileEditing(m_addButton);
    m_edit->addDisabledWhileEditing(m_deleteButton);
    m_edit->addDisabledWhileEditing(m_list);
    m_edit->addField(m_keyword);
    m_edit->addField(m_group);
    m_edit->addField(m_editor->textBox());
    m_edit->setAddAppendsRow(false);
    m_edit->setSaveChecks({[this] { return completeCheck(QStringLiteral("Please Complete Data First Before Save")); }});
    m_edit->setSaveAction([this](ErrorRecord* failure) { return saveNewRow(failure); });
    // Save Edit: the check, then the write of the row loaded at Edit time.
    // Both run before the window leaves Editing, so a refused write keeps
    // what was typed (the save-failure box says why).
    m_edit->setCloseEditMode(EditState::CloseEditMode::CheckAndWrite);
    m_edit->setLeaveChecks({[this] { return completeCheck(QStringLiteral("Cant Save Changes ,Complete Data First")); },
                            [this]() -> std::optional<Notice> {
                                writeEditedRow();
                                return std::nullopt;
                            }});
    m_edit->setCloseEditAction([](ErrorRecord*) { return true; });
    m_edit->setOnAddStarted([this] {
        // The toggles keep their state: pressed while browsing, they go with
        // the new row.
        m_keyword->clear();
        m_group->setText(QString());
        m_editor->clearText();
        setEditorEditable(true);
        m_keyword->setFocus();
    });
    m_edit->setOnEditStarted([this] {
        m_editKey = m_rows->currentKey();
        MakeEdit();
        setEditorEditable(true);
        m_keyword->setFocus();
    });
    m_edit->setOnBrowse([this] {
        emptyFields();
        ResetTool();
        setEditorEditable(false);
        m_editKey = QVariant();
    });

    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        DeleteRowQuestion question; // asked also on an empty list
        if (ConfirmDeleteRow(dialogs(), *m_rows, question))
            m_list->showCurrentRow();
    });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printPressed(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });

    WindowLook::Apply(this);
    const QFont bold = WindowLook::FieldFont();
    m_keyword->setFont(bold);
    m_group->setFont(bold);
}

KeywordEditorWindow::~KeywordEditorWindow() = default;

void KeywordEditorWindow::Load()
{
    runLoad([this] {
        const QStringList groups = ClientRules::GroupNames(*m_context.db);
        m_group->setChoices(groups);
        if (groups.isEmpty()) {
            ShowNotice(dialogs(), ClientRules::NoGroupsNotice());
            m_edit->setButtonsAvailable(false);
            m_printButton->setEnabled(false);
        } else {
            m_group->setPosition(0);
        }
        m_rows->load();
        m_list->showCurrentRow();
        setEditorEditable(false);
        m_editor->resetStatus();
    });
}

void KeywordEditorWindow::ResetTool()
{
    m_editor->resetStatus();
    for (int number : {EditorButton::Flash, EditorButton::Long, EditorButton::Unicode})
        m_editor->setToggleState(number, false);
}

void KeywordEditorWindow::MakeEdit()
{
    if (!m_rows->hasCurrentRow())
        return;
    m_keyword->setText(DbText(m_rows->currentValue(KeywordTable::Keyword)));
    // A group deleted since still shows its name, and is kept by Save Edit.
    m_group->setText(DbText(m_rows->currentValue(KeywordTable::Group)));
    m_editor->setPlainText(DbText(m_rows->currentValue(KeywordTable::Reply)));
    const bool flash = DbNumber(m_rows->currentValue(KeywordTable::Flash)) == 1;
    m_editor->setToggleState(EditorButton::Flash, flash);
    m_editor->setToggleState(EditorButton::Long, DbNumber(m_rows->currentValue(KeywordTable::Long)) == 1);
    m_editor->setToggleState(EditorButton::Unicode, DbNumber(m_rows->currentValue(KeywordTable::Unicode)) == 1);
    // The values the editor shows after a click on each toggle.
    m_editor->recount();
    if (QLabel* options = m_editor->optionsLabel())
        options->setText(flash ? QStringLiteral("Flash SMS") : QString());
}

KeywordEntry KeywordEditorWindow::entryOfFields() const
{
    return KeywordEntryOf(m_keyword->text(), m_editor->plainText(), m_group->text(), m_editor->toggles());
}

std::optional<Notice> KeywordEditorWindow::completeCheck(const QString& text) const
{
    if (KeywordEntryComplete(entryOfFields()))
        return std::nullopt;
    return Notice{DataNotComplete, text, DialogIcon::Information};
}

bool KeywordEditorWindow::saveNewRow(ErrorRecord* failure)
{
    try {
        const qint64 key = KeywordTable::Insert(*m_context.db, entryOfFields());
        reloadList(key);
        return true;
    } catch (const AppError& error) {
        *failure = error.record();
        return false;
    }
}

void KeywordEditorWindow::writeEditedRow()
{
    // Throws AppError when refused: the check then fails with the
    // save-failure box and the window stays in Editing.
    KeywordTable::Update(*m_context.db, m_editKey.toLongLong(), entryOfFields());
    reloadList(m_editKey);
}

void KeywordEditorWindow::reloadList(const QVariant& currentKey)
{
    m_rows->load();
    const int row = m_rows->rowOfKey(currentKey);
    if (row >= 0)
        m_rows->moveTo(row);
    m_list->showCurrentRow();
}

void KeywordEditorWindow::emptyFields()
{
    m_keyword->clear();
    m_editor->clearText();
    m_group->setText(QString());
}

void KeywordEditorWindow::setEditorEditable(bool editable)
{
    m_editor->setTextEditable(editable);
    WindowLook::SetEditable(m_editor->textBox(), editable);
}

void KeywordEditorWindow::printPressed()
{
    // The grid has no caption: the page header is empty.
    GridPrintPreview(*m_list, QString());
}
