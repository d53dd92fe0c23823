/*
 * Casts an object to the concrete field classes in turn and acts on the first match; null or
 * another class matches none. isImageFileName works on plain text instead.
 */
#include "widgets/fields/widgethelper.h"

#include "core/log/functiontrace.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"

#include <array>

namespace WidgetHelper {

void copy(QObject *object)
{
    NYX::traceFunction("WidgetHelper", "copy", "QObject* object");
    if (auto *edit = qobject_cast<LineEdit *>(object))
        edit->copy();
    else if (auto *text = qobject_cast<TextEdit *>(object))
        text->copy();
}

bool isImageFileName(const QString &text)
{
    static const std::array<QLatin1String, 5> kImageEndings{QLatin1String(".png"), QLatin1String(".jpg"),
                                                            QLatin1String(".jpeg"), QLatin1String(".jepg"),
                                                            QLatin1String(".gif")};
    // Tries each dot in turn, and the ending need not close the text: "a.b.png?x=1" matches at its
    // second dot, and "a.pngx" matches as well. A text without a dot never enters the loop.
    for (qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0;
         dot = text.indexOf(QLatin1Char('.'), dot + 1)) {
        const QStringView rest = QStringView(text).mid(dot);
        for (const QLatin1String &ending : kImageEndings) {
            if (rest.startsWith(ending, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

QString getWidgetTabName(QObject *widget)
{
    NYX::traceFunction("WidgetHelper", "getWidgetColName", "QObject* widget");
    if (auto *label = qobject_cast<Label *>(widget))
        return label->sqlTabName;
    if (auto *edit = qobject_cast<LineEdit *>(widget))
        return edit->sqlTabName;
    if (auto *text = qobject_cast<TextEdit *>(widget))
        return text->sqlTabName;
    if (auto *combo = qobject_cast<ComboBox *>(widget))
        return combo->sqlTabName;
    return QString();
}

} // namespace WidgetHelper
