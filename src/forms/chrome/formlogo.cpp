/*
 * Keeps the logo path a program names, tries to load the picture from the temporary folder into
 * the form's header, then climbs the parent widgets to tell the window around the form. The
 * hand-over runs whether or not the picture loaded, so the surroundings hear of a path the form
 * itself could not show. A TabHost is only asked to refresh, while a container of module forms is
 * given the path.
 */
#include "forms/chrome/formlogo.h"

#include "core/log/diagnosticlog.h"
#include "forms/fglform.h"
#include "forms/formcontainer.h"
#include "widgets/tabhost.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include <cstdio>

namespace NYX::FormLogo {

namespace {

// Only the height is fixed; the width follows the picture's proportions, so a 200 by 86 logo
// becomes 100 by 43.
constexpr int logoHeight = 43;

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Hands the logo to the first hosting window or module container above the form.
void handOn(FglForm *form, const QString &path)
{
    int hop = 0;
    // The nearest match wins and ends the climb. A container that holds no module forms is passed
    // over, and the hop number serves the log only.
    for (QWidget *parent = form->parentWidget(); parent; parent = parent->parentWidget(), ++hop) {
        writeMdiLog(QStringLiteral("LOGO setLogo walk hop=%1 className='%2'")
                        .arg(hop)
                        .arg(QString::fromLatin1(parent->metaObject()->className())));
        if (TabHost *host = dynamic_cast<TabHost *>(parent)) {
            host->refreshLogo();
            return;
        }
        FormContainer *container = formContainer(parent);
        if (container && container->holdsModuleForms()) {
            std::fprintf(stderr, ">>> FglForm::setLogo: propagating to ModuleContainer (contextId=%s)\n",
                         utf8(container->formContextId()).constData());
            writeMdiLog(QStringLiteral("LOGO setLogo propagate ModuleContainer contextId='%1'")
                            .arg(container->formContextId()));
            container->setCustomerLogo(path);
            return;
        }
    }
    writeMdiLog(QStringLiteral(
                    "LOGO setLogo NO ModuleContainer in parent chain (form=%1) \u2014 stored for later adopt")
                    .arg(form->windowName));
}

} // namespace

QString logoName(const QString &path)
{
    // "/srv/img/logo.png" gives "logo.png". A path that ends in "/" gives an empty name, and a
    // backslash does not split.
    return path.section(QLatin1Char('/'), -1);
}

QString lookupPath(const QString &path)
{
    return QDir::tempPath() + QLatin1Char('/') + logoName(path);
}

void setLogo(FglForm *form, const QString &path)
{
    if (!form)
        return;
    // Stored before the lookup, so the path is kept even when the file is missing. An empty path
    // is stored and handed on too, but skips the lookup and leaves the header image alone.
    form->setCustomerLogoPath(path);
    writeMdiLog(QStringLiteral("LOGO setLogo form=%1 path='%2' mdiMode=%3 hasParent=%4")
                    .arg(form->windowName, path)
                    .arg(form->isInContainer() ? 1 : 0)
                    .arg(form->parentWidget() ? 1 : 0));
    if (!path.isEmpty()) {
        const QString name = logoName(path);
        const QString fullPath = lookupPath(path);
        // With an empty name the lookup path would be the temporary folder itself, hence both the
        // name test and isFile().
        const bool exists = !name.isEmpty() && QFileInfo(fullPath).isFile();
        std::fprintf(stderr, ">>> FglForm::setLogo: logoName='%s' lookup='%s' exists=%d\n",
                     utf8(name).constData(), utf8(fullPath).constData(), exists ? 1 : 0);
        writeMdiLog(QStringLiteral("LOGO setLogo lookup logoName='%1' fullPath='%2' exists=%3")
                        .arg(name, fullPath)
                        .arg(exists ? 1 : 0));
        qDebug() << "setLogo: logoPath=" << path << "logoName=" << name;
        // A missing file and one that cannot be decoded both end as a null pixmap, so one branch
        // handles both.
        const QPixmap logo = exists ? QPixmap(fullPath) : QPixmap();
        if (logo.isNull()) {
            std::fprintf(
                stderr,
                ">>> FglForm::setLogo: FAILED to load pixmap from '%s' \u2014 will keep form default\n",
                utf8(fullPath).constData());
        } else {
            form->setHeaderLogo(logo.scaledToHeight(logoHeight, Qt::FastTransformation));
            std::fprintf(stderr, ">>> FglForm::setLogo: APPLIED customer logo on form label from '%s'\n",
                         utf8(fullPath).constData());
        }
    }
    handOn(form, path);
}

} // namespace NYX::FormLogo
