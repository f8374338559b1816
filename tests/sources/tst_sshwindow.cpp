/*
 * Follows remote files through the whole program against a real sshd. initTestCase starts sshd
 * once and points XDG_RUNTIME_DIR at a temporary folder for the spools. Each test builds its own
 * frame fixture with a 200 interval stored before start, finds the window by location with ViewOf
 * and reads the display, then quits the fixture at its end.
 */
#include "app/kavrixapp.h"
#include "mainframe/mainframe.h"
#include "platform/pathname.h"
#include "tabbar/freshnesswords.h"
#include "tailview/kavrixview.h"

#include "displaytext.h"
#include "framefixture.h"
#include "sshdfixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Renders the view's freshness as text at the current UTC time with the program's words.
QString FreshnessOf(CKavrixView *view)
{
    return view->Freshness().Describe(QDateTime::currentDateTimeUtc(), FreshnessWords());
}

bool Write(const QString &path, const QByteArray &content, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(content) == content.size();
}

// The pattern is anchored at both ends and the text is read as UTF-8, so the whole display must
// match, box-drawing marker included.
bool Matches(const QByteArray &text, const QString &pattern)
{
    return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$")).match(QString::fromUtf8(text)).hasMatch();
}

} // namespace

// Files on another machine through the real frame and view, against a real
// sshd: shown as they grow and rotate, a dropped connection shown as waiting
// and made again with a marker at the gap, kept by the recent files and the
// session, and nothing left running when the window goes.
class TestSshWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void followsRotatesAndReconnects();
    void refusedKeyWaitsSayingWhy();
    void sessionAndHandOverOpenIt();
    void closingTheWindowEndsTheConnection();

private:
    QString Remote(const QString &name) const { return m_sshd.RemoteDir() + QLatin1Char('/') + name; }
    // The ssh location of a remote file, in the path text the windows and recent files use.
    QString Location(const QString &name) const
    {
        return PathFromBytes(m_sshd.Location(QFile::encodeName(Remote(name))));
    }
    // The program, polling often, on the locations given.
    CKavrixApp &Start(CFrameFixture &fixture, const QStringList &locations)
    {
        // Stored before Start, which reads it.
        fixture.Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 200);
        return fixture.Start(locations);
    }

    CSshdFixture m_sshd;
    QTemporaryDir m_runtime;
};

void TestSshWindow::initTestCase()
{
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.Error()));
    m_sshd.UsePathWithClient();
    QVERIFY(m_runtime.isValid());
    // The spools go into a runtime folder of the test's own.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestSshWindow::followsRotatesAndReconnects()
{
    QVERIFY(Write(Remote("app.log"), "one\ntwo\n"));
    CFrameFixture fixture;
    CKavrixApp &app = Start(fixture, {Location("app.log")});
    CKavrixView *view = ViewOf(app.MainFrame(), Location("app.log"));
    QVERIFY(view);
    CScintillaWnd &edit = view->GetEditCtrl();
    QTRY_COMPARE_WITH_TIMEOUT(DisplayText(edit), QByteArray("one\ntwo\n"), 20000);
    QCOMPARE(view->Freshness().GetState(), CFreshness::State::Following);
    // A remote location is kept in the recent files like a local path.
    QVERIFY(RecentPaths(*app.GetRecentFileList()).contains(Location("app.log")));

    // logrotate's "create": the rest of the old file, then the new one.
    QVERIFY(Write(Remote("app.log"), "three\n", QIODevice::Append));
    QVERIFY(QFile::rename(Remote("app.log"), Remote("app.log.1")));
    QVERIFY(Write(Remote("app.log"), "new\n"));
    // The rest of the old file and the new file show one after the other in the same display.
    QTRY_COMPARE_WITH_TIMEOUT(DisplayText(edit), QByteArray("one\ntwo\nthree\nnew\n"), 20000);

    // The connection drops: the window waits, in ssh's words, and the
    // file's tail comes again behind a marker once it is made again.
    QVERIFY(m_sshd.DropConnections() > 0);
    QTRY_VERIFY2_WITH_TIMEOUT(view->Freshness().GetState() == CFreshness::State::Waiting
                                  && FreshnessOf(view).contains(QLatin1String("closed by remote host")),
                              qPrintable(FreshnessOf(view)), 20000);
    // After the drop comes the marker, then the new file's tail "new\n" sent again by the new
    // connection.
    QTRY_VERIFY2_WITH_TIMEOUT(Matches(DisplayText(edit), QStringLiteral("one\ntwo\nthree\nnew\n"
                                                                        "── disconnected \\d\\d:\\d\\d:\\d\\d ──\n"
                                                                        "new\n")),
                              DisplayText(edit).constData(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view->Freshness().GetState(), CFreshness::State::Following, 20000);
    QVERIFY(Write(Remote("app.log"), "after\n", QIODevice::Append));
    // Lines written after the reconnection follow the repeated tail.
    QTRY_VERIFY_WITH_TIMEOUT(DisplayText(edit).endsWith("──\nnew\nafter\n"), 20000);
    fixture.Quit();
}

void TestSshWindow::refusedKeyWaitsSayingWhy()
{
    QVERIFY(Write(Remote("refused.log"), "line\n"));
    // Set before the program starts, so its first try is refused.
    m_sshd.SetClient(CSshdFixture::Client::WrongKey);
    CFrameFixture fixture;
    CKavrixApp &app = Start(fixture, {Location("refused.log")});
    CKavrixView *view = ViewOf(app.MainFrame(), Location("refused.log"));
    QVERIFY(view);
    QTRY_VERIFY2_WITH_TIMEOUT(view->Freshness().GetState() == CFreshness::State::Waiting
                                  && FreshnessOf(view).contains(QLatin1String("Permission denied (publickey)")),
                              qPrintable(FreshnessOf(view)), 20000);
    // Nothing shows while the key is refused.
    QCOMPARE(DisplayText(view->GetEditCtrl()), QByteArray());
    // The key is put right: the next try follows.
    m_sshd.SetClient(CSshdFixture::Client::Trusted);
    QTRY_COMPARE_WITH_TIMEOUT(DisplayText(view->GetEditCtrl()), QByteArray("line\n"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view->Freshness().GetState(), CFreshness::State::Following, 20000);
    fixture.Quit();
}

void TestSshWindow::sessionAndHandOverOpenIt()
{
    QVERIFY(Write(Remote("kept.log"), "kept\n"));
    QVERIFY(Write(Remote("handed.log"), "handed\n"));
    CFrameFixture fixture;
    fixture.Store(QStringLiteral("SETUP"), QStringLiteral("RESTORESESSION"), 1);
    // The first run opens kept.log and quits, storing the session.
    Start(fixture, {Location("kept.log")});
    fixture.Quit();

    // The second run gets no locations, so kept.log can come only from the restored session.
    CKavrixApp &app = Start(fixture, {});
    CKavrixView *kept = ViewOf(app.MainFrame(), Location("kept.log"));
    QVERIFY(kept);
    QTRY_COMPARE_WITH_TIMEOUT(DisplayText(kept->GetEditCtrl()), QByteArray("kept\n"), 20000);

    // A handed-over list opens remote locations as well.
    app.OpenHandedOver({Location("handed.log")});
    CKavrixView *handed = ViewOf(app.MainFrame(), Location("handed.log"));
    QVERIFY(handed);
    QTRY_COMPARE_WITH_TIMEOUT(DisplayText(handed->GetEditCtrl()), QByteArray("handed\n"), 20000);
    fixture.Quit();
}

void TestSshWindow::closingTheWindowEndsTheConnection()
{
    QVERIFY(Write(Remote("closed.log"), "line\n"));
    CFrameFixture fixture;
    CKavrixApp &app = Start(fixture, {Location("closed.log")});
    CKavrixView *view = ViewOf(app.MainFrame(), Location("closed.log"));
    QVERIFY(view);
    QTRY_COMPARE_WITH_TIMEOUT(DisplayText(view->GetEditCtrl()), QByteArray("line\n"), 20000);
    QVERIFY(!m_sshd.SessionProcesses().isEmpty());
    // Closing every document must end the remote session on the sshd side.
    app.MainFrame()->CloseAllDocuments();
    QTRY_VERIFY_WITH_TIMEOUT(m_sshd.SessionProcesses().isEmpty(), 20000);
    fixture.Quit();
}

QTEST_MAIN(TestSshWindow)
#include "tst_sshwindow.moc"
