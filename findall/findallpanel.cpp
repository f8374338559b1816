/*
 * Builds the find-all panel's widgets and wiring: a row with the text, the three boxes, find, stop
 * and the progress bar, then the status label and the result tree over the given model. The panel
 * only emits findRequested, stopRequested and stepRequested and leaves every decision to whoever
 * listens. A delegate paints result rows with their match on a yellow band.
 */
#include "findall/findallpanel.h"

#include "findall/findallmodel.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Draws a result's line with its match on the highlight colour.
class CMatchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Window rows give no MatchStartRole and are painted as usual; only result rows take the
        // path below.
        const QVariant start = index.data(CFindAllModel::MatchStartRole);
        if (!start.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // This is the same "%1: " prefix as the model's DisplayRole, so the measured offset lands
        // where the drawn text has the match.
        const QString prefix = QStringLiteral("%1: ").arg(index.data(CFindAllModel::LineRole).toLongLong());
        const QString line = index.data(CFindAllModel::LineTextRole).toString();
        // The style draws background, selection and focus with the text cleared; the band and the
        // text are then drawn over them by hand.
        opt.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // Without a style no background is drawn, and the whole cell holds the text.
        const QRect textRect = style ? style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget) : option.rect;
        const QFontMetrics metrics(opt.font);
        const int from = int(start.toLongLong());
        const int length = index.data(CFindAllModel::MatchLengthRole).toInt();
        const int x0 = textRect.left() + metrics.horizontalAdvance(prefix + line.left(from));
        const int width = metrics.horizontalAdvance(line.mid(from, length));
        painter->save();
        // The band is filled before drawText, so the text lies on top of it.
        painter->fillRect(QRect(x0, textRect.top(), width, textRect.height()), QColor(255, 230, 0));
        const bool selected = opt.state & QStyle::State_Selected;
        // HighlightedText keeps the text readable on a selected row's colour.
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(textRect, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                          metrics.elidedText(prefix + line, Qt::ElideRight, textRect.width()));
        painter->restore();
    }
};

} // namespace

CFindAllPanel::CFindAllPanel(QAbstractItemModel *model, QWidget *parent)
    : QWidget(parent), m_pText(new QLineEdit(this)), m_pRegex(new QCheckBox(LoadResString(IDS_FINDALL_REGEX), this)),
      m_pCase(new QCheckBox(LoadResString(IDS_FINDALL_CASE), this)),
      m_pLive(new QCheckBox(LoadResString(IDS_FINDALL_LIVE), this)),
      m_pFind(new QPushButton(LoadResString(IDS_FINDALL_START), this)),
      m_pStop(new QPushButton(LoadResString(IDS_FINDALL_STOP), this)), m_pProgress(new QProgressBar(this)),
      m_pStatus(new QLabel(this)), m_pTree(new QTreeView(this))
{
    m_pText->setAccessibleName(LoadResString(IDS_FINDALL_TEXT));
    m_pText->setPlaceholderText(LoadResString(IDS_FINDALL_TEXT));
    m_pText->setClearButtonEnabled(true);
    // Stop stays disabled until it is enabled from outside.
    m_pStop->setEnabled(false);
    // The range 0..1000 gives progress in tenths of a percent.
    m_pProgress->setRange(0, 1000);
    m_pProgress->setTextVisible(false);
    m_pProgress->setMaximumWidth(160);
    m_pProgress->setAccessibleName(LoadResString(IDS_FINDALL_TITLE));
    m_pTree->setModel(model);
    m_pTree->setHeaderHidden(true);
    m_pTree->setUniformRowHeights(true);
    m_pTree->setRootIsDecorated(true);
    // The delegate is parented to the tree and goes with it.
    m_pTree->setItemDelegate(new CMatchDelegate(m_pTree));
    m_pTree->setAccessibleName(LoadResString(IDS_FINDALL_RESULTS));
    m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTree->setTextElideMode(Qt::ElideRight);
    // New windows' rows open as they come.
    connect(model, &QAbstractItemModel::rowsInserted, m_pTree, [this](const QModelIndex &under, int first, int last) {
        if (!under.isValid())
            for (int row = first; row <= last; ++row)
                m_pTree->expand(m_pTree->model()->index(row, 0));
    });

    auto *options = new QHBoxLayout;
    options->addWidget(m_pText, 1);
    options->addWidget(m_pRegex);
    options->addWidget(m_pCase);
    options->addWidget(m_pLive);
    options->addWidget(m_pFind);
    options->addWidget(m_pStop);
    options->addWidget(m_pProgress);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(options);
    layout->addWidget(m_pStatus);
    layout->addWidget(m_pTree, 1);

    // Return in the text and the find button both emit findRequested.
    connect(m_pText, &QLineEdit::returnPressed, this, &CFindAllPanel::findRequested);
    connect(m_pFind, &QPushButton::clicked, this, &CFindAllPanel::findRequested);
    connect(m_pStop, &QPushButton::clicked, this, &CFindAllPanel::stopRequested);
    const std::pair<QKeySequence, bool> steps[] = {{QKeySequence(Qt::Key_F3), true},
                                                    {QKeySequence(Qt::SHIFT | Qt::Key_F3), false}};
    for (const auto &[key, forward] : steps) {
        auto *action = new QAction(this);
        action->setShortcut(key);
        // WidgetWithChildrenShortcut makes F3 fire only while the focus is in the panel or one of
        // its children.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // forward = forward copies the structured binding, which a lambda cannot capture directly
        // before C++20.
        connect(action, &QAction::triggered, this, [this, forward = forward] { emit stepRequested(forward); });
        addAction(action);
    }
}
