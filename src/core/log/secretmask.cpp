#include "core/log/secretmask.h"

#include <QRegularExpression>

namespace NYX {

namespace {

const QLatin1String kMask("***");

// A field name holding "password", "passwd" or "passwort", then an optional closing quote of the name, a
// ":" or "=" and the value: a double-quoted text (backslash escapes as in JSON), a single-quoted text, or
// a run up to the next blank or separator.
const QRegularExpression &assignmentPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re((\w*passw(?:or[dt]|d)\w*["']?\s*[:=]\s*)(?:"((?:[^"\\]|\\.)*)"|'([^']*)'|([^\s&,;"'<>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// <PASSWORD>value</PASSWORD> and the like.
const QRegularExpression &elementPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((<(\w*passw(?:or[dt]|d)\w*)>)[^<]*(</\2>))"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString maskAssignments(const QString &text)
{
    QString result;
    qsizetype copied = 0;
    auto it = assignmentPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += match.captured(1);
        if (match.capturedStart(2) >= 0)
            result += QLatin1Char('"') + kMask + QLatin1Char('"');
        else if (match.capturedStart(3) >= 0)
            result += QLatin1Char('\'') + kMask + QLatin1Char('\'');
        else
            result += kMask;
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

QString maskSecrets(const QString &text)
{
    // Most texts never name a password; they pass without a regular-expression run.
    if (!text.contains(QLatin1String("passw"), Qt::CaseInsensitive))
        return text;
    QString masked = maskAssignments(text);
    masked.replace(elementPattern(), QStringLiteral("\\1") + kMask + QStringLiteral("\\3"));
    return masked;
}

} // namespace NYX
