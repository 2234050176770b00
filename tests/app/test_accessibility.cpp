#include "base/settings/settings_store.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/app/form_controls.h"
#include "widgets/compose/message_editor.h"
#include "widgets/inbox/inbox_window.h"
#include "widgets/inbox/interactive_window.h"
#include "widgets/outbox/outbox_window.h"
#include "widgets/outbox/quick_send_window.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QtTest>

namespace {

QAccessibleInterface* Accessible(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qWarning("no accessibility interface for %s", qPrintable(object->objectName()));
    return iface;
}

QString Told(QObject* object, QAccessible::Text what)
{
    QAccessibleInterface* iface = Accessible(object);
    return iface ? iface->text(what) : QStringLiteral("<no interface>");
}

// Checks that a label the program writes tells its text: its name is what it
// shows (an empty label is named by its caption, if any), and what it is goes
// in its description. Qt tells a label's change of text to assistive
// technology (a name-changed event) only while the label has no fixed name.
void CheckTellsItsText(QLabel* label, const QString& what, const QString& shown)
{
    QVERIFY(label);
    QVERIFY2(label->accessibleName().isEmpty(), qPrintable(label->objectName()));
    QCOMPARE(label->text(), shown);
    if (!shown.isEmpty())
        QCOMPARE(Told(label, QAccessible::Name), shown);
    QCOMPARE(Told(label, QAccessible::Description), what);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // The outcome of a send reaches the accessibility interface of the status
    // line, which stays described as "Status".
    void sendOutcomeIsTold()
    {
        WindowHarness h;
        ClearSettingsForTesting();
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("0"));
        QuickSendWindow* w = QuickSendWindow::ShowFilled(h.context, QStringLiteral("0170"), QStringLiteral("Hello"));
        QVERIFY(w);
        auto* status = Child<QLabel>(w, QStringLiteral("Label2(3)"));
        CheckTellsItsText(status, QStringLiteral("Status"), QStringLiteral("Status"));
        Press(w, QuickSendWindow::SendButton);
        QCOMPARE(h.fake->sent.size(), 1);
        CheckTellsItsText(status, QStringLiteral("Status"), QStringLiteral("Message Send To :0170"));
    }

    // Every status line is built to tell what it shows.
    void statusLinesTellTheirText_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("label");
        QTest::newRow("outbox") << int(CommandId::OutBox) << "OutBox1"
                                << "Label2(3)";
        QTest::newRow("inbox") << int(CommandId::Inbox) << "InBox1"
                               << "Label2";
        QTest::newRow("interactive") << int(CommandId::InterActive) << "ResponceSMS"
                                     << "Label2";
    }

    void statusLinesTellTheirText()
    {
        QFETCH(int, command);
        QFETCH(QString, window);
        QFETCH(QString, label);
        WindowHarness h;
        h.runCommand(command);
        QWidget* opened = h.host->find(window);
        QVERIFY(opened);
        auto* status = Child<QLabel>(opened, label);
        CheckTellsItsText(status, QStringLiteral("Status"), QStringLiteral("Status"));
        status->setText(QStringLiteral("Reading... Please wait..."));
        CheckTellsItsText(status, QStringLiteral("Status"), QStringLiteral("Reading... Please wait..."));
    }

    // A status line keeps the geometry the form gives it, one line: a text
    // wider than it shows shortened, a path losing its middle so that the
    // reason after it stays, and the whole text stays its accessible name
    // and comes as its tool tip.
    void statusLineShowsALongTextOnItsLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start"); // what the line shows first
        QTest::addColumn<QString>("end");   // and last
        const QString path = QStringLiteral("/home/operator") + QString(QStringLiteral("/folder")).repeated(30)
            + QStringLiteral("/sms-send-journal.txt:");
        QTest::newRow("a path and its reason")
            << "Nothing Sent, The Send Journal Cannot Be Written: " + path + " No space left on device"
            << "Nothing Sent, The Send Journal Cannot Be Written: /h"
            << "/sms-send-journal.txt: No space left on device";
        const QString words = QStringList(40, QStringLiteral("word")).join(QLatin1Char(' '));
        QTest::newRow("no path") << "First " + words + " last"
                                 << "First word"
                                 << "word last";
        QTest::newRow("fits") << "Message Send To :0170"
                              << "Message Send To :0170"
                              << "Message Send To :0170";
        QTest::newRow("line breaks") << "Read 3 Messages\r\nDeleted 3"
                                     << "Read 3 Messages Deleted 3"
                                     << "Read 3 Messages Deleted 3";
    }

    void statusLineShowsALongTextOnItsLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        WindowHarness h;
        OutboxWindow* w = h.open<OutboxWindow>(CommandId::OutBox);
        QVERIFY(w);
        auto* status = qobject_cast<FormControls::StatusLabel*>(Child<QLabel>(w, QStringLiteral("Label2(3)")));
        QVERIFY(status);
        const QRect geometry = status->geometry();
        status->setText(text);
        QCOMPARE(status->geometry(), geometry);
        CheckTellsItsText(status, QStringLiteral("Status"), text);

        const QString shown = status->shownText();
        QVERIFY2(shown.startsWith(start) && shown.endsWith(end), qPrintable(shown));
        QVERIFY(QFontMetricsF(status->font()).horizontalAdvance(shown) <= status->contentsRect().width());
        const bool shortened = start != end;
        QCOMPARE(shown.contains(QChar(0x2026)), shortened);

        // The tool tip shows the whole of a shortened text only.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        w->show();
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), status->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(status, &tip);
        if (shortened) {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), text);
        } else {
            QVERIFY(!QToolTip::isVisible());
        }
    }

    // The value labels under a message text tell their values, each described
    // by its caption, and follow the text as it is typed.
    void valueLabelsTellTheirValues()
    {
        WindowHarness h;
        QuickSendWindow* w = QuickSendWindow::ShowFilled(h.context, QString(), QString());
        QVERIFY(w);
        MessageEditor* editor = w->editor();
        CheckTellsItsText(editor->encodingLabel(), QStringLiteral("Encoding"), QStringLiteral("GSM 7 Bit"));
        CheckTellsItsText(editor->counterLabel(), QStringLiteral("Characters"), editor->counterLabel()->text());
        CheckTellsItsText(editor->optionsLabel(), QStringLiteral("Options"), QString());
        QCOMPARE(Told(editor->optionsLabel(), QAccessible::Name), QStringLiteral("Options:"));
        editor->setPlainText(QStringLiteral("Hello"));
        QVERIFY(editor->counterLabel()->text().startsWith(QLatin1Char('5')));
        CheckTellsItsText(editor->counterLabel(), QStringLiteral("Characters"), editor->counterLabel()->text());

        OutboxWindow* outbox = h.open<OutboxWindow>(CommandId::OutBox);
        QVERIFY(outbox);
        const char* names[] = {"Label2(0)", "Label2(1)", "Label2(2)"};
        const char* captions[] = {"Encoding", "Characters", "Options"};
        for (int i = 0; i < 3; ++i) {
            auto* value = Child<QLabel>(outbox, QString::fromLatin1(names[i]));
            value->setText(QStringLiteral("shown"));
            CheckTellsItsText(value, QString::fromLatin1(captions[i]), QStringLiteral("shown"));
        }
    }

    // A window of its own is a dialog to assistive technology, named by its
    // caption; a window in the main window's workspace is not.
    void windowOfItsOwnIsADialog()
    {
        WindowHarness h;
        QuickSendWindow* quick = QuickSendWindow::ShowFilled(h.context, QString(), QString());
        QVERIFY(quick && quick->isWindow());
        QAccessibleInterface* iface = Accessible(quick);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Dialog);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Send SMS"));

        OutboxWindow* outbox = h.open<OutboxWindow>(CommandId::OutBox);
        QVERIFY(outbox && !outbox->isWindow());
        QVERIFY(Accessible(outbox));
        QVERIFY(Accessible(outbox)->role() != QAccessible::Dialog);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
