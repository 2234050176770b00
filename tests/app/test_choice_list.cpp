#include "base/app/error_record.h"
#include "widgets/app/choice_list.h"

#include <QtTest>

class TestChoiceList : public QObject {
    Q_OBJECT
private slots:
    void showsStoredTextsAndPositions()
    {
        ChoiceList list({"SIM", "Phone"});
        QCOMPARE(list.position(), -1);
        list.setText("Phone");
        QCOMPARE(list.position(), 1);
        // A text of no entry (changed outside the program) is shown and given back.
        list.setText("phone");
        QCOMPARE(list.position(), -1);
        QCOMPARE(list.text(), QString("phone"));
        list.setPosition(0);
        QCOMPARE(list.text(), QString("SIM"));
        // An empty stored text (no port chosen) is shown as empty, no entry
        // chosen, also after a text of no entry.
        list.setText("phone");
        list.setText(QString());
        QCOMPARE(list.position(), -1);
        QCOMPARE(list.text(), QString());
        list.setPosition(0);
        QVERIFY_THROWS_EXCEPTION(AppError, list.setPosition(2));
        QVERIFY_THROWS_EXCEPTION(AppError, list.setPosition(-1));
        QCOMPARE(list.text(), QString("SIM"));
    }

    void takesNoTyping()
    {
        ChoiceList list({"Hour", "Day", "Week"});
        list.setPosition(0);
        list.show();
        // Letters neither type nor jump to an entry.
        QTest::keyClicks(&list, "Week");
        QCOMPARE(list.text(), QString("Hour"));
    }
};

QTEST_MAIN(TestChoiceList)
#include "test_choice_list.moc"
