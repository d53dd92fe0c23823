/*
 * Applies one named attribute to the current form by walking a fixed chain of rules and stopping
 * at the first that fits. Attributes of the whole window come before the field is looked up; then
 * line edits, text edits, the ring menu, the dashboard and labels get their turn, and what is left
 * is tried on the cell delegates of tables. Rules that show a field or column again first read the
 * stored column settings, so that the program does not bring back what the user hid. The dashboard
 * is built once and handed to the handler; later calls only refresh it.
 */
#include "screen/visibility/fieldattributes.h"

#include "dashboard/view/dashboardview.h"
#include "forms/chrome/columnnames.h"
#include "forms/fglform.h"
#include "protocol/background/backgroundclient.h"
#include "screen/screenhandler.h"
#include "widgets/columns/columnsettings.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tableview.h"
#include "windows/placement/windowplacement.h"
#include "appearance/theme/colorroles.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QDebug>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

#include <cstdio>

namespace NYX::FieldAttributes {

namespace {

const QLatin1StringView kTrainingValue("TRAINING");
const QLatin1StringView kLiveValue("ECHT");
const QLatin1StringView kTrainingIcon(":pics/nyx_training_icon.png");
const QLatin1StringView kLiveIcon(":pics/nyx_icon.png");
const QLatin1StringView kBrandingLogo(":pics/KORVEL_11_logo-about.png");
const QLatin1StringView kBrandingFont("Open Sans");
const QLatin1StringView kBrandingText("12");
constexpr int kBrandingFontPt = 120;
constexpr int kBrandingFontWeight = 300;
constexpr int kBrandingLogoHeight = 50;
constexpr int kBrandingMargin = 20;
// Handed to the settings readers as the fallback. It is below 0 so that "nothing stored" differs
// from a stored 0, while tests for a value above 0 still treat it as not hidden.
constexpr int kNotStored = -1;

// Text that is no number converts to 0 and counts as off, so "Y" is off here, while "1" and "-1"
// are on.
bool isOn(const QString &value)
{
    return value.toInt() != 0;
}

// "hidden" off shows the field unless the user hid its column in the form's column settings.
void applyHidden(FglForm *form, QWidget *field, const QString &columnName, bool on)
{
    if (on) {
        field->setHidden(true);
        return;
    }
    if (readHideColumn(form, columnName, kNotStored) > 0)
        return;
    field->setHidden(false);
}

// The panel is returned without a parent; the layout the caller puts it into takes it over. The
// stretches above and below keep number and logo together in the middle.
QWidget *brandingPanel()
{
    auto *panel = new QWidget;
    panel->setStyleSheet(QStringLiteral("background-color: %1;").arg(windowBackgroundColor().name()));
    auto *layout = new QVBoxLayout(panel);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(kBrandingMargin, kBrandingMargin, kBrandingMargin, kBrandingMargin);
    layout->addStretch();
    auto *number = new QLabel(QString(kBrandingText), panel);
    QFont font{QString(kBrandingFont)};
    font.setPointSize(kBrandingFontPt);
    font.setWeight(QFont::Weight(kBrandingFontWeight));
    number->setFont(font);
    number->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(brandAccentColor().name()));
    number->setAlignment(Qt::AlignCenter);
    layout->addWidget(number, 0, Qt::AlignCenter);
    auto *logo = new QLabel(panel);
    const QPixmap picture(kBrandingLogo);
    // Without the picture the logo label stays empty and the number still shows.
    if (!picture.isNull())
        logo->setPixmap(picture.scaledToHeight(kBrandingLogoHeight, Qt::SmoothTransformation));
    logo->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(logo, 0, Qt::AlignCenter);
    layout->addStretch();
    return panel;
}

// The label is taken out of the layout and hidden, not deleted, so pointers to it stay valid. A
// second call finds no index for it and returns, which keeps a second panel from being added.
void replaceByBranding(Label *label)
{
    QWidget *parent = label->parentWidget();
    QLayout *layout = parent ? parent->layout() : nullptr;
    const int index = layout ? layout->indexOf(label) : -1;
    if (index < 0)
        return;
    QWidget *panel = brandingPanel();
    layout->removeWidget(label);
    label->hide();
    // The index was read before the removal: a label at 2 leaves a gap that inserting at 2 fills
    // again. Other layouts have no such insert, so there the panel goes where addWidget puts it.
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->insertWidget(index, panel);
    else
        layout->addWidget(panel);
}

void defaultImage(FglForm *form, Label *label, const QString &value)
{
    const QString title = form->windowTitle().toLower();
    qDebug() << "defaultimage attribute received, windowTitle:" << title;
    if (title.contains(QLatin1String("firmendaten")) || title.contains(QStringLiteral("wählen"))) {
        replaceByBranding(label);
        return;
    }
    // The label may still show an earlier picture or PDF, so both are dropped before the new
    // picture is set.
    label->setPixmap(QPixmap());
    label->closePdf();
    const QString local = QCoreApplication::applicationDirPath() + QStringLiteral("/pics/") + value;
    // A file in the pics folder beside the program wins over the built-in resource of the same
    // name.
    label->showScaledPixmap(QPixmap(QFile::exists(local) ? local : QStringLiteral(":/pics/") + value));
}

// The value is compared exactly, case included; with any other value the window keeps its icon.
void setWindowIcon(ScreenHandler *handler, FglForm *form, const QString &value)
{
    if (value == kTrainingValue)
        form->setWindowIcon(QIcon(QString(kTrainingIcon)));
    else if (value == kLiveValue)
        form->setWindowIcon(QIcon(QString(kLiveIcon)));
    // The containers know only how to enter training mode.
    if (value == kTrainingValue)
        WindowPlacement::instance()->setTrainingMode(handler->companyId());
}

void dashboard(ScreenHandler *handler, FglForm *form, const QString &value)
{
    std::fprintf(stderr, "DEBUG dashboard: setAttributes dashboard called, form=%s\n",
                 form->formName().toLocal8Bit().constData());
    const QStringList parts = value.split(QLatin1Char('|'));
    // With a dashboard in place only the fourth part of the value counts: "A|B|C|7" sets the
    // context value 7, while "A|B" just repaints. The other parts are not applied to the existing
    // view.
    if (DashboardView *view = handler->dashboard()) {
        if (parts.size() > 3)
            view->setContextValue(parts.at(3));
        qDebug() << "ScreenHandler: Dashboard already exists, items in scene:" << view->scene()->items().size();
        view->viewport()->update();
        view->scene()->update();
        std::fflush(stderr);
        return;
    }
    // Missing parts get defaults: "A|B" gives firma A, db B, type MASTER and no context value. A
    // value without any "|" leaves firma and db empty, too.
    const QString firma = parts.size() >= 2 ? parts.at(0) : QString();
    const QString db = parts.size() >= 2 ? parts.at(1) : QString();
    const QString contextType = parts.size() >= 3 ? parts.at(2) : QStringLiteral("MASTER");
    const QString contextValue = parts.size() >= 4 ? parts.at(3) : QString();

    auto *view = new DashboardView(firma, db, contextType);
    view->setContextValue(contextValue);
    // Registered here so that the next dashboard attribute takes the refresh branch above and
    // builds no second view.
    handler->setDashboard(view);
    std::fprintf(stderr, "DEBUG dashboard: created DashboardView contextType=%s contextValue=%s, mDashboard=%p\n",
                 contextType.toLocal8Bit().constData(), contextValue.toLocal8Bit().constData(),
                 static_cast<void *>(view));
    auto *wrapper = new QWidget;
    auto *layout = new QVBoxLayout(wrapper);
    layout->addSpacing(18);
    layout->addWidget(view, 0);
    layout->setAlignment(Qt::AlignBottom);
    // The view shows its scene's rectangle as the scene's own: the view's resize keeps that rectangle
    // at the view's size. A copy fixed here (800 x 600 from construction) would leave a smaller view
    // centred on it, cutting off the first tiles' tops and left edges.
    view->setContentsMargins(0, 35, 0, 0);
    QVBoxLayout *mainLayout = form->mainLayout();
    std::fprintf(stderr, "DEBUG dashboard: getSplitter=%p, getMainLayout=%p\n", nullptr,
                 static_cast<void *>(mainLayout));
    // The wrapper was created without a parent; the layout's widget or, without a layout, the form
    // becomes its owner.
    if (mainLayout) {
        wrapper->setMinimumHeight(150);
        view->setMinimumHeight(130);
        mainLayout->addWidget(wrapper);
        std::fprintf(stderr, "DEBUG dashboard: added to main layout (bottom of form)\n");
    } else {
        wrapper->setParent(form);
        std::fprintf(stderr, "DEBUG dashboard: ERROR - no splitter and no main layout!\n");
    }
    std::fflush(stderr);
    handler->flushPendingDashboardItems();
    // An empty type, as in "A|B||7", is treated like MASTER. Other types send no request from
    // here.
    if (contextType.isEmpty() || contextType == QLatin1String("MASTER")) {
        const QJsonObject params{{QStringLiteral("firma"), firma}, {QStringLiteral("db"), db}};
        const QString request = BackgroundClient::requestElement(
            QStringLiteral("dashboard_init"),
            QStringLiteral("init_") + QString::number(QDateTime::currentMSecsSinceEpoch()), params);
        std::fprintf(stderr, "DEBUG dashboard: requesting background fill (firma=%s db=%s)\n",
                     firma.toLocal8Bit().constData(), db.toLocal8Bit().constData());
        std::fflush(stderr);
        // Queued, so the request goes out from the event loop after this call has returned. The
        // slot is found by its name at run time: the compiler does not notice when it is renamed
        // or its parameter changes.
        QMetaObject::invokeMethod(handler, "sendBackgroundRequest", Qt::QueuedConnection, Q_ARG(QString, request));
    }
}

// For this attribute the field name carries the list of options: "print|exit" with "Y" hides both,
// with "N" shows both. Any other value, a lower-case "y" included, changes nothing.
void menuOptions(ScreenHandler *handler, const QString &names, const QString &value)
{
    const bool hide = value == QLatin1String("Y");
    if (!hide && value != QLatin1String("N"))
        return;
    for (const QString &name : names.split(QLatin1Char('|')))
        hide ? handler->hideOption(name) : handler->showOption(name);
}

// Rule of last resort: the first cell delegate whose object name contains the field name.
void delegateAttribute(FglForm *form, const QString &fieldName, const QString &attribute,
                       const QString &value)
{
    for (const QPointer<QObject> &entry : std::as_const(form->fieldWidgets)) {
        // The entry is null once its object is deleted, and the cast then gives null as well, so
        // dead entries are skipped.
        auto *delegate = qobject_cast<LineEditDelegate *>(entry.data());
        if (!delegate || !delegate->objectName().contains(fieldName))
            continue;
        auto *table = qobject_cast<TableView *>(delegate->parent());
        if (attribute == QLatin1String("noentry")) {
            delegate->setReadOnly(isOn(value));
            return;
        }
        if (attribute == QLatin1String("hidden") && table) {
            const int column = delegate->column();
            if (isOn(value)) {
                // Both a stored 0 and the fallback -1 let the column appear; only a value above 0
                // keeps it hidden. Hiding, in contrast, asks no settings.
                table->hideColumn(column);
            } else if (readTableHideColumn(form, table->accessibleName(),
                                           ColumnNames::columnDisplayName(table, column), kNotStored) <= 0) {
                table->showColumn(column);
            }
            return;
        }
        if (attribute == QLatin1String("setcolor")) {
            delegate->setColumnBackground(value);
            if (table)
                table->viewport()->update();
            return;
        }
    }
}

} // namespace

void apply(ScreenHandler *handler, const QString &fieldName, const QString &attribute, const QString &value)
{
    FglForm *form = handler->currentForm();
    if (!form)
        return;
    const QString name = attribute.toLower();
    if (name == QLatin1String("logo")) {
        form->setLogo(value);
        return;
    }
    if (name == QLatin1String("setwindowicon")) {
        setWindowIcon(handler, form, value);
        return;
    }
    // The result may be null. The casts below then give null and their rules are passed over, so
    // attributes that need no field, such as dashboard, are still reached.
    QObject *field = form->findFieldByName(fieldName.toLower());
    if (auto *lineEdit = qobject_cast<LineEdit *>(field)) {
        if (name == QLatin1String("picture")) {
            lineEdit->picture = value;
            lineEdit->setInputMask(value);
            return;
        }
        if (name == QLatin1String("hidden")) {
            applyHidden(form, lineEdit, lineEdit->colName, isOn(value));
            return;
        }
        // Stricter than "hidden": once the settings hold a value for the column, even 0, the
        // attribute is not applied. It then falls through the remaining rules, none of which
        // handles noshow for a line edit.
        if (name == QLatin1String("noshow") &&
            readHideColumn(form, lineEdit->colName, kNotStored) == kNotStored) {
            lineEdit->setHidden(isOn(value));
            lineEdit->noshow = isOn(value);
            return;
        }
        if (name == QLatin1String("noentry")) {
            lineEdit->setEnabled(!isOn(value));
            lineEdit->setNoEntry(isOn(value));
            return;
        }
    }
    if (auto *textEdit = qobject_cast<TextEdit *>(field)) {
        if (name == QLatin1String("hidden")) {
            applyHidden(form, textEdit, textEdit->colName, isOn(value));
            return;
        }
        if (name == QLatin1String("noentry")) {
            textEdit->setEnabled(!isOn(value));
            return;
        }
    }
    // Compared in the spelling received, not in lower case, and only while the form has a ring
    // menu. It stands after the field rules because the field name is a list of options here.
    if (form->currentRingMenu() && attribute == QLatin1String("HIDEOPTION")) {
        menuOptions(handler, fieldName, value);
        return;
    }
    if (name == QLatin1String("dashboard")) {
        dashboard(handler, form, value);
        return;
    }
    if (auto *label = qobject_cast<Label *>(field)) {
        if (name == QLatin1String("defaultimage")) {
            defaultImage(form, label, value);
            return;
        }
        // For a label noshow means the same as hidden, so a stored 0 does not block it as it does
        // for a line edit.
        if (name == QLatin1String("hidden") || name == QLatin1String("noshow")) {
            applyHidden(form, label, label->colName, isOn(value));
            return;
        }
    }
    // The field name goes on in its received spelling, and the match against object names is
    // case-sensitive.
    delegateAttribute(form, fieldName, name, value);
}

} // namespace NYX::FieldAttributes
