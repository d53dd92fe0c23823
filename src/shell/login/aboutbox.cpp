/*
 * Builds the About window from labels, a two-column grid and two buttons, and words the outcome of
 * an installation check. open works from top to bottom: header, version rows, the stored status of
 * the last check, buttons; the size is fixed last, when the contents are known. The verify button
 * leads to verifyInstallationReport, which runs the check, lets installationReportText choose text
 * and severity, and shows a modal box. The status line is read from the settings once, while the
 * window is built.
 */
#include "shell/login/aboutbox.h"

#include "core/build/buildversion.h"
#include "core/serverinfo/serverversion.h"
#include "core/settings/settingsini.h"
#include "core/update/installationverify.h"
#include "core/values/programenvironment.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

namespace NYX::AboutBox {

namespace {

constexpr int windowWidth = 450;

// Free functions have no tr of their own, so the texts are looked up in the translation context
// "LoginForm". Changing that string would lose the translations filed under it.
QString tr(const char *text)
{
    return QCoreApplication::translate("LoginForm", text);
}

// The environment value of the newest program, else the settings.ini copy of it, else "?".
QString sessionValue(const QString &environmentName, const QString &iniKey)
{
    QString value = programEnvironmentValue(environmentName);
    // The ini copy is read only when the environment gave nothing, so a running program's value
    // wins.
    if (value.isEmpty())
        value = readSettingsFromIni(QString(), iniKey);
    return value.isEmpty() ? QStringLiteral("?") : value;
}

// What the rows have in common, gathered once in open: the window becomes the parent of the
// labels, and the two styles carry the colours already chosen for the theme. It owns nothing.
struct RowContext
{
    QWidget *window;
    QString captionStyle;
    QGridLayout *grid;
    QString valueStyle;
};

// The caption is aligned right and the value left, so both meet at the gap between the columns.
// The caller must pass a row that is still free.
void addAboutRow(const RowContext &context, int row, const QString &caption, const QString &value)
{
    auto *captionLabel = new QLabel(caption, context.window);
    captionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    captionLabel->setStyleSheet(context.captionStyle);
    auto *valueLabel = new QLabel(value, context.window);
    valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    valueLabel->setStyleSheet(context.valueStyle);
    context.grid->addWidget(captionLabel, row, 0);
    context.grid->addWidget(valueLabel, row, 1);
}

// The fixed height and the background colour turn the frame into a solid bar two pixels high.
QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(2);
    line->setStyleSheet(QStringLiteral("background-color: %1;").arg(brandAccentColor().name()));
    return line;
}

} // namespace

QWidget *open(QWidget *parent)
{
    // CustomizeWindowHint switches off the default title-bar controls, which leaves the title and
    // the close button. Qt::Window keeps it a separate window even when a parent is given.
    auto *window = new QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                           Qt::CustomizeWindowHint);
    // Closing deletes the window with its children, so the pointer that open returns is valid only
    // until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(tr("About NYX5"));
    window->setFixedWidth(windowWidth);
    window->setObjectName(QStringLiteral("aboutDialog"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(0);

    const QString muted = themeIsDark() ? QStringLiteral("#b0b0b0") : mutedTextColor().name();
    const QString text = textColor().name();

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 8);
    auto *logo = new QLabel(window);
    logo->setPixmap(QPixmap(QStringLiteral(":pics/KORVEL_11_logo-about.png")));
    logo->setAlignment(Qt::AlignTop);
    header->addWidget(logo, 0, Qt::AlignTop);
    header->addSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->addWidget(new QLabel(
        QStringLiteral("<span style='font-size:16px; font-weight:bold; color:%1;'>NYX5 - KORVEL Desktop Client</span>")
            .arg(text),
        window));
    titles->addWidget(new QLabel(QStringLiteral("<span style='font-size:12px; color:%1;'>Version %2</span>")
                                     .arg(text, QString::fromLatin1(clientVersion)),
                                 window));
    titles->addWidget(new QLabel(QStringLiteral("<span style='font-size:12px; color:%1;'>Build: %2</span>")
                                     .arg(muted, QString::fromLatin1(buildDate)),
                                 window));
    header->addLayout(titles);
    header->addStretch();
    layout->addLayout(header);

    layout->addSpacing(4);
    layout->addWidget(separator(window));
    layout->addSpacing(8);

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("aboutVersions"));
    grid->setContentsMargins(20, 0, 20, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    const RowContext context{window, QStringLiteral("color: %1; font-size: 11px;").arg(muted), grid,
                             QStringLiteral("color: %1; font-size: 11px;").arg(text)};
    const ServerVersion server = serverVersion();
    // The counter advances only for rows that are really added, so optional rows leave no gap:
    // without a server number, "Package:" goes into row 3 instead of row 4.
    int row = 0;
    addAboutRow(context, row++, tr("Qt Version:"), QString::fromLatin1(qtBuildVersion));
    addAboutRow(context, row++, tr("A4GL Version:"),
                sessionValue(QStringLiteral("A4GL_VERSION"), QStringLiteral("a4gl_version")));
    addAboutRow(context, row++, tr("XML Protocol:"),
                sessionValue(QStringLiteral("XML_VERSION"), QStringLiteral("xml_version")));
    if (!server.number.isEmpty())
        addAboutRow(context, row++, tr("KORVEL Version:"), server.number);
    // The two package rows exclude each other; the date is a fallback for when no generated value
    // is known.
    if (!server.generated.isEmpty())
        addAboutRow(context, row++, tr("Package:"), server.generated);
    else if (!server.packageDate.isEmpty())
        addAboutRow(context, row++, tr("Package Date:"), server.packageDate);
    if (!server.dbChange.isEmpty())
        addAboutRow(context, row++, tr("DB Change Nr:"), server.dbChange);
    layout->addLayout(grid);

    layout->addSpacing(8);
    layout->addWidget(separator(window));
    layout->addSpacing(8);

    // Organisation and application are named here, so this store doesn't depend on the
    // application's QSettings defaults.
    const QSettings store(QStringLiteral("KORVEL"), QStringLiteral("NYX"));
    // The time stamp marks that a check was recorded; without it the window shows no status line.
    // A count that is absent reads as 0.
    if (store.contains(QStringLiteral("Install/lastVerifyAt"))) {
        const qint64 missing = store.value(QStringLiteral("Install/lastVerifyMissing")).toLongLong();
        const qint64 mismatched = store.value(QStringLiteral("Install/lastVerifyMismatched")).toLongLong();
        const qint64 checked = store.value(QStringLiteral("Install/lastVerifyChecked")).toLongLong();
        const QString at = store.value(QStringLiteral("Install/lastVerifyAt")).toString();
        // One deviation is enough to fail: 0 missing and 2 modified gives "Install FAILED: 0
        // missing, 2 modified (...)".
        const bool failed = missing != 0 || mismatched != 0;
        const QString status = failed ? tr("Install FAILED: %1 missing, %2 modified (%3)").arg(missing).arg(mismatched).arg(at)
                                      : tr("Install OK (%1 files, %2)").arg(checked).arg(at);
        // The label shows rich text, so the status is escaped to keep stored or translated
        // characters from being read as markup. Both values go into one arg call, so a percent
        // sign inside the status is not taken for a placeholder.
        auto *statusLabel = new QLabel(QStringLiteral("<span style='font-size:10px; color:%1;'>%2</span>")
                                           .arg(failed ? warningColor().name() : text, status.toHtmlEscaped()),
                                       window);
        statusLabel->setObjectName(QStringLiteral("aboutInstallStatus"));
        statusLabel->setAlignment(Qt::AlignCenter);
        layout->addSpacing(6);
        layout->addWidget(statusLabel);
    }

    layout->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    buttons->addStretch();
    auto *verify = new QPushButton(tr("&Verify Installation"), window);
    styleButton(verify, 1, QStringLiteral(":pics/svg/info.svg"), 160);
    // The window is the context object, so the connection ends with it and the captured pointer is
    // not used after its deletion.
    QObject::connect(verify, &QPushButton::clicked, window, [window] { verifyInstallationReport(window); });
    buttons->addWidget(verify);
    auto *ok = new QPushButton(QStringLiteral("&OK"), window);
    styleButton(ok, 0, QStringLiteral(":pics/svg/ja.svg"), 100);
    QObject::connect(ok, &QPushButton::clicked, window, &QWidget::close);
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Enter is the key on the number pad and Return the main one, so both are listed. The action
    // needs a widget to be active; with WindowShortcut its keys work wherever the focus is in this
    // window.
    auto *close = new QAction(tr("&OK"), window);
    close->setShortcuts({QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return),
                         QKeySequence(Qt::Key_Escape)});
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    ok->addAction(close);
    window->addAction(close);

    // The selector names the object, so the background is not inherited by the labels and buttons.
    // It must match the object name set above.
    window->setStyleSheet(QStringLiteral("#aboutDialog { background-color: %1; }").arg(windowBackgroundColor().name()));
    // The height is taken from the finished layout and then fixed; with the fixed width the user
    // can't resize the window.
    window->adjustSize();
    window->setFixedHeight(window->sizeHint().height());
    window->show();
    return window;
}

// The warning flag starts as true and is cleared only in the branch where everything matched, so
// an error or a deviation always warns. The pointer may be null when the caller needs just the
// text.
QString installationReportText(const VerifyResult &result, bool *warning)
{
    if (warning)
        *warning = true;
    // An error comes first: the lists of such a result are not reported, even if they have
    // entries.
    if (!result.error.isEmpty())
        return tr("Error: %1\nExpected manifest at: %2").arg(result.error, result.manifestPath);
    if (result.missing.isEmpty() && result.mismatched.isEmpty()) {
        if (warning)
            *warning = false;
        return tr("OK — %1 files checked, all SHA-256 hashes match.").arg(result.filesChecked);
    }
    // The summary holds the full counts, the lists below are cut at listedFilesLimit. With 23
    // missing and 1 modified file, 20 missing names follow, then "… and 3 more missing files",
    // then the modified name.
    QStringList lines{tr("%1 missing, %2 modified (out of %3 checked).")
                          .arg(result.missing.size())
                          .arg(result.mismatched.size())
                          .arg(result.filesChecked)};
    for (const QString &name : result.missing.mid(0, listedFilesLimit))
        lines << tr("[missing]  ") + name;
    if (result.missing.size() > listedFilesLimit)
        lines << tr("… and %1 more missing files").arg(result.missing.size() - listedFilesLimit);
    for (const QString &name : result.mismatched.mid(0, listedFilesLimit))
        lines << tr("[modified] ") + name;
    if (result.mismatched.size() > listedFilesLimit)
        lines << tr("… and %1 more modified files").arg(result.mismatched.size() - listedFilesLimit);
    lines << QString() << tr("Full report in verify.log");
    return lines.join(QLatin1Char('\n'));
}

void verifyInstallationReport(QWidget *parent)
{
    // The check runs to its end before the box is created, and exec then blocks until the user
    // closes it.
    const VerifyResult result = verifyInstallation();
    bool warning = false;
    const QString text = installationReportText(result, &warning);
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, tr("Verify Installation"), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace NYX::AboutBox
