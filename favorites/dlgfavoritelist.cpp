#include "favorites/dlgfavoritelist.h"

#include "favorites/favoritegeometry.h"
#include "favorites/iconbutton.h"
#include "favorites/iconlistbox.h"
#include "platform/settings.h"
#include "res/icons.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// How long a deactivation towards the anchor button waits for the button to
// be pressed before it closes the popup after all.
constexpr int kAnchorPressWaitMs = 400;
// How long after it is on the screen the popup still refuses the focus.
constexpr int kFocusRefusalMs = 100;
// The list shows this many favourites, and names of about this many
// characters, before it scrolls.
constexpr int kListRows = 8;
constexpr int kListChars = 48;
// The size of the pictures of the favourites in the list.
constexpr QSize kImageSize(20, 20);

bool IsEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

CDlgFavoriteList::CDlgFavoriteList(const FavoriteMap &favorites, CSettings *settings, QWidget *anchor,
                                   QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint),
      m_mapFavorites(favorites),
      m_pSettings(settings),
      m_imageList(kImageSize),
      m_pAnchor(anchor)
{
    setObjectName(QStringLiteral("favoriteListPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);

    // The list over the whole popup, the open button under its left end and
    // the delete button under its right end.
    m_wndList = new CIconListBox(this);
    m_wndList->setObjectName(QStringLiteral("favoriteList"));
    const QFontMetrics metrics(m_wndList->font());
    m_wndList->setFixedSize(metrics.averageCharWidth() * kListChars,
                            kListRows * IconListRowHeight(metrics.height(), kImageSize.height())
                                + 2 * m_wndList->frameWidth());
    m_wndOpen = new CIconButton(this);
    m_wndOpen->setObjectName(QStringLiteral("openButton"));
    m_wndDelete = new CIconButton(this);
    m_wndDelete->setObjectName(QStringLiteral("deleteButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_wndOpen);
    buttons->addStretch();
    buttons->addWidget(m_wndDelete);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(0);
    layout->addWidget(m_wndList);
    layout->addLayout(buttons);
    const QString open = LoadResString(IDS_FAVORITE_OPEN);
    const QString remove = LoadResString(IDS_FAVORITE_DELETE);
    m_wndOpen->setAccessibleName(open);
    m_wndOpen->setToolTip(open);
    m_wndDelete->setAccessibleName(remove);
    m_wndDelete->setToolTip(remove);
    setTabOrder(m_wndList, m_wndOpen);
    setTabOrder(m_wndOpen, m_wndDelete);

    m_imageList.Add(LoadResIcon(IDI_FAVORITE));
    m_wndList->SetIconList(&m_imageList);
    for (const auto &entry : m_mapFavorites)
        m_wndList->AddIconItem(entry.first, 0);
    m_wndDelete->SetButtonBitmap(IDB_FAVORITE_DELETE, kBitmapTransparent);
    m_wndOpen->SetButtonBitmap(IDB_FAVORITE_OPEN, kBitmapTransparent);

    connect(m_wndOpen, &QAbstractButton::clicked, this, &CDlgFavoriteList::OnOpen);
    connect(m_wndDelete, &QAbstractButton::clicked, this, &CDlgFavoriteList::OnDelete);
    connect(m_wndList, &CIconListBox::dblClk, this, &CDlgFavoriteList::OnOpen);

    // Enter opens from whichever control has the focus.
    for (QWidget *child : {static_cast<QWidget *>(m_wndList), static_cast<QWidget *>(m_wndOpen),
                           static_cast<QWidget *>(m_wndDelete)})
        child->installEventFilter(this);

    m_pAnchorWait = new QTimer(this);
    m_pAnchorWait->setSingleShot(true);
    m_pAnchorWait->setInterval(kAnchorPressWaitMs);
    connect(m_pAnchorWait, &QTimer::timeout, this, [this] {
        if (!m_bAnchorPressed)
            PostCloseRequest();
    });
    if (m_pAnchor)
        m_pAnchor->installEventFilter(this);
}

CDlgFavoriteList::~CDlgFavoriteList()
{
    if (m_pAnchor)
        m_pAnchor->removeEventFilter(this);
}

void CDlgFavoriteList::ShowBelowAnchor()
{
    QRect anchor;
    QRect screen;
    if (m_pAnchor) {
        anchor = QRect(m_pAnchor->mapToGlobal(QPoint(0, 0)), m_pAnchor->size());
        if (QScreen *s = m_pAnchor->screen())
            screen = s->availableGeometry();
    }
    layout()->activate(); // the popup's size, before it is first shown
    move(FavoritePopupPosition(anchor, size(), screen));
    // Window managers give a new window that belongs to the active one the
    // focus, whatever it asks for. It refuses the focus until it is on the
    // screen, and takes it from a click into it from then on.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    show();
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

void CDlgFavoriteList::AcceptFocusFromNowOn()
{
    QWindow *window = windowHandle();
    if (!window || !(window->flags() & Qt::WindowDoesNotAcceptFocus))
        return;
    window->removeEventFilter(this);
    // On the native window only: the widget's flags would recreate it.
    window->setFlags(window->flags() & ~Qt::WindowDoesNotAcceptFocus);
}

void CDlgFavoriteList::PostCloseRequest()
{
    QMetaObject::invokeMethod(this, &CDlgFavoriteList::closeRequested, Qt::QueuedConnection);
}

void CDlgFavoriteList::OnOpen()
{
    QPointer<CDlgFavoriteList> self(this);
    for (int index : m_wndList->SelectedIndexes()) {
        const QString name = m_wndList->ItemText(index);
        emit openFavorite(name);
        if (!self)
            return;
    }
    PostCloseRequest();
}

void CDlgFavoriteList::OnDelete()
{
    const int index = m_wndList->CaretIndex();
    if (index < 0 || !m_pSettings)
        return;
    // The row goes only when the favourite is gone from the file.
    if (m_pSettings->DeleteFavorite(m_wndList->ItemText(index)))
        m_wndList->RemoveIconItem(index);
}

void CDlgFavoriteList::reject()
{
    QDialog::reject();
    PostCloseRequest();
}

bool CDlgFavoriteList::CursorOnAnchor() const
{
    if (!m_pAnchor || !m_pAnchor->isVisible())
        return false;
    return QRect(m_pAnchor->mapToGlobal(QPoint(0, 0)), m_pAnchor->size()).contains(QCursor::pos());
}

void CDlgFavoriteList::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible())
        return;
    // Activation that went to the anchor button comes with a click on it,
    // whose command closes the popup; closing here as well would let that
    // click open it again.
    if (m_bAnchorPressed || CursorOnAnchor()) {
        m_bCloseOnAnchorRelease = true;
        m_pAnchorWait->start();
        return;
    }
    PostCloseRequest();
}

bool CDlgFavoriteList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        // Mapped: the window manager has placed it and decided on the focus.
        QTimer::singleShot(kFocusRefusalMs, this, &CDlgFavoriteList::AcceptFocusFromNowOn);
        return false;
    }
    if (watched == m_pAnchor) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_bAnchorPressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_bAnchorPressed = false;
            // After the button has handled the release: if that was no click
            // (released outside), the popup still closes.
            if (m_bCloseOnAnchorRelease)
                PostCloseRequest();
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent *>(event))) {
        OnOpen();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgFavoriteList::keyPressEvent(QKeyEvent *event)
{
    if (IsEnter(event)) {
        OnOpen();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgFavoriteList::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The thin border of a window without a frame.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
