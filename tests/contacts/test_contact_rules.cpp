#include "base/contacts/client_rules.h"
#include "base/contacts/group_rules.h"
#include "support/test_database.h"

#include <QtTest>

// The save checks and guards of the groups and clients windows, on a fresh
// database, without windows.
class TestContactRules : public QObject {
    Q_OBJECT
private slots:
    void groupSaveCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "Please Complete Data First";
        // A name of blanks could never be given a client, whose group
        // must hold something once trimmed.
        QTest::newRow("blanks are no name") << "   "
                                            << "Please Complete Data First";
        QTest::newRow("tab and line break are no name") << " \t\n"
                                                        << "Please Complete Data First";
        QTest::newRow("blanks around a name kept") << " Work "
                                                   << "";
        QTest::newRow("same name") << "Family"
                                   << "Duplicate (Group Name) ,Please Try Again";
        QTest::newRow("other letter case") << "FAMILY"
                                           << "Duplicate (Group Name) ,Please Try Again";
        QTest::newRow("apostrophe stored") << "o'neill's"
                                           << "Duplicate (Group Name) ,Please Try Again";
        QTest::newRow("new name") << "Work"
                                  << "";
        QTest::newRow("prefix is not the name") << "Fam"
                                                << "";
        QTest::newRow("pattern characters are literal") << "F%"
                                                        << "";
    }
    void groupSaveCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TestDatabase t;
        t.exec("INSERT INTO GroupF (gname) VALUES ('Family')");
        t.exec("INSERT INTO GroupF (gname) VALUES (?)", {QStringLiteral("O'Neill's")});
        const auto notice = GroupRules::SaveCheck(t.db(), name);
        QCOMPARE(notice ? notice->text : QString(), expected);
        if (notice) {
            QCOMPARE(notice->title, QStringLiteral("Pellora"));
            QCOMPARE(notice->icon, DialogIcon::Information);
        }
    }

    void groupGuardsLookAtTheStoredName()
    {
        TestDatabase t;
        t.exec("INSERT INTO GroupF (gname) VALUES (?)", {QStringLiteral("O'Neill's")});
        t.exec("INSERT INTO GroupF (gname) VALUES ('Idle')");
        // The client spells the group in another letter case than the GroupF row, so the guards
        // find it only if the match ignores case.
        t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES ('A', '1', ?)", {QStringLiteral("o'NEILL's")});
        QVERIFY(GroupRules::InUse(t.db(), QStringLiteral("O'Neill's")));
        QVERIFY(!GroupRules::InUse(t.db(), QStringLiteral("Idle")));
        // Keys follow the inserts above: 1 is O'Neill's and 2 is Idle.
        QVERIFY(GroupRules::StoredInUse(t.db(), 1));
        QVERIFY(!GroupRules::StoredInUse(t.db(), 2));
        QVERIFY(!GroupRules::StoredInUse(t.db(), QVariant())); // a new row
        QCOMPARE(GroupRules::StoredName(t.db(), 1), QStringLiteral("O'Neill's"));
        // An unknown key gives an empty name, not an error.
        QCOMPARE(GroupRules::StoredName(t.db(), 99), QString());
        // Once the last client leaves the group, it may be changed.
        t.exec("UPDATE Person SET PGroup = 'Idle'");
        QVERIFY(!GroupRules::StoredInUse(t.db(), 1));
        // The update that freed key 1 put the client into Idle, so key 2 turns from free to used.
        QVERIFY(GroupRules::StoredInUse(t.db(), 2));
    }

    void clientSaveCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("expected");
        const QString incomplete = "Please Complete Data First Before Save";
        const QString dupName = "Duplicate (Client Name) ,Please Try Again";
        const QString dupPhone = "Duplicate (Phone No) ,Please Try Again";
        QTest::newRow("no name") << "  "
                                 << "1"
                                 << "G" << incomplete;
        QTest::newRow("no phone") << "New"
                                  << ""
                                  << "G" << incomplete;
        QTest::newRow("no group") << "New"
                                  << "1"
                                  << " " << incomplete;
        QTest::newRow("name in other case") << "o'brien"
                                            << "999"
                                            << "G" << dupName;
        // Both the name and the phone are taken here, and the name's notice is the one expected,
        // which fixes the order of the two lookups.
        QTest::newRow("name first, then phone") << "O'Brien"
                                                << "+4411"
                                                << "G" << dupName;
        QTest::newRow("same phone") << "New"
                                    << "+4411"
                                    << "G" << dupPhone;
        // The stored phone is +4411. Without the plus it is a different text and passes, so phones
        // are compared as written, not by their digits.
        QTest::newRow("phone with other separators") << "New"
                                                     << "4411"
                                                     << "G"
                                                     << "";
        // The blank in front makes this another name than the stored O'Brien: blanks matter in the
        // duplicate lookup, although a name of blanks alone counts as missing.
        QTest::newRow("leading blanks kept") << " O'Brien"
                                             << "5"
                                             << "G"
                                             << "";
        QTest::newRow("new client") << "Ann"
                                    << "07700"
                                    << "G"
                                    << "";
    }
    void clientSaveCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, group);
        QFETCH(QString, expected);
        TestDatabase t;
        t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, 'G')",
               {QStringLiteral("O'Brien"), QStringLiteral("+4411")});
        const auto notice = ClientRules::SaveCheck(t.db(), {name, phone, group});
        QCOMPARE(notice ? notice->text : QString(), expected);
        // Incomplete data has a title of its own; both duplicate notices share the other one.
        if (notice && notice->text == QStringLiteral("Please Complete Data First Before Save"))
            QCOMPARE(notice->title, QStringLiteral("Data Not Complete"));
        else if (notice)
            QCOMPARE(notice->title, QStringLiteral("Pellora"));
    }

    void clientOutboxGuardAndGroups()
    {
        TestDatabase t;
        t.exec("INSERT INTO GroupF (gname) VALUES ('B')");
        t.exec("INSERT INTO GroupF (gname) VALUES ('A')");
        t.exec("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg) VALUES (?, '1', 'x')", {QStringLiteral("O'Brien")});
        QVERIFY(ClientRules::HasOutboxMessages(t.db(), QStringLiteral("o'brien")));
        QVERIFY(!ClientRules::HasOutboxMessages(t.db(), QStringLiteral("Ann")));
        // B was added before A, so this order fails if the list is ever sorted by name.
        QCOMPARE(ClientRules::GroupNames(t.db()), (QStringList{"B", "A"}));
        // Name and phone are filled and the group alone is empty: one missing part is enough for
        // the notice.
        const auto closeEdit = ClientRules::CloseEditCheck({"x", "1", ""});
        QVERIFY(closeEdit);
        QCOMPARE(closeEdit->text, QStringLiteral("Please Complete Data First Before Close Edit"));
        QVERIFY(!ClientRules::CloseEditCheck({"x", "1", "g"}));
    }
};

QTEST_GUILESS_MAIN(TestContactRules)
#include "test_contact_rules.moc"
