#include "widgets/app/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// The real message boxes, pressed by a timer armed before each one opens.
class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    // A short text under a long title: the box is wide enough for the title
    // (the sender of a message is the title of its box) in a bold caption
    // font, beside the caption bar's icon and buttons.
    void boxIsWideEnoughForItsTitle()
    {
        const QString title = QStringLiteral("From: +447700900123456");
        int width = 0;
        int titleWidth = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            QFont caption = box->font();
            caption.setBold(true);
            titleWidth = QFontMetrics(caption).horizontalAdvance(box->windowTitle());
            box->button(QMessageBox::Ok)->click();
        });
        QtDialogs dialogs;
        dialogs.message(title, QStringLiteral("Hi"), DialogIcon::None);
        QVERIFY(titleWidth > 0);
        QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("%1 for %2").arg(width).arg(titleWidth)));
    }

    // A question with buttons of its own: Enter presses the default, Escape
    // and the close box give the escape button, a click gives its button.
    void choiceGivesTheButtonsItNames_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::newRow("Escape") << "escape" << 2;
        QTest::newRow("the close box") << "close" << 2;
        QTest::newRow("Enter") << "enter" << 1;
        QTest::newRow("a click on the first") << "click 0" << 0;
    }
    void choiceGivesTheButtonsItNames()
    {
        QFETCH(QString, action);
        QFETCH(int, answer);
        QStringList captions;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* button : box->buttons())
                captions << button->text();
            if (action == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == QLatin1String("close"))
                box->close();
            else if (action == QLatin1String("enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->findChild<QAbstractButton*>(QStringLiteral("Choice0"))->click();
        });
        QtDialogs dialogs;
        QCOMPARE(dialogs.choice(
                     QStringLiteral("Pellora"), QStringLiteral("Which?"), DialogIcon::Question,
                     {QStringLiteral("Send Again"), QStringLiteral("Count As Sent"), QStringLiteral("Decide Later")}, 1,
                     2),
                 answer);
        captions.sort();
        QCOMPARE(captions, (QStringList{"Count As Sent", "Decide Later", "Send Again"}));
    }

    // The boxes of a window's dialogs are that window's children: they stand
    // over it and close with it.
    void boxesAreChildrenOfTheirWindow()
    {
        QWidget window;
        window.show();
        QtDialogs dialogs(&window);
        QList<QWidget*> parents;
        auto answerNextBox = [&parents] {
            QTimer::singleShot(0, [&parents] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box);
                parents << box->parentWidget();
                if (auto* messageBox = qobject_cast<QMessageBox*>(box))
                    messageBox->button(QMessageBox::Yes)->click();
                else if (auto* dialog = qobject_cast<QDialog*>(box))
                    dialog->reject();
            });
        };
        answerNextBox();
        QCOMPARE(dialogs.question(QStringLiteral("Pellora"), QStringLiteral("Go on?"), DialogIcon::Question,
                                  DialogAnswer::No),
                 DialogAnswer::Yes);
        answerNextBox();
        QCOMPARE(dialogs.inputText(QStringLiteral("Save Template"), QStringLiteral("Name"), QString(), QString()),
                 std::nullopt);
        QCOMPARE(parents, (QList<QWidget*>{&window, &window}));
    }
};

QTEST_MAIN(TestQtDialogs)
#include "test_qt_dialogs.moc"
