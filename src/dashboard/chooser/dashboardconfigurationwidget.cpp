/*
 * Offers the tiles that are not on the dashboard in a filterable list and subscribes those ticked
 * when the window is hidden. addItem fills the list and remembers title, icon and run text by tile
 * name, because saveSettings needs them later to create the tile. Hiding the window is what saves:
 * hideEvent calls saveSettings and then emits updateItems, unless closeWithoutSave has set its
 * flag. saveSettings looks up the dashboard that fits the context, sends one subscription per
 * ticked item, has its controller add the tile and removes the item from the list.
 */
#include "dashboard/chooser/dashboardconfigurationwidget.h"

#include "dashboard/chooser/wrappingitemdelegate.h"
#include "dashboard/dashboardcontroller.h"
#include "dashboard/view/dashboardrequests.h"
#include "dashboard/view/dashboardview.h"
#include "protocol/seams/screenhandlerlist.h"
#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/styling/svgrenderer.h"
#include "appearance/theme/colorroles.h"

#include <QCollator>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kButtonWidth = 140;
constexpr int kIconEdge = 28;
// Each item of the list carries the name of its tile; its text is the tile's title.
constexpr int kTileNameRole = Qt::UserRole;
const QLatin1String kIconFolder(":/pics/dashboard/");

QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

} // namespace

DashboardConfigurationWidget::DashboardConfigurationWidget()
    : m_listWidget(new QListWidget)
    , m_filterEdit(new QLineEdit)
{
    const QString background = windowBackgroundColor().name();
    const QString text = textColor().name();
    const QString border = borderColor().name();
    m_filterEdit->setPlaceholderText(QStringLiteral("Filter..."));
    m_filterEdit->setClearButtonEnabled(true);
    m_filterEdit->setStyleSheet(QStringLiteral("QLineEdit {   background-color: %1;   color: %2;   border: 1px "
                                               "solid %3;   border-radius: 4px;   padding: 4px 8px; }")
                                    .arg(background, text, border));
    connect(m_filterEdit, &QLineEdit::textChanged, this, &DashboardConfigurationWidget::filterItems);

    auto *ok = new QPushButton(tr("OK"));
    ok->setShortcut(QKeySequence(Qt::Key_F12));
    styleButton(ok, ConfirmButton, QStringLiteral(":pics/svg/ok_F12.svg"), kButtonWidth);
    auto *cancel = new QPushButton(tr("Abbruch"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    styleButton(cancel, CancelButton, QStringLiteral(":pics/svg/escape.svg"), kButtonWidth);
    // OK has no save code of its own: closing hides the window, and hideEvent saves.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    connect(cancel, &QPushButton::clicked, this, &DashboardConfigurationWidget::closeWithoutSave);

    m_listWidget->setIconSize(QSize(kIconEdge, kIconEdge));
    m_listWidget->setAlternatingRowColors(true);
    m_listWidget->setStyleSheet(
        QStringLiteral(
            "QListWidget {   background-color: %1;   color: %2;   border: 1px solid %3;   border-radius: "
            "4px;   padding: 4px; }QListWidget::item {   padding: 2px 4px;   border-radius: 3px;   "
            "margin: 0px; }QListWidget::item:hover, QListWidget::item:alternate:hover {   "
            "background-color: %4; }QListWidget::item:selected, QListWidget::item:alternate:selected {   "
            "background-color: %5;   color: %6; }QListWidget::item:alternate {   background-color: %7; }"
            "QListWidget::indicator {   width: 16px;   height: 16px; }QListWidget::indicator:unchecked {   "
            "border: 1px solid %3;   border-radius: 3px;   background-color: transparent; }"
            "QListWidget::indicator:checked {   border: none;   background-color: transparent;   image: "
            "url(:/pics/svg/checkmark_white.svg); }")
            .arg(background, text, border, hoverBackgroundColor().name(), selectionBackgroundColor().name(),
                 selectionTextColor().name(), alternateRowBackgroundColor().name()));
    // Long titles wrap to further lines instead of being cut, and the rows follow the list's width.
    m_listWidget->setTextElideMode(Qt::ElideNone);
    m_listWidget->setWordWrap(true);
    m_listWidget->setResizeMode(QListView::Adjust);
    m_listWidget->setItemDelegate(new WrappingItemDelegate(m_listWidget));
    // Ticking a box does not by itself select its row, so the changed item is made the current one
    // here.
    connect(m_listWidget, &QListWidget::itemChanged, m_listWidget,
            [this](QListWidgetItem *item) { m_listWidget->setCurrentItem(item); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_filterEdit);
    layout->addWidget(m_listWidget);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(500, 550);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setStyleSheet(QStringLiteral("QWidget { background-color: %1; }").arg(background));
}

// The item belongs to no list yet; the caller must hand it to insertSorted, which passes ownership
// to the list widget.
QListWidgetItem *DashboardConfigurationWidget::newItem(const QString &name, const QString &title,
                                                       const QString &icon) const
{
    auto *item = new QListWidgetItem(title);
    item->setData(kTileNameRole, name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    const QString svg = kIconFolder + icon + QLatin1String(".svg");
    QPixmap picture;
    if (QFile::exists(svg)) {
        SVGRenderer renderer(svg, QSize(40, 40));
        picture = renderer.renderPixmap();
    }
    // The small PNG is used both when there is no SVG of that name and when rendering the SVG
    // gives no picture.
    if (!picture.isNull())
        item->setIcon(QIcon(picture.scaled(kIconEdge, kIconEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        item->setIcon(QIcon(QStringLiteral(":pics/dashboard/small_") + icon + QLatin1String(".png")));
    return item;
}

// Finds the place by a linear scan, which relies on the list being sorted already; that holds as
// long as items enter through this method. Numeric mode puts "Tile 2" before "Tile 10", and an
// item with an equal title goes behind those already there.
void DashboardConfigurationWidget::insertSorted(QListWidgetItem *item)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    int row = 0;
    while (row < m_listWidget->count() && collator.compare(m_listWidget->item(row)->text(), item->text()) <= 0)
        ++row;
    m_listWidget->insertItem(row, item);
}

// Can be called repeatedly for the same tile. The first call records its texts even when the tile
// is subscribed and so not listed. A later call with subscribed false lists it, which is how a
// tile taken off the dashboard comes back to the choice. The recorded texts are not replaced by
// later calls.
void DashboardConfigurationWidget::addItem(const QString &name, const QString &title, const QString &icon,
                                           const QString &runText, bool subscribed)
{
    qDebug() << "adding item to config widget:" << name << "subscribed:" << subscribed;
    if (name.isEmpty() || name == QLatin1String("WIDGETS"))
        return;
    if (!m_titles.contains(name)) {
        if (!subscribed)
            insertSorted(newItem(name, title, icon));
        m_titles.insert(name, title);
        m_icons.insert(name, icon);
        m_runTexts.insert(name, runText);
        return;
    }
    // Without the isListed test, a repeated announcement of an unsubscribed tile would put a
    // second row into the list.
    if (subscribed || isListed(name))
        return;
    insertSorted(newItem(name, title, icon));
}

QString DashboardConfigurationWidget::tileName(const QListWidgetItem *item)
{
    return item->data(kTileNameRole).toString();
}

bool DashboardConfigurationWidget::isListed(const QString &name) const
{
    for (int row = 0; row < m_listWidget->count(); ++row) {
        if (tileName(m_listWidget->item(row)) == name)
            return true;
    }
    return false;
}

// Matches the title, not the tile name, and an empty filter shows every row. Items are hidden, not
// removed, so a ticked item that the filter hides is still subscribed on saving.
void DashboardConfigurationWidget::filterItems(const QString &text)
{
    for (int row = 0; row < m_listWidget->count(); ++row) {
        QListWidgetItem *item = m_listWidget->item(row);
        item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
    }
}

// close() delivers the hide event before it returns, so the flag has to be set before the call and
// can be reset right after it.
void DashboardConfigurationWidget::closeWithoutSave()
{
    m_closingWithoutSave = true;
    close();
    m_closingWithoutSave = false;
    // The window keeps its items between openings, so ticks left here would be subscribed by the
    // next OK.
    for (int row = 0; row < m_listWidget->count(); ++row)
        m_listWidget->item(row)->setCheckState(Qt::Unchecked);
}

void DashboardConfigurationWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every opening starts in the filter, as the first one does: the window is kept between openings and
    // would otherwise give the keyboard to whatever had it when it was last closed.
    m_filterEdit->setFocus(Qt::OtherFocusReason);
}

// Saves on every hide that does not come from closeWithoutSave, whatever caused it.
void DashboardConfigurationWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_closingWithoutSave)
        return;
    saveSettings();
    // Sent after saving, and also when saveSettings found no dashboard or nothing was ticked.
    emit updateItems();
}

// Returns the first fitting controller in the order of the handler list and writes *view only in
// that case. An empty context type accepts the first dashboard found. With a context type, firma
// and db are compared only if both are set; if one is empty, the type alone decides.
QObject *DashboardConfigurationWidget::matchingController(QObject **view) const
{
    const QList<ScreenHandlerList::Entry> entries = ScreenHandlerList::entries();
    for (const ScreenHandlerList::Entry &entry : entries) {
        // Handlers of other kinds, and entries whose controller is null, give a null pointer here
        // and are passed over.
        auto *handler = dynamic_cast<DashboardController *>(entry.controller.data());
        auto *dashboard = handler ? qobject_cast<DashboardView *>(handler->dashboard()) : nullptr;
        if (!dashboard)
            continue;
        const bool matches = m_contextType.isEmpty() ||
                             (dashboard->contextType() == m_contextType &&
                              (m_firma.isEmpty() || m_db.isEmpty() ||
                               (dashboard->firma() == m_firma && dashboard->db() == m_db)));
        if (matches) {
            *view = dashboard;
            return entry.controller.data();
        }
    }
    return nullptr;
}

// Without a fitting dashboard nothing is sent and the ticks stay in the list, so a later save can
// still subscribe them.
void DashboardConfigurationWidget::saveSettings()
{
    std::fprintf(stderr, "DEBUG saveSettings: called, m_listWidget->count()=%d contextType=%s\n",
                 m_listWidget->count(), local(m_contextType).constData());
    QObject *viewObject = nullptr;
    QObject *controller = matchingController(&viewObject);
    if (!controller) {
        std::fprintf(stderr, "DEBUG saveSettings: NO MATCHING DASHBOARD FOUND for contextType=%s\n",
                     local(m_contextType).constData());
        std::fflush(stderr);
        return;
    }
    // The cast is valid because matchingController stores nothing but a DashboardView in this
    // pointer.
    const auto *view = static_cast<DashboardView *>(viewObject);
    std::fprintf(stderr, "DEBUG saveSettings: using mandant=%s firma=%s contextType=%s\n",
                 local(view->firma()).constData(), local(view->db()).constData(), local(m_contextType).constData());
    int row = 0;
    // The row advances only past unticked items, since removing one moves the next into the same
    // row. With rows 0 and 1 of three ticked, row 0 is taken twice and the loop then ends at row 1
    // with one item left.
    while (row < m_listWidget->count()) {
        QListWidgetItem *item = m_listWidget->item(row);
        if (item->checkState() != Qt::Checked) {
            ++row;
            continue;
        }
        // Copied out of the item, which is deleted at the end of this pass while the name is still
        // needed for the calls before it.
        const QString name = tileName(item);
        std::fprintf(stderr, "DEBUG saveSettings: CHECKED item=%s, subscribing\n", local(name).constData());
        DashboardRequests::sendVia(controller, DashboardRequests::subscribe(view->firma(), view->db(), name, true));
        // The call is queued: it runs later from the controller's event loop, with copies of the
        // arguments. The method is looked up by name at run time, so a change to its name or its
        // eight parameter types would not show up when compiling.
        QMetaObject::invokeMethod(controller, "addDashboardItem", Qt::QueuedConnection, Q_ARG(QString, name),
                                  Q_ARG(QString, m_icons.value(name)), Q_ARG(QString, m_titles.value(name)),
                                  Q_ARG(QString, m_runTexts.value(name)), Q_ARG(bool, true), Q_ARG(QString, QString()),
                                  Q_ARG(QString, QString()), Q_ARG(QString, QString()));
        // takeItem gives ownership back to the caller, so the item must be deleted here. The
        // tile's texts stay recorded, and addItem can list it again later.
        delete m_listWidget->takeItem(row);
    }
    std::fflush(stderr);
}
