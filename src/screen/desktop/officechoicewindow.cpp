/*
 * Builds a small top-level window with two drop-down lists and an Apply and a Cancel button, in
 * one of two looks. The constructor does nearly all the work: the helpers in the unnamed namespace
 * make the lists, the buttons and their shortcuts, and the look decides only the background and
 * which button helper is used. Shortcuts are routed through the button's own click, so keyboard
 * and mouse end in the same slot. The selection lives only in the two lists, so it has to be read
 * before the closed window is deleted.
 */
#include "screen/desktop/officechoicewindow.h"

#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QSize kButtonIconSize(53, 37);

// A button that is focused and under the mouse matches every rule here. The last one names both
// states and wins over the single-state rules, so such a button gets an image of its own.
const char kCancelStyle[] =
    "QPushButton { border-image: url(:pics/KORVEL_11_btn_dialog_rot.png); padding-right: 10; text-align: left; "
    "min-width: 88px; }QPushButton:focus { border-image: url(:pics/KORVEL_11_btn_dialog_gelb.png); outline: "
    "none;}QPushButton:hover { border-image: url(:pics/KORVEL_11_btn_dialog_rot_grau.png);}QPushButton:focus:hover "
    "{ border-image: url(:pics/KORVEL_11_btn_dialog_gelb_grau.png);}";
const char kApplyStyle[] =
    "QPushButton { border-image: url(:pics/KORVEL_11_btn_dialog_gruen.png); padding-right: 10; text-align: left; "
    "min-width: 88px; }QPushButton:focus { border-image: url(:pics/KORVEL_11_btn_dialog_gelb.png); outline: "
    "none;}QPushButton:hover { border-image: url(:pics/KORVEL_11_btn_dialog_gruen_grau.png);}"
    "QPushButton:focus:hover { border-image: url(:pics/KORVEL_11_btn_dialog_gelb_grau.png);}";

QComboBox *officeChooser(int choice, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems({QStringLiteral("Bitte wählen"), QStringLiteral("Microsoft Office"),
                   QStringLiteral("Open/Libre Office")});
    // An index outside the list falls back to the first entry, "Bitte wählen": with three entries,
    // 2 is kept while 3 and -1 become 0.
    box->setCurrentIndex(choice >= 0 && choice < box->count() ? choice : 0);
    return box;
}

// The action is a child of the button and is deleted with it. It calls click(), which does nothing
// on a disabled button, so the keys obey the button's enabled state.
void addShortcuts(QPushButton *button, const QString &text, const QList<QKeySequence> &shortcuts)
{
    auto *action = new QAction(text, button);
    action->setShortcuts(shortcuts);
    // The keys work wherever the focus is in the window, for instance in one of the lists, and not
    // only on the button.
    action->setShortcutContext(Qt::WindowShortcut);
    button->addAction(action);
    QObject::connect(action, &QAction::triggered, button, &QPushButton::click);
}

QPushButton *classicButton(const QString &text, const QString &icon, const char *style, QWidget *parent)
{
    auto *button = new QPushButton(QIcon(icon), text, parent);
    button->setIconSize(kButtonIconSize);
    button->setStyleSheet(QString::fromLatin1(style));
    return button;
}

QPushButton *themedButton(const QString &text, int kind, const QString &svg, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    styleButton(button, kind, svg, OfficeChoiceWindow::themedButtonWidth);
    return button;
}

void applyThemedBackground(QWidget *window)
{
    if (themeIsDark()) {
        // A style sheet without a selector also reaches the child widgets, so labels and lists
        // take the dark background too.
        window->setStyleSheet(QStringLiteral("background-color: %1;").arg(windowBackgroundColor().name()));
        return;
    }
    QPalette white = window->palette();
    // Only the Window role changes; text and entry field colours stay as the palette had them.
    white.setColor(QPalette::Window, Qt::white);
    window->setPalette(white);
    window->setAutoFillBackground(true);
}

} // namespace

OfficeChoiceWindow::OfficeChoiceWindow(int documentChoice, int tableChoice, Look look)
    : QWidget(nullptr)
{
    // Apply and Cancel both end in close(), which deletes the object, so it must be created with
    // new and a pointer to it must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    if (look == Look::Themed)
        applyThemedBackground(this);
    m_document = officeChooser(documentChoice, this);
    m_table = officeChooser(tableChoice, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Please choose an Office installation: "), this));
    auto *documentRow = new QHBoxLayout;
    documentRow->addWidget(new QLabel(tr("Textdocument:"), this));
    documentRow->addWidget(m_document);
    layout->addLayout(documentRow);
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel(tr("Tabledocument:"), this));
    tableRow->addWidget(m_table);
    layout->addLayout(tableRow);

    const bool themed = look == Look::Themed;
    QPushButton *apply =
        themed ? themedButton(tr("&Apply"), ConfirmButton, QStringLiteral(":pics/svg/ja.svg"), this)
               : classicButton(tr("&Apply"), QStringLiteral(":pics/ok_gruen.png"), kApplyStyle, this);
    QPushButton *cancel =
        themed ? themedButton(tr("&Cancel"), CancelButton, QStringLiteral(":pics/svg/nein.svg"), this)
               : classicButton(tr("&Cancel"), QStringLiteral(":pics/escape.png"), kCancelStyle, this);
    // Qt reports the keypad's Enter and the main Return as different keys, so both are listed.
    addShortcuts(apply, tr("&Apply"),
                 {QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    addShortcuts(cancel, tr("&Cancel"), {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Q)});
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(apply);
    buttonRow->addWidget(cancel);
    layout->addLayout(buttonRow);

    connect(apply, &QPushButton::clicked, this, &OfficeChoiceWindow::apply);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void OfficeChoiceWindow::apply()
{
    // Emitted before close(), so a directly connected slot can still read the two lists.
    Q_EMIT applied();
    close();
}
