/*
 * Classifies a value in a fixed order: an existing file in the temporary folder, then a refused
 * local path, then any other address. A bare name without such a file goes on to the later steps.
 */
#include "widgets/fields/webviewvalue.h"

#include "widgets/fields/exchangefile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool namesLocalPath(const QString &value)
{
    if (value.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return true;
    if (value.startsWith(QLatin1Char('/')) || value.startsWith(QLatin1Char('\\')) ||
        QDir::isAbsolutePath(value))
        return true;
    // QDir::isAbsolutePath() knows drive letters only on Windows; this pattern finds "C:/x"
    // elsewhere too.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[/\\\\]"));
    // Matches ".." only as a whole path segment: "a/../b" is found, "a..b" is not.
    static const QRegularExpression parent(QStringLiteral("(^|[/\\\\])\\.\\.([/\\\\?#]|$)"));
    return drive.match(value).hasMatch() || parent.match(value).hasMatch();
}

} // namespace

WebViewValue resolveWebViewValue(const QString &value)
{
    WebViewValue result;
    result.googleApiPage = value.contains(QLatin1String("nyx_google_api"));

    const qsizetype queryStart = value.indexOf(QLatin1Char('?'));
    const QString filePart = queryStart < 0 ? value : value.left(queryStart);
    if (isBareFileName(filePart)) {
        const QString path = QDir::tempPath() + QLatin1Char('/') + filePart;
        if (QFileInfo(path).isFile()) {
            result.url = QUrl::fromLocalFile(path);
            // "report.html?id=7" loads report.html with the query "id=7".
            if (queryStart >= 0)
                result.url.setQuery(value.mid(queryStart + 1));
            return result;
        }
    }
    if (namesLocalPath(value)) {
        result.refused = true;
        return result;
    }
    result.url = QUrl(value, QUrl::TolerantMode);
    return result;
}
