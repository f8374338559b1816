/*
 * Checks the text form of sources: each valid text parses to its kind and prints back unchanged,
 * any text that fails to parse counts as a plain file, and the argument lists are built for a
 * command and for journal units.
 */
#include "platform/followedsource.h"
#include "sources/sourcetext.h"

#include <QTest>

class TestSourceText : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void notASource_data();
    void notASource();
    void argv();
};

void TestSourceText::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addRow("command") << "command:tail -f /var/log/syslog | grep -v cron" << int(CSourceSpec::Kind::Command);
    QTest::addRow("command with both options") << "command+stderr+restart:make 'a b'; echo $?" << int(CSourceSpec::Kind::Command);
    // Only the first colon ends the prefix; the rest, colon included, is the command.
    QTest::addRow("command with a colon") << "command+restart:echo a:b" << int(CSourceSpec::Kind::Command);
    // An empty unit list is valid for the journal, unlike an empty command below.
    QTest::addRow("journal, all") << "journal:" << int(CSourceSpec::Kind::Journal);
    QTest::addRow("journal, two units") << "journal:ssh.service cron.service" << int(CSourceSpec::Kind::Journal);
    QTest::addRow("standard input") << "stdin:3" << int(CSourceSpec::Kind::StandardInput);
}

void TestSourceText::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QVERIFY(IsSourceText(text));
    const CSourceSpec what = ParseSourceText(text);
    QCOMPARE(int(what.kind), kind);
    QCOMPARE(SourceText(what), text);
    // Each kind but standard input can be restored.
    QCOMPARE(IsRestorable(what), what.kind != CSourceSpec::Kind::StandardInput);
}

void TestSourceText::notASource_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("a path") << "/var/log/command:x";
    // A command made only of spaces counts as empty.
    QTest::addRow("empty command") << "command:  ";
    QTest::addRow("unknown option") << "command+sudo:ls";
    QTest::addRow("option twice") << "command+stderr+stderr:ls";
    QTest::addRow("no colon") << "command ls";
    QTest::addRow("standard input without number") << "stdin:";
    QTest::addRow("standard input, bad number") << "stdin:-1";
}

void TestSourceText::notASource()
{
    QFETCH(QString, text);
    // Anything that is not a source text parses as Kind::File.
    QCOMPARE(int(ParseSourceText(text).kind), int(CSourceSpec::Kind::File));
}

void TestSourceText::argv()
{
    // The command line goes to the shell whole; journal units never pass a shell.
    QCOMPARE(SourceArgv(ParseSourceText(QStringLiteral("command:echo $(id) ; ls"))),
             (QList<QByteArray>{"/bin/sh", "-c", "echo $(id) ; ls"}));
    // Each unit becomes its own --unit argument, $(x) passed as it stands with no shell.
    QCOMPARE(SourceArgv(ParseSourceText(QStringLiteral("journal:a.service $(x)"))),
             (QList<QByteArray>{"journalctl", "--follow", "--lines=1000", "--output=short-iso", "--unit=a.service",
                                "--unit=$(x)"}));
}

QTEST_GUILESS_MAIN(TestSourceText)
#include "tst_sourcetext.moc"
