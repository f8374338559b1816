#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class CScintillaWnd;
class QThread;
class QWidget;

// "Save as" for one view: writes what its display shows into a file chosen
// in a dialog, in the bytes of the followed file's own encoding, on a worker
// thread (the display's text is copied out once; converting and writing take
// no time of the user-interface thread).
class CShownTextSaver : public QObject
{
    Q_OBJECT
public:
    // display: whose text is written; it and the saver belong to one view.
    explicit CShownTextSaver(CScintillaWnd *display);
    // Waits for a save under way to end.
    ~CShownTextSaver() override;

    // The command: asks for the target, refuses the followed file itself, and
    // shows a failure in a message box over parent.
    void OnSaveAs(const QString &followedPath, QWidget *parent);
    // Starts writing the display's text to path; false, and nothing written,
    // when path is the followed file or a save is still running. finished
    // reports how it went.
    bool Save(const QString &path, const QString &followedPath);
    bool IsSaving() const { return m_pThread != nullptr; }

signals:
    // error: why nothing was written (empty when ok).
    void finished(bool ok, const QString &error);

private:
    CScintillaWnd *m_pDisplay;
    QThread *m_pThread = nullptr;
    QPointer<QWidget> m_pMessageParent; // shows a failure, when set
};
