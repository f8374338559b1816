#include "filewriter.h"
#include "tailview/scintillawnd.h"
#include "viewfixture.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QTest>

// A followed file read by an assistive tool the way Orca reads it: over
// AT-SPI, the accessibility bus of the desktop session, from another
// connection to that bus. Needs a D-Bus session with the AT-SPI bus service
// (at-spi2-core) and an X display; scripts/atspi-check.sh provides both.
class TestDisplayAtSpi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsDisplayOverAtSpi();

public slots:
    void OnTextChanged(const QDBusMessage &signal) { m_textChanges << signal.arguments(); }

private:
    QDBusMessage Call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &args = {});
    QString m_strApp; // our program's name on the accessibility bus
    QDBusConnection m_bus{QString()};
    QList<QVariantList> m_textChanges;
};

namespace {
// AT-SPI's text boundary types.
constexpr uint kLineStart = 5;
} // namespace

void TestDisplayAtSpi::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no D-Bus session: run through scripts/atspi-check.sh");
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage address = QDBusConnection::sessionBus().call(ask, QDBus::Block, 10000);
    QCOMPARE(address.type(), QDBusMessage::ReplyMessage);
    m_bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(), QStringLiteral("reader"));
    QVERIFY(m_bus.isConnected());
}

QDBusMessage TestDisplayAtSpi::Call(const QString &path, const QString &interface, const QString &method,
                                    const QVariantList &args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_strApp, path, interface, method);
    message.setArguments(args);
    // Our own program answers: the call waits with the event loop running.
    return m_bus.call(message, QDBus::BlockWithGui, 10000);
}

void TestDisplayAtSpi::readsDisplayOverAtSpi()
{
    constexpr int kLines = 100000;
    QStringList lines;
    for (int i = 0; i < kLines; ++i) {
        QString line = QStringLiteral("%1 line of the log").arg(i, 6, 10, QLatin1Char('0'));
        if (i % 9 == 4)
            line += QStringLiteral(" 가나다 ") + QString::fromUtf8("\xF0\x9F\x98\x80");
        lines << line;
    }
    CViewFixture f(CSetupSettings::kMaxBufferSize);
    CKavrixView *view = FollowGrowingFile(f, QStringLiteral("atspi.log"), lines);
    QVERIFY(view);
    const QString log = f.Path(QStringLiteral("atspi.log"));
    CScintillaWnd &edit = view->GetEditCtrl();
    QTRY_VERIFY(!edit.HasPendingText());

    // The bridge names our program on the accessibility bus once it has registered.
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection(QStringLiteral("a11y")).isConnected(), 10000);
    m_strApp = QDBusConnection(QStringLiteral("a11y")).baseService();
    QVERIFY(!m_strApp.isEmpty());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&edit);
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(accessible));

    const QString text = QStringLiteral("org.a11y.atspi.Text");
    const QDBusMessage role = Call(path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
    QCOMPARE(role.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(role.arguments().value(0).toString(), QStringLiteral("text"));
    const QDBusMessage count = Call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {text, QStringLiteral("CharacterCount")});
    QCOMPARE(count.type(), QDBusMessage::ReplyMessage);
    int units = 0;
    for (const QString &line : std::as_const(lines))
        units += int(line.size()) + 1;
    QCOMPARE(count.arguments().value(0).value<QDBusVariant>().variant().toInt(), units);
    const QDBusMessage caret = Call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {text, QStringLiteral("CaretOffset")});
    QCOMPARE(caret.arguments().value(0).value<QDBusVariant>().variant().toInt(), units);

    // Line by line from the start, as far as a test may take, and the newest
    // lines from the end.
    int offset = 0;
    for (int i = 0; i < 300; ++i) {
        const QDBusMessage got = Call(path, text, QStringLiteral("GetTextAtOffset"), {offset, kLineStart});
        QCOMPARE(got.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(got.arguments().value(0).toString(), lines.at(i) + QLatin1Char('\n'));
        QCOMPARE(got.arguments().value(1).toInt(), offset);
        offset = got.arguments().value(2).toInt();
    }
    int end = units;
    for (int i = kLines - 1; i >= kLines - 300; --i) {
        const QDBusMessage got = Call(path, text, QStringLiteral("GetTextBeforeOffset"), {end, kLineStart});
        QCOMPARE(got.arguments().value(0).toString(), lines.at(i) + QLatin1Char('\n'));
        QCOMPARE(got.arguments().value(2).toInt(), end);
        end = got.arguments().value(1).toInt();
    }

    // New lines reach a listening tool as one change per append, with their
    // text and offset; the count and the caret follow.
    QDBusMessage listen = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    listen.setArguments({QStringLiteral("object:text-changed")});
    QCOMPARE(m_bus.call(listen, QDBus::BlockWithGui, 10000).type(), QDBusMessage::ReplyMessage);
    QVERIFY(m_bus.connect(m_strApp, path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("TextChanged"),
                          this, SLOT(OnTextChanged(QDBusMessage))));
    // The bridge hears of the listener through the registry: wait until it
    // reports appends.
    QString newLines;
    for (int round = 0; round < 50 && m_textChanges.isEmpty(); ++round) {
        const QString line = QStringLiteral("new %1 가\n").arg(round);
        newLines += line;
        QVERIFY(AppendFile(log, line.toUtf8()));
        CViewFixture::Tick(view);
        QTest::qWait(100);
    }
    QVERIFY(!m_textChanges.isEmpty());
    m_textChanges.clear();
    const QString three = QStringLiteral("first 가\nsecond \U0001F600\nthird\n");
    QVERIFY(AppendFile(log, three.toUtf8()));
    const int before = units + int(newLines.size());
    CViewFixture::Tick(view);
    QTRY_COMPARE(m_textChanges.size(), 1);
    const QVariantList change = m_textChanges.first();
    QCOMPARE(change.value(0).toString(), QStringLiteral("insert"));
    QCOMPARE(change.value(1).toInt(), before);
    QCOMPARE(change.value(2).toInt(), int(three.size()));
    QCOMPARE(change.value(3).value<QDBusVariant>().variant().toString(), three);
    const QDBusMessage after = Call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {text, QStringLiteral("CharacterCount")});
    QCOMPARE(after.arguments().value(0).value<QDBusVariant>().variant().toInt(), before + int(three.size()));
}

QTEST_MAIN(TestDisplayAtSpi)
#include "tst_displayatspi.moc"
