#include "base/browse/rowset.h"
#include "base/compose/rtf_codec.h"
#include "base/data/db_connection.h"
#include "base/device/gsm_device.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "support/fake_clock.h"
#include "support/fake_dialogs.h"
#include "support/test_database.h"
#include "widgets/app/app_context.h"
#include "widgets/compose/message_editor.h"
#include "widgets/compose/template_list_box.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>

namespace {

// An editor on a window of its own, over a fresh database.
struct EditorFixture {
    // These members are declared ahead of window and so are destroyed after it: the editor and the
    // list box, which work with them, go first, together with their parent window.
    TestDatabase t;
    FakeDialogs dialogs;
    FakeClock clock;
    AppContext context;
    QWidget window;
    // Both are owned by window through Qt's parent link, so the fixture must not delete them.
    MessageEditor* editor = nullptr;
    TemplateListBox* templates = nullptr;

    explicit EditorFixture(const MessageEditorVariant& variant = MessageEditorVariant::SmsComposer())
    {
        context.db = &t.db();
        context.clock = &clock;
        window.resize(700, 560);
        editor = new MessageEditor(context, dialogs, variant, &window);
        templates = new TemplateListBox(dialogs, t.db(), &window);
        editor->setTemplateList(templates);
        window.show();
    }

    void type(const QString& text)
    {
        editor->textBox()->setFocus();
        QTest::keyClicks(editor->textBox(), text);
    }
    // Variants with status rows show the count in a label, the template window in a box.
    // counterLabel() is null in the second case, which makes it the switch; variants() checks that
    // exactly one of the two exists.
    QString counter() const
    {
        return editor->counterLabel() ? editor->counterLabel()->text() : editor->counterBox()->text();
    }
    void selectAll()
    {
        QTextCursor cursor = editor->textBox()->textCursor();
        cursor.select(QTextCursor::Document);
        editor->textBox()->setTextCursor(cursor);
    }
    // Positions count from 0, a paragraph break takes one, and the end is exclusive: in "one
    // two\nthree", 4 to 11 selects "two\nthr". The cursor has to be set back because textCursor()
    // returns a copy.
    void select(int from, int to)
    {
        QTextCursor cursor = editor->textBox()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->textBox()->setTextCursor(cursor);
    }
    // Blocks are paragraphs, numbered from 0. The result is a set of flags, so callers test a bit
    // with & and do not compare for equality: AlignAbsolute can be set next to AlignRight.
    Qt::Alignment alignment(int block) const
    {
        return editor->textBox()->document()->findBlockByNumber(block).blockFormat().alignment();
    }
};

// isVisibleTo asks whether the button would appear once the toolbar does, so the answer does not
// depend on the window being on screen. A number the variant lacks gives a null button and counts
// as not shown.
bool Shown(MessageEditor* editor, int number)
{
    QToolButton* button = editor->button(number);
    return button && button->isVisibleTo(editor->toolbar());
}

} // namespace

// The message editor of the six windows that edit message text.
class TestMessageEditor : public QObject {
    Q_OBJECT
private slots:
    void toolbarByNumber()
    {
        EditorFixture f;
        // Entry n - 1 belongs to button n. Button 14 has an empty tip, so the accessible name
        // checked in the loop is what still identifies it.
        const QStringList tips{"Add Variables To SMS Message",
                               "Add Symbols To SMS Message",
                               "Cut",
                               "Copy",
                               "Paste",
                               "Delete",
                               "Left",
                               "Right",
                               "Test Message",
                               "Print Message",
                               "Setting",
                               "Flash SMS",
                               "Long SMS",
                               "",
                               "Select Template",
                               "Save To Template"};
        QVERIFY(f.editor->toolbar());
        QCOMPARE(f.editor->toolbar()->objectName(), QStringLiteral("Toolbar1"));
        for (int n = 1; n <= 16; ++n) {
            QToolButton* button = f.editor->button(n);
            QVERIFY2(button, qPrintable(QString::number(n)));
            QCOMPARE(button->toolTip(), tips[n - 1]);
            QCOMPARE(button->isCheckable(), n >= 12 && n <= 14);
            // Buttons 10 and 11 can be looked up and yet are hidden, so existence and visibility
            // are checked apart.
            QCOMPARE(Shown(f.editor, n), n != 10 && n != 11);
            QVERIFY(!button->accessibleName().isEmpty());
        }
        QVERIFY(!f.editor->button(17));
        QVERIFY(!f.editor->button(0));
        // The toggles start released, the status rows at their opening values.
        QCOMPARE(f.editor->toggles(), MessageToggles{});
        QCOMPARE(f.editor->encodingLabel()->text(), QStringLiteral("GSM 7 Bit"));
        // The opening text has a form of its own, "0 (160 Left)"; once the text has changed, an
        // empty editor reads "0(160) Left".
        QCOMPARE(f.counter(), QStringLiteral("0 (160 Left)"));
        QCOMPARE(f.editor->optionsLabel()->text(), QString());
        // With this format, characters that look like markup are shown as they are and not read as
        // rich text.
        QCOMPARE(f.editor->encodingLabel()->textFormat(), Qt::PlainText);
        // The menus are found by key.
        QCOMPARE(f.editor->button(1)->menu(), f.editor->variablesMenu());
        // Key and caption are compared together, in menu order. The keys do not follow that order:
        // A7 sits between A1 and A2, so a position cannot stand in for a key.
        QStringList keys;
        for (QAction* action : f.editor->variablesMenu()->actions() + f.editor->symbolsMenu()->actions())
            keys << action->objectName() + "=" + action->text();
        QCOMPARE(keys,
                 (QStringList{"A1=Name", "A7=Phone", "A2=Field 1", "A3=Field 2", "A4=Field 3", "A5=Field 4",
                              "A6=Field 5", "B1=$", "B2=@", "B3=£", "B4=¥", "B5=€"}));
    }

    // The first column is an index into the array in variants(), so the two orders have to match.
    // The count is the highest button number that exists, while the list names those an operator
    // sees: the template window has 14 buttons but shows 1 to 8.
    void variants_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<bool>("statusRows");
        QTest::newRow("sms composer") << 0 << 16 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16} << true;
        QTest::newRow("reminders") << 1 << 16 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16} << true;
        QTest::newRow("wap") << 2 << 16 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16} << true;
        QTest::newRow("template window") << 3 << 14 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << false;
        QTest::newRow("quick send") << 4 << 14 << QList<int>{2, 3, 4, 5, 6, 7, 8, 12, 13, 14} << true;
        QTest::newRow("keyword editor") << 5 << 14 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14} << true;
    }

    void variants()
    {
        QFETCH(int, which);
        QFETCH(int, count);
        QFETCH(QList<int>, shown);
        QFETCH(bool, statusRows);
        const MessageEditorVariant variants[] = {
            MessageEditorVariant::SmsComposer(), MessageEditorVariant::ReminderComposer(),
            MessageEditorVariant::WapComposer(), MessageEditorVariant::TemplateWindow(),
            MessageEditorVariant::QuickSend(),   MessageEditorVariant::KeywordEditor(),
        };
        EditorFixture f(variants[which]);
        QList<int> visible;
        // The loop runs to 16 for each variant, so one with 14 buttons must also answer null for
        // 15 and 16.
        for (int n = 1; n <= 16; ++n) {
            QCOMPARE(f.editor->button(n) != nullptr, n <= count);
            if (Shown(f.editor, n))
                visible << n;
        }
        QCOMPARE(visible, shown);
        QCOMPARE(f.editor->counterLabel() != nullptr, statusRows);
        QCOMPARE(f.editor->counterBox() != nullptr, !statusRows);
    }

    // The counter and the encoding count the text as the engine sends it.
    void counterFollowsEveryChange()
    {
        EditorFixture f;
        f.type("x");
        QCOMPARE(f.counter(), QStringLiteral("1(159) Left"));
        QTest::keyClick(f.editor->textBox(), Qt::Key_Backspace);
        QCOMPARE(f.counter(), QStringLiteral("0(160) Left"));
        // A placeholder counts as written: its tildes take two septets each.
        f.type("Hello ~Name~");
        QCOMPARE(f.counter(), QStringLiteral("14(146) Left"));
        f.editor->clickButton(EditorButton::Unicode);
        QVERIFY(f.editor->toggles().unicode);
        QCOMPARE(f.counter(), QStringLiteral("12(58) Left"));
        QCOMPARE(f.editor->encodingLabel()->text(), QStringLiteral("Unicode 16 Bit"));
        f.editor->clickButton(EditorButton::Unicode);
        QCOMPARE(f.counter(), QStringLiteral("14(146) Left"));
        QCOMPARE(f.editor->encodingLabel()->text(), QStringLiteral("GSM 7 Bit"));
        // Past one part: what Truncate cuts, or the parts of "Long SMS". A
        // line break counts as one character; the text itself is never cut.
        f.editor->setPlainText(QString(169, u'a') + "\n");
        QCOMPARE(f.counter(), QStringLiteral("10 Will Be Cut"));
        QCOMPARE(f.editor->plainText().size(), 170);
        f.editor->clickButton(EditorButton::Long);
        QCOMPARE(f.counter(), QStringLiteral("2 SMS, 136 Left"));
        f.editor->clickButton(EditorButton::Long);
        // A letter outside the default alphabet sends the text as UCS-2.
        f.editor->setPlainText(QString(99, u'a') + QString::fromUtf8("\u00E7"));
        QCOMPARE(f.counter(), QStringLiteral("30 Will Be Cut"));
        QCOMPARE(f.editor->encodingLabel()->text(), QStringLiteral("Unicode 16 Bit"));
        f.editor->clearText();
        QCOMPARE(f.counter(), QStringLiteral("0(160) Left"));
        QCOMPARE(f.editor->encodingLabel()->text(), QStringLiteral("GSM 7 Bit"));
        // The stored long-message mode holds when "Long SMS" is not pressed.
        WriteSetting(SettingKeys::LongMsg, LongMessageName(pdu::LongMode::SimpleSplit));
        f.editor->setPlainText(QString(170, u'a'));
        QCOMPARE(f.counter(), QStringLiteral("2 SMS, 150 Left"));
        ClearSettingsForTesting();

        // The quick send counts Unicode too, and its text without the blanks
        // it sends without.
        EditorFixture quick(MessageEditorVariant::QuickSend());
        quick.type("  Hello  ");
        QCOMPARE(quick.counter(), QStringLiteral("5(155) Left"));
        quick.editor->clickButton(EditorButton::Unicode);
        QCOMPARE(quick.counter(), QStringLiteral("5(65) Left"));
        QCOMPARE(quick.editor->encodingLabel()->text(), QStringLiteral("Unicode 16 Bit"));

        // The WAP composer counts the push of the text and the URL.
        EditorFixture wap(MessageEditorVariant::WapComposer());
        pdu::WapPushRequest push;
        push.href = "http://www.example.com/";
        push.text = "Offer";
        const pdu::PushPlan plan = pdu::PlanWapPush(push);
        wap.editor->setPushUrl(" http://www.example.com/ ");
        wap.type("Offer");
        QCOMPARE(wap.counter(), QStringLiteral("%1(%2) Left").arg(plan.octets).arg(plan.left));

        EditorFixture templ(MessageEditorVariant::TemplateWindow());
        QCOMPARE(templ.counter(), QString());
        templ.type("Hello ~Name~");
        QCOMPARE(templ.counter(), QStringLiteral("Chr : 12"));
    }

    void togglesAndOptions()
    {
        EditorFixture f;
        f.editor->clickButton(EditorButton::Flash);
        QCOMPARE(f.editor->optionsLabel()->text(), QStringLiteral("Flash SMS"));
        f.editor->clickButton(EditorButton::Long);
        // The third member is Unicode, which is still off here.
        QCOMPARE(f.editor->toggles(), (MessageToggles{true, true, false}));
        // Long is still pressed, yet the options text empties, because Long adds nothing to it.
        f.editor->clickButton(EditorButton::Flash);
        QCOMPARE(f.editor->optionsLabel()->text(), QString());
        // Set from code (the keyword editor): the state alone changes.
        f.editor->setToggleState(EditorButton::Flash, true);
        f.editor->setToggleState(EditorButton::Unicode, true);
        QCOMPARE(f.editor->toggles(), (MessageToggles{true, true, true}));
        // Clicks refresh these two labels, so here they still show what the last click left.
        QCOMPARE(f.editor->optionsLabel()->text(), QString());
        QCOMPARE(f.editor->encodingLabel()->text(), QStringLiteral("GSM 7 Bit"));
        int previews = 0;
        // Within one thread the connection is direct: the lambda runs during the click, and the
        // count can be read straight after it without an event loop.
        connect(f.editor, &MessageEditor::testMessageRequested, this, [&] { ++previews; });
        f.editor->clickButton(EditorButton::TestMessage);
        QCOMPARE(previews, 1);
    }

    // A menu item ignores selection and cursor: with "Hi" selected, A1 still gives "Hi ~Name~" and
    // leaves the cursor behind it at 3 + 6 = 9. Right is clicked first so that the loss of
    // formatting can be observed.
    void menusAppendAtTheEnd()
    {
        EditorFixture f;
        f.type("Hi ");
        f.editor->clickButton(EditorButton::Right);
        f.select(0, 2);
        f.editor->chooseMenuItem("A1");
        QCOMPARE(f.editor->plainText(), QStringLiteral("Hi ~Name~"));
        QTextCursor cursor = f.editor->textBox()->textCursor();
        QVERIFY(!cursor.hasSelection());
        QCOMPARE(cursor.position(), 9);
        // The content became plain text: the right alignment is gone.
        QVERIFY(!(f.alignment(0) & Qt::AlignRight));
        for (const auto& [key, text] : std::initializer_list<std::pair<const char*, const char*>>{{"A7", "~Phone~"},
                                                                                                  {"A2", "~Field 1~"},
                                                                                                  {"A6", "~Field 5~"},
                                                                                                  {"B1", "$"},
                                                                                                  {"B3", "£"},
                                                                                                  {"B4", "¥"},
                                                                                                  {"B5", "€"}}) {
            const QString before = f.editor->plainText();
            f.editor->chooseMenuItem(key);
            // Symbols outside ASCII take several bytes in these strings, so they are decoded as
            // UTF-8 before the comparison.
            QCOMPARE(f.editor->plainText(), before + QString::fromUtf8(text));
        }
        // Comparing the code point confirms the euro sign without relying on how the source text
        // was decoded.
        QVERIFY(f.editor->plainText().endsWith(QChar(0x20AC)));
        f.select(0, 1);
        // No menu item has this key, yet the call still drops the selection and moves the cursor
        // to the end.
        f.editor->chooseMenuItem("ZZ");
        QVERIFY(!f.editor->textBox()->textCursor().hasSelection());
        QCOMPARE(f.editor->textBox()->textCursor().position(), f.editor->plainText().size());
    }

    // The steps build on each other, since text and clipboard carry over from one to the next.
    void editingButtons()
    {
        EditorFixture f;
        QClipboard* clipboard = QGuiApplication::clipboard();
        f.editor->setPlainText("one two\nthree");
        f.select(4, 11);
        f.editor->clickButton(EditorButton::Copy);
        // The clipboard carries a line feed, not the paragraph separator that
        // QTextCursor::selectedText() would give.
        QCOMPARE(clipboard->text(), QStringLiteral("two\nthr"));
        QVERIFY(f.editor->textBox()->textCursor().hasSelection());
        f.editor->clickButton(EditorButton::Cut);
        QCOMPARE(clipboard->text(), QStringLiteral("two\nthr"));
        QCOMPARE(f.editor->plainText(), QStringLiteral("one ee"));
        f.select(0, 3);
        f.editor->clickButton(EditorButton::Paste);
        QCOMPARE(f.editor->plainText(), QStringLiteral("two\nthr ee"));
        clipboard->clear();
        f.select(0, 3);
        // An empty clipboard still replaces the selection, so this paste removes "two" and leaves
        // the break.
        f.editor->clickButton(EditorButton::Paste);
        QCOMPARE(f.editor->plainText(), QStringLiteral("\nthr ee"));
        // Formatted text from outside arrives as plain text.
        auto* mime = new QMimeData;
        mime->setHtml("<b>bold</b> <i>x</i>");
        mime->setText("bold x");
        // The clipboard takes ownership of the mime data, so the test does not delete it.
        clipboard->setMimeData(mime);
        f.editor->textBox()->setFocus();
        // Pastes through the text box itself, a route that does not pass through the toolbar
        // button.
        f.editor->textBox()->paste();
        QVERIFY(f.editor->plainText().contains("bold x"));
        QVERIFY(!f.editor->textBox()->toHtml().contains("font-weight:700"));
        f.select(1, 2);
        // Delete clears the whole text, not just the one selected character.
        f.editor->clickButton(EditorButton::Delete);
        QCOMPARE(f.editor->plainText(), QString());
    }

    // Qt mirrors left and right in right-to-left paragraphs unless AlignAbsolute is set. Without
    // that flag the Arabic paragraph would start at the right edge, and Right would send it to the
    // left.
    void alignmentIsAbsolute()
    {
        EditorFixture f;
        f.editor->setPlainText("مرحبا بكم\nHello");
        // An Arabic paragraph starts at the left edge until Right is pressed.
        auto lineLeft = [&](int block) {
            QTextDocument* doc = f.editor->textBox()->document();
            const QTextBlock b = doc->findBlockByNumber(block);
            doc->documentLayout()->blockBoundingRect(b); // lays the block out
            // naturalTextRect covers just the part of the line that the text occupies, so its left
            // edge tells where the text begins; the line's full rectangle would not.
            return b.layout()->lineAt(0).naturalTextRect().left();
        };
        // In a window 700 wide, below 20 means at the left margin, and above 100 means clearly
        // moved away from it.
        QVERIFY(lineLeft(0) < 20);
        // Two letters selected inside the first paragraph are enough to align all of it, and the
        // second stays as it was.
        f.select(0, 2);
        f.editor->clickButton(EditorButton::Right);
        QVERIFY(f.alignment(0) & Qt::AlignRight);
        QVERIFY(f.alignment(0) & Qt::AlignAbsolute);
        QVERIFY(!(f.alignment(1) & Qt::AlignRight));
        QVERIFY(lineLeft(0) > 100);
        // A selection over both paragraphs aligns both.
        f.selectAll();
        f.editor->clickButton(EditorButton::Left);
        QVERIFY(!(f.alignment(0) & Qt::AlignRight));
        QVERIFY(lineLeft(0) < 20);
        f.editor->clickButton(EditorButton::Right);
        QVERIFY(f.alignment(1) & Qt::AlignRight);
    }

    void richTextKeepsParagraphsAndAlignment()
    {
        EditorFixture f;
        f.editor->setPlainText("Dear ~Name~\nمرحبا\n€5 {ok}");
        f.select(12, 13);
        f.editor->clickButton(EditorButton::Right);
        const QString rtf = f.editor->richText();
        QVERIFY(IsRtf(rtf));
        EditorFixture g;
        g.editor->setRichText(rtf);
        QCOMPARE(g.editor->plainText(), QStringLiteral("Dear ~Name~\nمرحبا\n€5 {ok}"));
        QVERIFY(!(g.alignment(0) & Qt::AlignRight));
        QVERIFY(g.alignment(1) & Qt::AlignRight);
        QCOMPARE(g.counter(), QStringLiteral("25(45) Left"));
        // A body stored as plain text loads too.
        g.editor->setRichText("plain\r\nbody");
        QCOMPARE(g.editor->plainText(), QStringLiteral("plain\nbody"));
    }

    void templatePicker()
    {
        EditorFixture f;
        f.templates->load();
        f.editor->clickButton(EditorButton::SelectTemplate);
        QVERIFY(!f.templates->isVisible());
        f.t.exec("INSERT INTO NoteTemplate (Tname, Tnote) VALUES ('Empty', '')");
        f.t.exec("INSERT INTO NoteTemplate (Tname, Tnote) VALUES (?, ?)",
                 {"Offer", WriteRtf(RtfDocument::fromPlainText("Offer for ~Name~"))});
        f.editor->setPlainText("kept");
        f.editor->clickButton(EditorButton::SelectTemplate);
        QVERIFY(f.templates->isVisible());
        QCOMPARE(f.templates->pos(), QPoint(172, 92));
        QCOMPARE(f.templates->rows().currentRow(), 0);
        // A template without a body closes the box and changes nothing.
        f.templates->useButton()->click();
        QVERIFY(!f.templates->isVisible());
        QCOMPARE(f.editor->plainText(), QStringLiteral("kept"));
        f.editor->clickButton(EditorButton::SelectTemplate);
        f.templates->rows().moveTo(1);
        f.templates->useButton()->click();
        QCOMPARE(f.editor->plainText(), QStringLiteral("Offer for ~Name~"));
        QCOMPARE(f.counter(), QStringLiteral("18(142) Left"));
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    // With no input queued the prompt counts as cancelled. An empty string is an answer, but it
    // saves nothing either.
    void saveToTemplate()
    {
        EditorFixture f;
        f.editor->clickButton(EditorButton::SaveToTemplate);
        QVERIFY(f.dialogs.calls.isEmpty()); // an empty text asks nothing
        f.editor->setPlainText("Hello ~Name~\nSee you");
        f.editor->clickButton(EditorButton::SaveToTemplate);
        QCOMPARE(f.dialogs.calls.size(), 1);
        QCOMPARE(f.dialogs.calls[0].title, QStringLiteral("Save Template"));
        QCOMPARE(f.t.count("NoteTemplate"), 0); // cancelled
        f.dialogs.inputs.enqueue(QString());
        f.editor->clickButton(EditorButton::SaveToTemplate);
        QCOMPARE(f.t.count("NoteTemplate"), 0); // an empty name
        // Names are stored as typed, outer blanks included, and a repeated name adds a second row
        // instead of replacing the first.
        f.dialogs.inputs.enqueue(QStringLiteral("  Offer "));
        f.dialogs.inputs.enqueue(QStringLiteral("  Offer "));
        f.editor->clickButton(EditorButton::SaveToTemplate);
        f.editor->clickButton(EditorButton::SaveToTemplate);
        QCOMPARE(f.t.count("NoteTemplate"), 2);
        QCOMPARE(f.t.db().scalar("SELECT count(*) FROM NoteTemplate WHERE Tname = '  Offer '").toInt(), 2);
        // Both rows hold the same body, so it does not matter which one the query returns.
        const QString body = f.t.db().scalar("SELECT Tnote FROM NoteTemplate").toString();
        QVERIFY(IsRtf(body));
        QCOMPARE(RtfPlainText(body), QStringLiteral("Hello ~Name~\nSee you"));
        // One prompt was cancelled, one got an empty name and two saved.
        QCOMPARE(f.dialogs.calls.size(), 4); // no confirmation
    }

    // The lock has to hold for calls from code too: chooseMenuItem and clickButton must leave the
    // text alone. Copy stays enabled, as it does not change the text.
    void lockedWhileBrowsing()
    {
        EditorFixture f(MessageEditorVariant::TemplateWindow());
        f.editor->setPlainText("body");
        f.editor->setTextEditable(false);
        QVERIFY(f.editor->textBox()->isReadOnly());
        for (int n : {1, 2, 3, 5, 6, 7, 8})
            QVERIFY(!f.editor->button(n)->isEnabled());
        QVERIFY(f.editor->button(EditorButton::Copy)->isEnabled());
        f.editor->chooseMenuItem("A1");
        f.editor->clickButton(EditorButton::Delete);
        QCOMPARE(f.editor->plainText(), QStringLiteral("body"));
        f.editor->setTextEditable(true);
        f.editor->clickButton(EditorButton::Delete);
        QCOMPARE(f.editor->plainText(), QString());
    }
};

// Widgets, clipboard and key events need a full QApplication, which this macro creates.
QTEST_MAIN(TestMessageEditor)
#include "test_message_editor.moc"
