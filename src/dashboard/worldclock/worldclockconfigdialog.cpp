/*
 * Shows one row per table city, with a check box and a running clock, and reports the ticked codes
 * or the wish to remove the tile. The rows live in four parallel lists filled together, so one
 * index finds the box, time label, code and zone of the same city. Toggling a box re-evaluates the
 * OK button, and a timer owned by the dialog rewrites the times. The caller reads the result code
 * first and then asks for the selection.
 */
#include "dashboard/worldclock/worldclockconfigdialog.h"

#include "dashboard/worldclock/worldclockcity.h"
#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/theme/colorroles.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 140;
// The labels show minutes, so a tick each second keeps them within about a second of the minute
// change.
constexpr int kClockIntervalMs = 1000;

const char kCheckBoxStyle[] =
    "QCheckBox::indicator {    width: 16px;    height: 16px;    border: 2px solid #666;    border-radius: 3px;"
    "    background: white;}QCheckBox::indicator:checked {    background: #4a90d9;    border-color: #4a90d9;}"
    "QCheckBox::indicator:checked:hover {    background: #3a80c9;    border-color: #3a80c9;}"
    "QCheckBox::indicator:hover {    border-color: #4a90d9;}";

} // namespace

WorldClockConfigDialog::WorldClockConfigDialog(const QStringList &selected, QWidget *parent)
    : QDialog(parent)
    , m_clock(new QTimer(this))
{
    setWindowTitle(tr("Weltzeit - Städte auswählen"));
    setMinimumWidth(350);
    // Must come first: the steps below use the check boxes, the labels and the OK button made
    // there.
    buildUi(selected);
    resize(520, 480);
    setStyleSheet(QStringLiteral("QDialog { background-color: %1; }QLabel { color: %2; }")
                      .arg(windowBackgroundColor().name(), textColor().name()));
    // Connected only after the boxes have their initial ticks. While buildUi() sets them,
    // m_okButton is still null, and updateOkEnabled() would dereference it.
    for (QCheckBox *box : std::as_const(m_checkBoxes))
        connect(box, &QCheckBox::toggled, this, &WorldClockConfigDialog::updateOkEnabled);
    // The initial ticks reached no slot, so the button state is worked out once by hand; with
    // nothing selected, OK starts disabled.
    updateOkEnabled();
    m_clock->setInterval(kClockIntervalMs);
    connect(m_clock, &QTimer::timeout, this, &WorldClockConfigDialog::updateTimeDisplay);
    m_clock->start();
    // The first timeout comes a full interval after start(); without this call the rows would show
    // "--:--" until then.
    updateTimeDisplay();
}

void WorldClockConfigDialog::buildUi(const QStringList &selected)
{
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(tr("Wählen Sie die Städte aus, deren Zeit angezeigt werden soll:"));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setSpacing(4);
    // The four appends at the end of the loop body belong together; leaving one out would shift
    // the indexes that selectedCities() and updateTimeDisplay() rely on.
    for (const WorldClockCity &city : worldClockCityTable()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 2, 0, 2);
        auto *box = new QCheckBox(QStringLiteral("%1 (%2)").arg(city.name, city.country));
        // A selected code that is not in the table gets no row, and so is missing from
        // selectedCities() afterwards.
        box->setChecked(selected.contains(city.code));
        box->setStyleSheet(QLatin1String(kCheckBoxStyle));
        auto *time = new QLabel(QStringLiteral("--:--"));
        time->setMinimumWidth(50);
        row->addWidget(box, 1);
        row->addWidget(time);
        rowsLayout->addLayout(row);
        m_checkBoxes.append(box);
        m_timeLabels.append(time);
        m_codes.append(city.code);
        m_zones.append(city.timeZoneId);
    }
    // Takes up spare height, so that few rows stay at the top instead of spreading out.
    rowsLayout->addStretch();
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    m_removeButton = new QPushButton(tr("Entfernen"));
    m_removeButton->setShortcut(QKeySequence(Qt::Key_Delete));
    m_removeButton->setToolTip(tr("Weltzeit-Kachel vom Dashboard entfernen"));
    styleButton(m_removeButton, CancelButton, QStringLiteral(":/pics/dashboard/loeschen.svg"), kButtonWidth);
    m_okButton = new QPushButton(tr("OK"));
    m_okButton->setShortcut(QKeySequence(Qt::Key_F12));
    styleButton(m_okButton, ConfirmButton, QStringLiteral(":pics/svg/ok_F12.svg"), kButtonWidth);
    auto *cancel = new QPushButton(tr("Abbruch"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    styleButton(cancel, CancelButton, QStringLiteral(":pics/svg/escape.svg"), kButtonWidth);
    // Closes with result 2, which the caller can tell from accept() with 1 and reject() with 0.
    connect(m_removeButton, &QPushButton::clicked, this, [this] { done(RemoveTile); });
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
}

QStringList WorldClockConfigDialog::selectedCities() const
{
    // Reads the boxes at the time of the call, so it still answers after the dialog has closed, as
    // long as the object exists.
    QStringList codes;
    for (int i = 0; i < m_checkBoxes.size(); ++i) {
        if (m_checkBoxes.at(i)->isChecked())
            codes.append(m_codes.at(i));
    }
    return codes;
}

void WorldClockConfigDialog::updateOkEnabled()
{
    bool any = false;
    for (const QCheckBox *box : std::as_const(m_checkBoxes))
        any = any || box->isChecked();
    m_okButton->setEnabled(any);
}

void WorldClockConfigDialog::updateTimeDisplay()
{
    // One instant serves all rows, so no two of them can fall on different sides of a minute
    // change.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < m_timeLabels.size(); ++i)
        m_timeLabels.at(i)->setText(worldClockTimeText(m_zones.at(i), now));
}
