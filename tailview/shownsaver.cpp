/*
 * Runs "save as" for one view. OnSaveAs asks for a target and refuses the followed file. Save then
 * copies the display's text, replacement records and encoding on the calling thread and hands them
 * to a worker QThread, which encodes and writes them. The finished handler runs on the saver's
 * thread: it clears the running thread so another save can start, then reports the outcome.
 */
#include "tailview/shownsaver.h"

#include "res/resource.h"
#include "res/strings.h"
#include "tailview/scintillawnd.h"
#include "tailview/shownfile.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

#include <memory>

CShownTextSaver::CShownTextSaver(CScintillaWnd *display) : m_pDisplay(display) {}

CShownTextSaver::~CShownTextSaver()
{
    // Waits so the worker thread is not destroyed while it still runs.
    if (m_pThread) {
        m_pThread->wait();
        delete m_pThread;
    }
}

void CShownTextSaver::OnSaveAs(const QString &followedPath, QWidget *parent)
{
    if (m_pThread)
        return;
    QFileDialog dialog(parent, LoadResString(IDS_SAVE_AS_TITLE));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(LoadResString(IDS_ALL_FILES_FILTER));
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    if (!followedPath.isEmpty())
        dialog.setDirectory(QFileInfo(followedPath).absolutePath());
    // exec runs a nested event loop in which the saver may be destroyed; the guard stops any use
    // of this afterwards.
    const QPointer<CShownTextSaver> alive(this);
    if (dialog.exec() != QDialog::Accepted || !alive || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (IsSameFile(path, followedPath)) {
        QMessageBox::warning(parent, LoadResString(IDS_APP_NAME), LoadResString(IDS_SAVE_OVER_FOLLOWED).arg(path));
        return;
    }
    m_pMessageParent = parent;
    Save(path, followedPath);
}

bool CShownTextSaver::Save(const QString &path, const QString &followedPath)
{
    if (m_pThread || IsSameFile(path, followedPath))
        return false;
    QByteArray replacements;
    QByteArray text = m_pDisplay->GetShownText(replacements);
    const QByteArray encoding = m_pDisplay->ShownEncoding();
    // Shared, so the worker's result outlives Save and reaches the finished handler.
    auto error = std::make_shared<QString>();
    auto ok = std::make_shared<bool>(false);
    m_pThread = QThread::create([=, text = std::move(text)] {
        *ok = WriteFileAtomically(path, EncodeShownText(text, encoding, replacements), *error);
    });
    connect(m_pThread, &QThread::finished, this, [this, path, ok, error] {
        // The thread is deleted later rather than inside the handler of its own signal. m_pThread
        // is cleared before emitting, so IsSaving is false for every receiver of finished.
        m_pThread->deleteLater();
        m_pThread = nullptr;
        const QPointer<QWidget> parent = std::exchange(m_pMessageParent, nullptr);
        emit finished(*ok, *error);
        if (!*ok && parent)
            QMessageBox::warning(parent, LoadResString(IDS_APP_NAME),
                                 LoadResString(IDS_SAVE_FAILED).arg(path, *error));
    });
    m_pThread->start();
    return true;
}
