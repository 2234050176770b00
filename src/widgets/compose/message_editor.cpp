#include "widgets/compose/message_editor.h"

#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/product.h"
#include "base/app/twips.h"
#include "base/compose/rtf_codec.h"
#include "base/compose/templates.h"
#include "base/device/device_settings.h"
#include "base/device/gsm_device.h"
#include "base/outbox/quick_send.h"
#include "widgets/app/app_context.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/compose/template_list_box.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Fractions are cut off towards zero, not rounded; the variants below pass whole twips, so they
// lose nothing.
QRect Twips(double left, double top, double width, double height)
{
    return QRect(int(left), int(top), int(width), int(height));
}

QRect ToPixels(const QRect& twips)
{
    return TwipsToPixelRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// Both ends of a range are included: {{1, 9}, {12, 16}} gives the fourteen numbers 1 to 9 and 12
// to 16. A range whose first number exceeds its last adds nothing.
QList<int> Numbers(std::initializer_list<std::pair<int, int>> ranges)
{
    QList<int> numbers;
    for (const auto& [first, last] : ranges)
        for (int n = first; n <= last; ++n)
            numbers.append(n);
    return numbers;
}

// The starting point of the variants with a group box. It sets only size and places, so callers
// still have to choose the button count, the shown numbers and the counter rule.
MessageEditorVariant StandardForm()
{
    MessageEditorVariant v;
    v.width = 9690;
    v.height = 2670;
    v.toolbar = Twips(120, 180, 9420, 630);
    v.textBox = Twips(135, 855, 7785, 1710);
    v.statusBox = Twips(7980, 780, 1575, 1755);
    return v;
}

// A null toolTip or icon means that the property is left unset on the button. The toggle flag
// makes the button checkable, which isPressed() and setToggleState() require.
struct ButtonSpec {
    int number;
    const char* toolTip;
    const char* accessibleName;
    const char* icon;
    bool toggle;
};

// The numbers must ascend from 1 without gaps. buildToolbar() stops at the first number above
// numberCount, and button() finds number n at position n - 1, so a skipped or moved row would make
// lookups return the wrong button.
const ButtonSpec Buttons[] = {
    {1, "Add Variables To SMS Message", "Add Variables To SMS Message", "variables", false},
    {2, "Add Symbols To SMS Message", "Add Symbols To SMS Message", "symbols", false},
    {3, "Cut", "Cut", "cut", false},
    {4, "Copy", "Copy", "copy", false},
    {5, "Paste", "Paste", "paste", false},
    {6, "Delete", "Delete", "delete", false},
    {7, "Left", "Left", "left", false},
    {8, "Right", "Right", "right", false},
    {9, "Test Message", "Test Message", "test", false},
    {10, "Print Message", "Print Message", nullptr, false},
    {11, "Setting", "Setting", nullptr, false},
    {12, "Flash SMS", "Flash SMS", "flash", true},
    {13, "Long SMS", "Long SMS", "long", true},
    {14, nullptr, "Unicode SMS", "unicode", true},
    {15, "Select Template", "Select Template", "select_template", false},
    {16, "Save To Template", "Save To Template", "save_template", false},
};

struct MenuSpec {
    const char* text;
    const char* key;
};

// The key, not the position, decides what is inserted: Phone stands second but carries A7. Items
// can be reordered freely as long as each key keeps its entry in MenuItemText().
const MenuSpec VariableItems[] = {
    {"Name", "A1"},    {"Phone", "A7"},   {"Field 1", "A2"}, {"Field 2", "A3"},
    {"Field 3", "A4"}, {"Field 4", "A5"}, {"Field 5", "A6"},
};

const MenuSpec SymbolItems[] = {
    {"$", "B1"}, {"@", "B2"}, {"\u00a3", "B3"}, {"\u00a5", "B4"}, {"\u20ac", "B5"},
};

// The buttons and menus that change the text.
bool ChangesText(int number)
{
    // setTextEditable() disables exactly these buttons. Copy, Test Message, Save To Template and
    // the toggles are left out because they leave the text as it is, so they stay usable in a
    // read-only editor.
    switch (number) {
    case EditorButton::Variables:
    case EditorButton::Symbols:
    case EditorButton::Cut:
    case EditorButton::Paste:
    case EditorButton::Delete:
    case EditorButton::Left:
    case EditorButton::Right:
    case EditorButton::SelectTemplate: return true;
    default: return false;
    }
}

// A selection's text with its paragraph breaks as "\n".
QString PlainSelection(const QTextCursor& cursor)
{
    // Qt joins selected paragraphs with U+2029 and marks line breaks inside a paragraph with
    // U+2028. Without the replacements, other programs would receive those characters from the
    // clipboard in place of newlines.
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// The message box: takes only plain text from outside, whatever the
// clipboard or a drop offers.
class MessageTextBox : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    // Keyboard pastes and drops come through these two overrides. An image without text is
    // refused, and from formatted content only the text is taken, so no foreign fonts or pictures
    // enter the document.
    bool canInsertFromMimeData(const QMimeData* source) const override { return source->hasText(); }
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source->hasText())
            textCursor().insertText(source->text());
    }
};

} // namespace

// ---- variants ----

MessageEditorVariant MessageEditorVariant::SmsComposer()
{
    MessageEditorVariant v = StandardForm();
    v.numberCount = 16;
    v.shown = Numbers({{1, 9}, {12, 16}});
    v.counter = CounterRule::AsSent;
    return v;
}

MessageEditorVariant MessageEditorVariant::ReminderComposer()
{
    // The SMS form made 1500 twips wider: the toolbar grows from 9420 to 10920, the text box from
    // 7785 to 9285, and the status box moves right from 7980 to 9480.
    MessageEditorVariant v = SmsComposer();
    v.width = 11190;
    v.toolbar = Twips(120, 180, 10920, 630);
    v.textBox = Twips(135, 855, 9285, 1710);
    v.statusBox = Twips(9480, 780, 1575, 1755);
    return v;
}

MessageEditorVariant MessageEditorVariant::WapComposer()
{
    MessageEditorVariant v = SmsComposer();
    v.shown = Numbers({{1, 9}, {14, 16}});
    v.counter = CounterRule::WapPush;
    v.height = 3030;
    v.toolbar = Twips(180, 180, 9420, 630);
    v.textBox = Twips(135, 1215, 7785, 1710);
    v.statusBox = Twips(7980, 1140, 1575, 1755);
    return v;
}

MessageEditorVariant MessageEditorVariant::TemplateWindow()
{
    // The window places the editor at 90, 1380: the toolbar then stands at
    // 120, 1380 and the text box at 90, 1980 of the window.
    MessageEditorVariant v;
    v.numberCount = 14;
    v.shown = Numbers({{1, 8}});
    v.counter = CounterRule::TemplateLength;
    v.statusRows = false;
    v.groupBox = false;
    v.width = 9450;
    v.height = 2055;
    v.toolbar = Twips(30, 0, 9420, 630);
    v.textBox = Twips(0, 600, 9420, 1455);
    // Unlike the other places, this one is relative to the toolbar, since the counter box is
    // created as its child. With the toolbar at 30, the box starts at 7650 twips within the
    // editor.
    v.counterBox = Twips(7620, 120, 1515, 255);
    return v;
}

MessageEditorVariant MessageEditorVariant::QuickSend()
{
    MessageEditorVariant v = StandardForm();
    v.numberCount = 14;
    v.shown = Numbers({{2, 8}, {12, 14}});
    v.counter = CounterRule::AsSent;
    v.trimsBlanks = true;
    return v;
}

MessageEditorVariant MessageEditorVariant::KeywordEditor()
{
    MessageEditorVariant v = StandardForm();
    v.numberCount = 14;
    v.shown = Numbers({{1, 8}, {12, 14}});
    v.counter = CounterRule::AsSent;
    return v;
}

// ---- the editor ----

MessageEditor::MessageEditor(AppContext& context, Dialogs& dialogs, const MessageEditorVariant& variant,
                             QWidget* parent)
    : QWidget(parent), m_context(context), m_dialogs(dialogs), m_variant(variant)
{
    setObjectName(QStringLiteral("MessageEditor"));
    resize(TwipsToPixelSize(variant.width, variant.height));
    QWidget* holder = this;
    if (variant.groupBox) {
        m_group = new QGroupBox(this);
        m_group->setObjectName(QStringLiteral("GroupBox1"));
        m_group->setGeometry(0, 0, width(), height());
        holder = m_group;
    }

    m_toolbar = new QToolBar(holder);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setAccessibleName(QStringLiteral("Message toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setGeometry(ToPixels(variant.toolbar));
    buildToolbar();

    m_text = new MessageTextBox(holder);
    m_text->setObjectName(QStringLiteral("Rb1"));
    m_text->setAccessibleName(QStringLiteral("Message text"));
    m_text->setAcceptRichText(false);
    m_text->setTabChangesFocus(true);
    m_text->setGeometry(ToPixels(variant.textBox));
    connect(m_text->document(), &QTextDocument::contentsChanged, this, &MessageEditor::contentChanged);

    if (variant.statusRows)
        buildStatusRows(holder);
    if (variant.counter == CounterRule::TemplateLength) {
        m_counterBox = new QLineEdit(m_toolbar);
        m_counterBox->setObjectName(QStringLiteral("Text3"));
        m_counterBox->setAccessibleName(QStringLiteral("Characters"));
        m_counterBox->setReadOnly(true);
        m_counterBox->setFrame(false);
        m_counterBox->setFocusPolicy(Qt::NoFocus);
        QPalette palette = m_counterBox->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        m_counterBox->setPalette(palette);
        m_counterBox->setGeometry(ToPixels(variant.counterBox));
    }
    normaliseAlignment();
    resetStatus();
}

MessageEditor::~MessageEditor() = default;

void MessageEditor::buildToolbar()
{
    for (const ButtonSpec& spec : Buttons) {
        if (spec.number > m_variant.numberCount)
            break;
        auto* button = new QToolButton(m_toolbar);
        button->setObjectName(QStringLiteral("Button%1").arg(spec.number));
        if (spec.toolTip)
            button->setToolTip(QString::fromUtf8(spec.toolTip));
        button->setAccessibleName(QString::fromUtf8(spec.accessibleName));
        if (spec.icon)
            button->setIcon(QIcon(QStringLiteral(":/resources/editor/%1.svg").arg(QLatin1String(spec.icon))));
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        button->setCheckable(spec.toggle);
        button->setFocusPolicy(Qt::NoFocus);
        QAction* place = m_toolbar->addWidget(button);
        // Visibility is set on the action that addWidget() returns, because a toolbar lays out its
        // widgets by their actions and hiding the button itself would not hold.
        place->setVisible(m_variant.shows(spec.number));
        // Hidden buttons are stored as well, so that position and number stay matched.
        m_buttons.append(button);
        const int number = spec.number;
        // clicked is emitted after a checkable button has flipped, so runButton() reads the new
        // state of a toggle, not the old one.
        connect(button, &QToolButton::clicked, this, [this, number] { runButton(number); });
    }
    auto makeMenu = [this](const MenuSpec* items, size_t count, const QString& name) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        for (size_t i = 0; i < count; ++i) {
            QAction* action = menu->addAction(QString::fromUtf8(items[i].text));
            const QString key = QString::fromLatin1(items[i].key);
            action->setObjectName(key);
            action->setData(key);
            connect(action, &QAction::triggered, this, [this, key] { chooseMenuItem(key); });
        }
        return menu;
    };
    m_variablesMenu = makeMenu(VariableItems, std::size(VariableItems), QStringLiteral("VariablesMenu"));
    m_symbolsMenu = makeMenu(SymbolItems, std::size(SymbolItems), QStringLiteral("SymbolsMenu"));
    // Their menus open from the drop-down arrow; a click on the button
    // itself does nothing.
    if (QToolButton* variables = button(EditorButton::Variables)) {
        variables->setMenu(m_variablesMenu);
        variables->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (QToolButton* symbols = button(EditorButton::Symbols)) {
        symbols->setMenu(m_symbolsMenu);
        symbols->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void MessageEditor::buildStatusRows(QWidget* parent)
{
    m_statusBox = new QGroupBox(parent);
    m_statusBox->setObjectName(QStringLiteral("GroupBox2"));
    m_statusBox->setGeometry(ToPixels(m_variant.statusBox));
    const char* captions[] = {"Encoding:", "Characters:", "Options:"};
    for (int row = 0; row < 3; ++row) {
        auto* caption = new QLabel(QString::fromLatin1(captions[row]), m_statusBox);
        caption->setTextFormat(Qt::PlainText);
        caption->move(TwipsToPixels(120), TwipsToPixels(240 + 480 * row));
        auto* value = new QLabel(m_statusBox);
        value->setObjectName(QStringLiteral("Label2(%1)").arg(row));
        value->setTextFormat(Qt::PlainText);
        value->move(TwipsToPixels(120), TwipsToPixels(480 + 480 * row));
        caption->setBuddy(value);
        FormControls::TellsItsText(value, QString::fromLatin1(captions[row]).chopped(1));
        m_statusCaptions.append(caption);
        (row == 0 ? m_encoding : row == 1 ? m_counter : m_options) = value;
    }
    applyOwnLook();
}

void MessageEditor::applyOwnLook()
{
    // Bold 8.25 blue, sized to the text, without background: the window's
    // look gives labels its field font, so this runs again when shown.
    QFont font = WindowLook::FieldFont();
    font.setPointSizeF(8.25);
    QList<QLabel*> labels = m_statusCaptions;
    labels << m_encoding << m_counter << m_options;
    for (QLabel* label : labels) {
        // A variant without status rows has no captions and leaves the three value pointers null,
        // yet resetStatus() and the Polish event still call this method.
        if (!label)
            continue;
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, WindowLook::LabelText);
        label->setPalette(palette);
        label->setAutoFillBackground(false);
        // No layout manages these labels, so a longer text would be cut off unless the label is
        // resized after its text or font changes.
        label->adjustSize();
    }
}

bool MessageEditor::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        applyOwnLook();
    return QWidget::event(event);
}

QToolButton* MessageEditor::button(int number) const
{
    // Numbers count from 1. With a numberCount of 14, button(14) is the last entry and button(15)
    // is null, so callers must test the result before using it.
    if (number < 1 || number > m_buttons.size())
        return nullptr;
    return m_buttons[number - 1];
}

// ---- text ----

QString MessageEditor::plainText() const
{
    // Paragraph ends and line breaks inside a paragraph both come out as "\n": paragraphs "a" and
    // "b" give "a\nb". An empty document still has one block, which gives an empty string.
    QStringList lines;
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next()) {
        QString line = block.text();
        line.replace(QChar::LineSeparator, u'\n');
        lines.append(line);
    }
    return lines.join(u'\n');
}

void MessageEditor::setPlainText(const QString& text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(normalised);
    normaliseAlignment();
}

QString MessageEditor::richText() const
{
    // Only text and alignment go into the stored form; character formatting is not written.
    RtfDocument document;
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next()) {
        RtfParagraph paragraph;
        paragraph.text = block.text();
        paragraph.text.replace(QChar::LineSeparator, u'\n');
        const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // The test is bit by bit because the absolute flag may be set beside the direction. A left
        // paragraph matches no branch and keeps the initial align of RtfParagraph.
        if (align & Qt::AlignRight)
            paragraph.align = RtfParagraph::Align::Right;
        else if (align & Qt::AlignHCenter)
            paragraph.align = RtfParagraph::Align::Center;
        else if (align & Qt::AlignJustify)
            paragraph.align = RtfParagraph::Align::Justify;
        document.paragraphs.append(paragraph);
    }
    return WriteRtf(document);
}

void MessageEditor::setRichText(const QString& stored)
{
    // Parsed before the box is cleared, so a parser that throws would leave the present message in
    // place.
    const RtfDocument document = ReadRtf(stored);
    {
        // One content change for the whole body.
        m_loading = true;
        m_text->clear();
        QTextCursor cursor(m_text->document());
        cursor.beginEditBlock();
        bool first = true;
        for (const RtfParagraph& paragraph : document.paragraphs) {
            QTextBlockFormat format;
            switch (paragraph.align) {
            case RtfParagraph::Align::Right: format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
            case RtfParagraph::Align::Center: format.setAlignment(Qt::AlignHCenter); break;
            case RtfParagraph::Align::Justify: format.setAlignment(Qt::AlignJustify); break;
            case RtfParagraph::Align::Left: format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
            }
            // clear() leaves one empty block, and the first paragraph takes it over. Inserting a
            // block for it too would put an empty line above the message.
            if (first)
                cursor.setBlockFormat(format);
            else
                cursor.insertBlock(format);
            first = false;
            QString text = paragraph.text;
            // insertText() would start a new paragraph at "\n". The line separator keeps the break
            // inside this paragraph, mirroring the replacement made in richText().
            text.replace(u'\n', QChar::LineSeparator);
            cursor.insertText(text);
        }
        cursor.endEditBlock();
        m_loading = false;
    }
    // The signals during loading were ignored, so the alignment pass, the count and textChanged
    // are run here once. m_loading has to be false again by now, or this call would return at
    // once.
    contentChanged();
}

// Does not look at m_editable, so the program can clear a read-only box; the Delete button makes
// that test itself in runButton().
void MessageEditor::clearText()
{
    m_text->clear();
    normaliseAlignment();
}

// ---- toggles ----

MessageToggles MessageEditor::toggles() const
{
    // A toggle that the variant never built counts as not pressed, so callers need not know which
    // buttons exist.
    return MessageToggles{isPressed(EditorButton::Flash), isPressed(EditorButton::Long),
                          isPressed(EditorButton::Unicode)};
}

bool MessageEditor::isPressed(int number) const
{
    const QToolButton* b = button(number);
    return b && b->isCheckable() && b->isChecked();
}

void MessageEditor::setToggleState(int number, bool pressed)
{
    QToolButton* b = button(number);
    if (!b || !b->isCheckable())
        return;
    // Nothing reacts to a state set from code: setChecked() emits no clicked, and the blocker
    // holds back toggled. The status texts therefore stay as they were.
    const QSignalBlocker blocker(b);
    b->setChecked(pressed);
}

// ---- status ----

void MessageEditor::resetStatus()
{
    // Writes the opening texts only; the message and the toggle buttons are left alone. Parts that
    // the variant lacks are null and skipped.
    if (m_encoding)
        m_encoding->setText(QStringLiteral("GSM 7 Bit"));
    if (m_counter)
        m_counter->setText(OpeningCounterText());
    if (m_options)
        m_options->setText(QString());
    if (m_counterBox)
        m_counterBox->clear();
    applyOwnLook();
}

void MessageEditor::setTextEditable(bool editable)
{
    // setReadOnly() stops the user's typing but not changes made from code, so the flag is kept
    // for the commands, menus and template choice to test for themselves.
    m_editable = editable;
    m_text->setReadOnly(!editable);
    for (int number = 1; number <= m_buttons.size(); ++number)
        if (ChangesText(number))
            m_buttons[number - 1]->setEnabled(editable);
}

// ---- operations ----

void MessageEditor::clickButton(int number)
{
    QToolButton* b = button(number);
    if (!b || !b->isEnabled())
        return;
    // click() flips a toggle and emits clicked, as the mouse does.
    b->click();
}

void MessageEditor::runButton(int number)
{
    switch (number) {
    case EditorButton::Cut: cut(); break;
    case EditorButton::Copy: copy(); break;
    case EditorButton::Paste: paste(); break;
    case EditorButton::Delete:
        if (m_editable)
            clearText();
        break;
    case EditorButton::Left: alignSelection(false); break;
    case EditorButton::Right: alignSelection(true); break;
    case EditorButton::TestMessage: emit testMessageRequested(); break;
    case EditorButton::Flash:
        if (m_options)
            m_options->setText(isPressed(EditorButton::Flash) ? QStringLiteral("Flash SMS") : QString());
        applyOwnLook();
        break;
    case EditorButton::Long:
    case EditorButton::Unicode:
        // Both change how the text goes out.
        recount();
        break;
    case EditorButton::SelectTemplate:
        if (m_templateList && m_editable)
            m_templateList->showList();
        break;
    case EditorButton::SaveToTemplate: saveToTemplate(); break;
    default:
        // 1 and 2 act through their menus; 10 and 11 show nothing.
        break;
    }
}

QString MessageEditor::MenuItemText(const QString& key)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("A1"), QStringLiteral("~Name~")},
        {QStringLiteral("A7"), QStringLiteral("~Phone~")},
        {QStringLiteral("A2"), QStringLiteral("~Field 1~")},
        {QStringLiteral("A3"), QStringLiteral("~Field 2~")},
        {QStringLiteral("A4"), QStringLiteral("~Field 3~")},
        {QStringLiteral("A5"), QStringLiteral("~Field 4~")},
        {QStringLiteral("A6"), QStringLiteral("~Field 5~")},
        {QStringLiteral("B1"), QStringLiteral("$")},
        {QStringLiteral("B2"), QStringLiteral("@")},
        {QStringLiteral("B3"), QStringLiteral("\u00a3")},
        {QStringLiteral("B4"), QStringLiteral("\u00a5")},
        // The euro sign the item shows.
        {QStringLiteral("B5"), QStringLiteral("\u20ac")},
    };
    // An unknown key gives an empty string, which chooseMenuItem() takes as nothing to insert.
    return texts.value(key);
}

void MessageEditor::chooseMenuItem(const QString& key)
{
    if (!m_editable)
        return;
    const QString piece = MenuItemText(key);
    // Appended at the end, never at the caret; the content becomes plain
    // text, so earlier formatting goes.
    if (!piece.isEmpty())
        setPlainText(plainText() + piece);
    // Replacing the whole text puts the caret back at the start, so it is moved to the end, where
    // typing can go on after the new piece. With "Hi " in the box, key A1 leaves "Hi ~Name~" and
    // the caret behind it.
    QTextCursor cursor = m_text->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_text->setTextCursor(cursor);
}

void MessageEditor::setTemplateList(TemplateListBox* list)
{
    m_templateList = list;
    if (list)
        connect(list, &TemplateListBox::templateChosen, this, [this](const QString& body) {
            // Tested when a template is chosen, not when the list is connected, because the editor
            // may have become read-only in between. Connect a list only once, since a second call
            // would load each chosen body twice.
            if (m_editable)
                setRichText(body);
        });
}

TemplateListBox* MessageEditor::templateList() const
{
    return m_templateList;
}

void MessageEditor::cut()
{
    if (!m_editable)
        return;
    // With nothing selected, the clipboard is still cleared and given an empty text, and the
    // message stays unchanged.
    QTextCursor cursor = m_text->textCursor();
    const QString selected = PlainSelection(cursor);
    // Each step runs whatever became of the one before.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(selected);
    }
    cursor.removeSelectedText();
    // textCursor() returns a copy, so the caret on screen follows only after the changed cursor is
    // handed back.
    m_text->setTextCursor(cursor);
}

void MessageEditor::copy()
{
    const QString selected = PlainSelection(m_text->textCursor());
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(selected);
    }
}

void MessageEditor::paste()
{
    if (!m_editable)
        return;
    QTextCursor cursor = m_text->textCursor();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    // Either branch replaces the selection; with no text on the clipboard it is replaced by
    // nothing.
    if (text.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(text);
    m_text->setTextCursor(cursor);
}

void MessageEditor::alignSelection(bool right)
{
    if (!m_editable)
        return;
    QTextCursor cursor = m_text->textCursor();
    // The format carries the alignment alone, so merging leaves other paragraph properties as they
    // are. It reaches every paragraph the selection touches, or the caret's own when nothing is
    // selected. The absolute flag keeps left and right from being swapped in right-to-left text.
    QTextBlockFormat format;
    format.setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    cursor.mergeBlockFormat(format);
}

void MessageEditor::saveToTemplate()
{
    if (plainText().isEmpty())
        return;
    const std::optional<QString> name = m_dialogs.inputText(
        QStringLiteral("Save Template"), QStringLiteral("Please Enter Template Name"),
        QStringLiteral("This Name Well be Used To Save Current Message Template"));
    if (!name || name->isEmpty())
        return;
    try {
        TemplateStore::Append(*m_context.db, *name, richText());
    } catch (const AppError& error) {
        m_dialogs.message(AppTitle(), TemplateStore::SaveFailureText(error.record().description), DialogIcon::Critical);
    }
}

void MessageEditor::setPushUrl(const QString& url)
{
    m_pushUrl = url;
    recount();
}

MessageCount MessageEditor::count() const
{
    const QString text = plainText();
    if (m_variant.counter == CounterRule::WapPush) {
        // The push as a queued one goes out: URL trimmed, signal-low, no
        // dates.
        pdu::WapPushRequest push;
        push.href = m_pushUrl.trimmed();
        push.text = text;
        return MessageCount::of(pdu::PlanWapPush(push));
    }
    // Counted over the options the next message step gives the message: the
    // stored ones, and the device's where none are stored (a device not
    // made yet holds the engine's own).
    const bool held = m_context.devices && m_context.devices->created();
    const SmsOptions settings = ReadSendOptions(held ? m_context.devices->device().SmsSettings() : SmsOptions{});
    return MessageCount::of(PlanAsSent(m_variant.trimsBlanks ? TrimSpaces(text) : text, toggles(), settings));
}

void MessageEditor::recount()
{
    if (m_variant.counter == CounterRule::TemplateLength) {
        if (m_counterBox)
            m_counterBox->setText(TemplateCounterText(plainText().size()));
        return;
    }
    const MessageCount counted = count();
    if (m_counter) {
        m_counter->setText(CounterText(counted));
        m_counter->adjustSize();
    }
    if (m_encoding) {
        m_encoding->setText(EncodingText(counted.alphabet));
        m_encoding->adjustSize();
    }
}

void MessageEditor::contentChanged()
{
    if (m_normalising || m_loading)
        return;
    // Alignment comes first, so that receivers of textChanged already see the settled paragraphs
    // and the new count.
    normaliseAlignment();
    recount();
    emit textChanged();
}

void MessageEditor::normaliseAlignment()
{
    // A paragraph without an explicit alignment would follow its script
    // (Arabic to the right); every paragraph here is placed absolutely, so
    // it stands where the buttons put it and the template keeps that place.
    if (m_normalising)
        return;
    m_normalising = true;
    QTextDocument* doc = m_text->document();
    // A separate cursor, so the user's caret and selection are not moved by the pass.
    QTextCursor cursor(doc);
    bool editing = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment align = block.blockFormat().alignment();
        // Centred and justified paragraphs do not depend on the script, so they need no absolute
        // flag. Only plain left or right ones go on.
        if ((align & Qt::AlignAbsolute) || (align & (Qt::AlignHCenter | Qt::AlignJustify)))
            continue;
        // The edit block is opened only when a paragraph needs changing, so a pass that finds
        // nothing to do leaves the undo history alone.
        if (!editing) {
            // Part of the edit that made the paragraph, for undo.
            cursor.joinPreviousEditBlock();
            editing = true;
        }
        cursor.setPosition(block.position());
        QTextBlockFormat format = block.blockFormat();
        // Keeps right as right and makes everything else left: a paragraph with no alignment set
        // reads as plain left and becomes absolute left.
        format.setAlignment(((align & Qt::AlignRight) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        cursor.setBlockFormat(format);
    }
    if (editing)
        cursor.endEditBlock();
    // Reset only after endEditBlock(), which emits contentsChanged; with the flag still set,
    // contentChanged() ignores that signal and does not start another round.
    m_normalising = false;
}
