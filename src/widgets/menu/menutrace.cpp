/*
 * Formats widgets for the menu trace and writes each finished line to stderr with one fwrite and a
 * flush, so nothing is left waiting in the stream buffer.
 */
#include "widgets/menu/menutrace.h"

#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"

#include <QAbstractButton>

#include <cstdio>

void writeMenuTrace(const QString &text)
{
    if (!NYX::menuTraceEnabled())
        return;
    const QByteArray line =
        QByteArrayLiteral("MENUTRACE ") + NYX::traceTimestamp() + ' ' + text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString menuTraceText(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        // The three values are inserted in one pass, so a caption containing "%2" is not taken for
        // a placeholder. A button inside a hidden menu is reported as hidden, because isVisible
        // takes the parents into account.
        return className + QStringLiteral("['%1'%2%3]")
                               .arg(button->text(),
                                    button->isVisible() ? QString() : QStringLiteral(" hidden"),
                                    button->isEnabled() ? QString() : QStringLiteral(" disabled"));
    }
    if (!widget->objectName().isEmpty())
        return className + QStringLiteral("[%1]").arg(widget->objectName());
    return className;
}
