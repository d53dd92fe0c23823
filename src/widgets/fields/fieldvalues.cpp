/*
 * Moves values between the server and the form's widgets by trying casts to the field classes in
 * turn; subclasses such as DateEdit are served by the branch of their base. setFieldText() puts a
 * value in, fieldText() reads it back, cleaned and cut to the byte limit for line and text edits,
 * and setDefaultFieldText() writes the default under a marker property that isPuttingDefault()
 * reports. applyFieldTypeRules() derives length limits and a validator from the SQL type, so the
 * type, shift, scroll and width of a field must be set before it runs.
 */
#include "widgets/fields/fieldvalues.h"

#include "core/log/functiontrace.h"
#include "core/text/textcleaning.h"
#include "core/values/fieldvalueformatter.h"
#include "widgets/fields/button.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/exchangefile.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/progressbar.h"
#include "widgets/fields/textedit.h"
#include "widgets/fields/utf8limits.h"
#include "widgets/fields/webview.h"
#include "widgets/fields/widgethelper.h"
#include "widgets/validators/fieldvalidator.h"
#include "widgets/validators/lowercasevalidator.h"
#include "widgets/validators/uppercasevalidator.h"
#include "appearance/theme/themeflag.h"

#include <QAbstractItemView>
#include <QScopeGuard>
#include <QFile>
#include <QMovie>

namespace {

const char kTraceClass[] = "WidgetHelper";
const char kTableViewClass[] = "TableView";
const QLatin1String kWhiteBackground("background-color: #ffffff;");
// A scrolling field takes at least this many characters.
constexpr int kScrollMaxLength = 250;

QString imagePath(const QString &value)
{
    // A built-in picture wins over a file of the same name.
    const QString resource = QStringLiteral(":pics/") + value;
    if (QFile::exists(resource))
        return resource;
    return exchangeFilePath(value);
}

// A picture with transparent parts would show the dark window through; put it on white.
void setDarkThemeBackground(Label *label, const QPixmap &pixmap)
{
    if (!themeIsDark())
        return;
    if (!pixmap.isNull() && pixmap.hasAlphaChannel()) {
        label->setAutoFillBackground(true);
        label->setStyleSheet(kWhiteBackground);
    } else {
        label->setAutoFillBackground(false);
        label->setStyleSheet(QString());
    }
}

void setLabelImage(Label *label, const QString &value)
{
    const QString path = imagePath(value);
    // A value equal to the current file skips this branch, so that a running animation is not
    // started afresh.
    if (value.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive) && value != label->currentFile()) {
        QMovie *previous = label->movie();
        auto *movie = new QMovie(path, QByteArray(), label);
        label->setMovie(movie);
        movie->start();
        // The old movie goes only after the label has let go of it.
        delete previous;
        label->setCurrentFile(value);
        if (label->isImage())
            label->show();
        return;
    }
    if (value == label->currentFile()) {
        const QPixmap shown = label->pixmap();
        // setDisplayAttributes() empties a label's style sheet, so an unchanged picture needs its
        // white background put back; the picture itself is not loaded again.
        if (themeIsDark() && !shown.isNull() && shown.hasAlphaChannel()) {
            label->setAutoFillBackground(true);
            label->setStyleSheet(kWhiteBackground);
        }
        return;
    }
    const QPixmap pixmap(path);
    setDarkThemeBackground(label, pixmap);
    if (label->autoScale)
        label->showScaledPixmap(pixmap);
    else
        label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignTop);
    label->setCurrentFile(value);
    // A picture that fails to load, as for an empty value, hides an image label; a later good one
    // shows it again.
    if (label->isImage())
        label->setVisible(!pixmap.isNull());
}

void setLabelText(Label *label, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (label->isImage() && trimmed.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        label->showPdf(exchangeFilePath(trimmed));
        return;
    }
    label->closePdf();

    // A label that already holds a picture or movie takes the value as a picture name, even an
    // empty one; text is shown only by a label without either.
    if (label->pixmap().isNull() && !label->movie() && !WidgetHelper::isImageFileName(value)) {
        label->setText(value);
        label->setCurrentFile(value);
        if (label->isImage() && trimmed.isEmpty())
            label->hide();
        return;
    }
    setLabelImage(label, value);
}

void setLineEditText(LineEdit *edit, const QString &value)
{
    const QString formatted =
        NYX::formatFieldValue(edit->format, value, edit->sqlTypeCode(), edit->picture).trimmed();
    // Stored before the comparison below, so that the length is current even when the shown text
    // stays the same.
    edit->setServerValueLength(utf8Length(formatted));
    edit->startEntry();
    if (formatted == edit->text())
        return;
    setTextAndGrow(edit, formatted);
    // With the cursor at 0 a disabled field shows the start of a long text rather than its end.
    if (!edit->isEnabled())
        edit->setCursorPosition(0);
}

void setCheckBoxValue(CheckBox *box, const QString &value)
{
    // Both sides are trimmed, so a value padded with blanks still matches. With the values 1 and 0
    // an empty text matches neither and gives the partial state on a three-state box, unchecked on
    // another.
    const QString trimmed = value.trimmed();
    if (trimmed == box->checkedValue().trimmed())
        box->setCheckState(Qt::Checked);
    else if (trimmed == box->uncheckedValue().trimmed())
        box->setCheckState(Qt::Unchecked);
    else
        box->setCheckState(box->isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
}

QString checkBoxValue(const CheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Unchecked:
        return box->uncheckedValue();
    case Qt::PartiallyChecked:
        // Empty stands for null; on a three-state box whose two values are not blank,
        // setCheckBoxValue() maps it back to the partial state.
        return QString();
    case Qt::Checked:
        break;
    }
    return box->checkedValue();
}

// Replaces a validator this code installed before, so that changing the type leaves no stale one.
void dropOwnValidators(QObject *field)
{
    // Looks at direct children only and deletes just the three classes made by
    // createTypeValidator(); validators of other classes stay.
    const QList<QValidator *> validators =
        field->findChildren<QValidator *>(QString(), Qt::FindDirectChildrenOnly);
    for (QValidator *validator : validators) {
        if (qobject_cast<FieldValidator *>(validator) || qobject_cast<UppercaseValidator *>(validator) ||
            qobject_cast<LowercaseValidator *>(validator))
            delete validator;
    }
}

QValidator *createTypeValidator(const QString &shift, const QString &pattern, QObject *field)
{
    const QRegularExpression expression(pattern);
    if (shift.isEmpty())
        return new FieldValidator(expression, field);
    if (shift == QLatin1String("up"))
        return new UppercaseValidator(expression, field);
    if (shift == QLatin1String("down"))
        return new LowercaseValidator(expression, field);
    return nullptr;
}

QString typePattern(const QString &sqlType)
{
    if (sqlType == QLatin1String("INTEGER") || sqlType == QLatin1String("SMALLINT"))
        return QStringLiteral("^[-0-9]+$");
    if (sqlType == QLatin1String("SERIAL"))
        return QStringLiteral("^[0-9]+$");
    // The type names must match exactly, so CHAR(10) lands here: the pattern takes any text, but a
    // validator is still made, as the shift chooses its class.
    return QStringLiteral(".*");
}

} // namespace

QString fieldText(QObject *object)
{
    NYX::traceFunction(kTraceClass, "fieldText", "QObject *object");
    if (auto *label = qobject_cast<Label *>(object))
        return label->text();
    if (auto *button = qobject_cast<Button *>(object))
        return button->text();
    if (auto *view = qobject_cast<WebView *>(object))
        return view->url().toString();
    if (auto *edit = qobject_cast<LineEdit *>(object)) {
        const bool password = edit->echoMode() == QLineEdit::Password;
        // Number text is normalised first, then cleaned, then cut, so the byte limit applies to
        // the text that is returned. Password echo changes the second cleaning argument.
        const QString normalized = NYX::normalizeNumberText(edit->format, edit->text(), edit->sqlTypeCode());
        return limitToBytes(NYX::cleanTextForServer(normalized, !password, false), edit->utf8ByteLimit());
    }
    if (auto *text = qobject_cast<TextEdit *>(object))
        return limitToBytes(NYX::cleanTextForServer(text->toPlainText(), true, false), text->utf8ByteLimit());
    // The item data is returned, not the shown text; without a current item it is empty.
    if (auto *combo = qobject_cast<ComboBox *>(object))
        return combo->currentData(Qt::UserRole).toString();
    if (auto *box = qobject_cast<CheckBox *>(object))
        return checkBoxValue(box);
    if (auto *bar = qobject_cast<ProgressBar *>(object))
        return QString::number(bar->value());
    return QStringLiteral("Widget not found");
}

void setFieldText(QObject *object, QString fieldValue)
{
    NYX::traceFunction(kTraceClass, "setFieldText", "QObject *object, QString fieldValue");
    if (auto *label = qobject_cast<Label *>(object)) {
        setLabelText(label, fieldValue);
    } else if (auto *button = qobject_cast<Button *>(object)) {
        button->setText(fieldValue);
    } else if (auto *view = qobject_cast<WebView *>(object)) {
        view->showValue(fieldValue);
    } else if (auto *edit = qobject_cast<LineEdit *>(object)) {
        setLineEditText(edit, fieldValue);
    } else if (auto *text = qobject_cast<TextEdit *>(object)) {
        const QString formatted = NYX::formatFieldValue(QString(), fieldValue, 0, QString());
        text->setServerValueLength(utf8Length(formatted));
        // QTextEdit::setPlainText() resets the cursor and the undo history, so it is skipped when
        // the text is already there.
        if (text->toPlainText() != fieldValue.trimmed())
            text->setPlainText(formatted);
    } else if (auto *combo = qobject_cast<ComboBox *>(object)) {
        const QString trimmed = fieldValue.trimmed();
        // An empty value keeps the current item; an unknown one makes findData() return -1, which
        // leaves no item selected. A change of item also marks the box touched.
        if (!trimmed.isEmpty())
            combo->setCurrentIndex(combo->findData(trimmed, Qt::UserRole));
    } else if (auto *box = qobject_cast<CheckBox *>(object)) {
        setCheckBoxValue(box, fieldValue);
    } else if (auto *bar = qobject_cast<ProgressBar *>(object)) {
        bar->setValue(fieldValue.toInt());
    }
}

bool isPuttingDefault(const QObject *object)
{
    return object && object->property(puttingDefaultProperty).toBool();
}

void setDefaultFieldText(QObject *object)
{
    NYX::traceFunction(kTraceClass, "setDefaultFieldText", "QObject *object");
    if (!object)
        return;
    object->setProperty(puttingDefaultProperty, true);
    // Handlers that run while the text changes can see the marker. The guard takes it off on every
    // way out, and setting an invalid QVariant removes the dynamic property.
    const auto done = qScopeGuard([object] { object->setProperty(puttingDefaultProperty, QVariant()); });
    if (auto *button = qobject_cast<Button *>(object)) {
        button->setText(button->defaultValue);
    } else if (auto *view = qobject_cast<WebView *>(object)) {
        view->showValue(view->defaultValue);
    } else if (auto *edit = qobject_cast<LineEdit *>(object)) {
        edit->setServerValueLength(utf8Length(edit->defaultValue));
        edit->clear();
        // insert() puts the text through the field's validator and maximum length, as typing
        // would.
        edit->insert(edit->defaultValue);
    } else if (auto *text = qobject_cast<TextEdit *>(object)) {
        text->setServerValueLength(utf8Length(text->defaultValue));
        text->setPlainText(text->defaultValue);
    } else if (auto *combo = qobject_cast<ComboBox *>(object)) {
        // The default names the shown text here, while setFieldText() looks for the item data. An
        // unknown default changes nothing.
        const int index = combo->findText(combo->defaultValue, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            combo->setCurrentIndex(index);
    } else if (auto *bar = qobject_cast<ProgressBar *>(object)) {
        bar->setValue(bar->defaultValue.toInt());
    }
}

int getLengthBySqlType(const QString &sqlType)
{
    NYX::traceFunction(kTraceClass, "getLengthBySqlType", "const QString& sqlType");
    if (!sqlType.contains(QLatin1String("CHAR")))
        return 0;
    const qsizetype open = sqlType.indexOf(QLatin1Char('('));
    const qsizetype close = sqlType.indexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return 0;
    // In CHAR(20) the brackets are at 4 and 7, so two characters from 5 on give 20. Text that is
    // no number gives 0, the same as a type without length.
    return sqlType.mid(open + 1, close - open - 1).toInt();
}

QString getWidgetColName(QObject *widget)
{
    NYX::traceFunction(kTraceClass, "getWidgetColName", "QObject* widget");
    if (auto *label = qobject_cast<Label *>(widget))
        return label->colName;
    if (auto *edit = qobject_cast<LineEdit *>(widget))
        return edit->colName;
    if (auto *text = qobject_cast<TextEdit *>(widget))
        return text->colName;
    if (auto *combo = qobject_cast<ComboBox *>(widget))
        return combo->colName;
    // The screen-array table answers by its invokable getColumnName(int).
    auto *table = qobject_cast<QAbstractItemView *>(widget);
    if (table && table->inherits(kTableViewClass)) {
        QString name;
        // The direct call fills name before it is returned; without a current cell the column is
        // -1.
        QMetaObject::invokeMethod(table, "getColumnName", Qt::DirectConnection, Q_RETURN_ARG(QString, name),
                                  Q_ARG(int, table->currentIndex().column()));
        return name;
    }
    return QString();
}

bool isFieldWidget(QObject *object)
{
    NYX::traceFunction(kTraceClass, "isFieldWidget", "QObject *object");
    return qobject_cast<LineEdit *>(object) || qobject_cast<TextEdit *>(object) ||
           qobject_cast<Label *>(object) || qobject_cast<WebView *>(object) ||
           qobject_cast<ProgressBar *>(object);
}

void applyFieldTypeRules(QObject *field)
{
    auto *edit = qobject_cast<LineEdit *>(field);
    auto *text = qobject_cast<TextEdit *>(field);
    if (!edit && !text)
        return;

    const QString sqlType = edit ? edit->sqlType : text->sqlType;
    if (edit) {
        const int n = getLengthBySqlType(sqlType);
        int maxLength = edit->width;
        // A scrolling CHAR(20) allows 250 characters and a scrolling CHAR(400) all 400; without
        // scrolling, CHAR(20) allows 20. A type without a length, such as INTEGER, uses the
        // field's width when it does not scroll, and its character limit is 0.
        if (edit->scroll && n < kScrollMaxLength)
            maxLength = kScrollMaxLength;
        else if (n > 0)
            maxLength = n;
        edit->setMaxLength(maxLength);
        edit->setCharLengthLimit(n > 0 ? maxLength : 0);
    }

    // A date field stops here and keeps whatever validator it has.
    if (sqlType == QLatin1String("DATE"))
        return;
    const QString shift = edit ? edit->shift : text->shift;
    // The line edit gives up its validator before dropOwnValidators() deletes it.
    if (edit)
        edit->setValidator(nullptr);
    dropOwnValidators(field);
    QValidator *validator = createTypeValidator(shift, typePattern(sqlType), field);
    if (edit)
        edit->setValidator(validator);
}
