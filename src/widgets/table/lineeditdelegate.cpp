/*
 * Supplies the editors of table cells and carries values between them and the model.
 * createEditor() builds a new widget from the column's field element for each edit and connects it
 * to the delegate and the form, while a template editor kept for the delegate's lifetime provides
 * the read-only state and a combo box's items. The touched flag links the steps: it is cleared
 * after creation and after loading a value, and setModelData() writes back only when it is set.
 * During array input textChanged() also writes each edit straight into the model.
 */
#include "widgets/table/lineeditdelegate.h"

#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"
#include "core/values/fieldvalueformatter.h"
#include "core/values/sqltypes.h"
#include "protocol/trace/protocoltrace.h"
#include "widgets/context/context.h"
#include "widgets/context/dialogform.h"
#include "widgets/factory/widgetfactory.h"
#include "widgets/fields/buttonedit.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/touchedflag.h"
#include "widgets/fields/utf8limits.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"
#include "appearance/theme/attributecolors.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>

namespace {

const char kTraceClass[] = "LineEditDelegate";
const QLatin1String kComboStyle(" QComboBox::drop-down { padding-right: 1px; } ");
const QLatin1String kEditorBorderStyle("%1 { border-top-width: 0; border-top-style: none; "
                                       "border-bottom-width: 0; border-bottom-style: none; }");

// The prefixes Qt's SIGNAL and SLOT macros put before a signature.
const char kSignalCode = '2';
const char kSlotCode = '1';

// The signature is normalized first, because the lookup compares text and a stray blank would make
// it fail.
bool hasSignal(const QObject *object, const char *signature)
{
    return object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature)) >= 0;
}

bool hasMethod(const QObject *object, const char *signature)
{
    return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

// Connects by signature when the sender has the signal and the receiver the slot; the widget kinds
// differ in what they offer, and the form is reached by slot names only.
void connectByName(const QObject *sender, const char *signal, const QObject *receiver, const char *slot,
                   Qt::ConnectionType type = Qt::AutoConnection)
{
    // A missing object, signal or slot means no connection and no warning, so a misspelt signature
    // goes unnoticed.
    if (!sender || !receiver || !hasSignal(sender, signal) || !hasMethod(receiver, slot))
        return;
    // The string form of connect() needs the code in front, as in "2textEdited(QString)".
    const QByteArray signalCode = kSignalCode + QMetaObject::normalizedSignature(signal);
    const QByteArray slotCode = kSlotCode + QMetaObject::normalizedSignature(slot);
    QObject::connect(sender, signalCode.constData(), receiver, slotCode.constData(), type);
}

// Returns the push button inside a button edit or date edit, or null for other editors. The button
// receives its own events, so createEditor() has to filter it separately.
QPushButton *embeddedButton(QWidget *editor)
{
    if (auto *buttonEdit = qobject_cast<ButtonEdit *>(editor))
        return buttonEdit->getButtonObj();
    if (auto *dateEdit = qobject_cast<DateEdit *>(editor))
        return dateEdit->button();
    return nullptr;
}

// The type codes whose empty editor text is replaced by the formatted field value.
bool formatsFieldValue(int typeCode)
{
    return typeCode == NYX::SqlType::Char || typeCode == NYX::SqlType::SmallInt ||
           typeCode == NYX::SqlType::Integer || typeCode == NYX::SqlType::Date ||
           typeCode == NYX::SqlType::DateTime;
}

} // namespace

LineEditDelegate::LineEditDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// The template is created without a parent and belongs to the delegate. It is not the widget the
// user types in; each edit gets its own.
LineEditDelegate::LineEditDelegate(const QDomElement &element, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_fieldElement(element)
    , m_templateEditor(WidgetHelper::createFormWidget(element, nullptr))
{
    // Only a line edit carries this flag; for other widgets m_readOnly keeps its initial value.
    if (auto *edit = qobject_cast<LineEdit *>(m_templateEditor.get()))
        m_readOnly = edit->noEntry;
}

LineEditDelegate::~LineEditDelegate() = default;

// Has to be called before an editor is created: createEditor() installs the form's event filter
// and connections once and does not catch up later.
void LineEditDelegate::setForm(QWidget *form)
{
    NYX::traceFunction(kTraceClass, "setForm", "QWidget *form");
    m_form = form;
}

QWidget *LineEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    Q_UNUSED(option)
    QWidget *editor = WidgetHelper::createFormWidget(m_fieldElement, parent);

    // Views pass their viewport as the editor's parent, so the table is one level up. With another
    // parent this whole block is skipped.
    if (auto *view = qobject_cast<TableView *>(parent ? parent->parentWidget() : nullptr)) {
        // Makes the editor known to the view; textChanged() finds it there through cellEditor().
        view->setCellEditor(editor, index);
        if (NYX::keyTraceEnabled()) {
            ProtocolTrace::append(ProtocolTrace::cellEditor,
                                  QStringLiteral("editor col=%1 colName=%2 name=%3 ro=%4 cls=%5")
                                      .arg(index.column())
                                      .arg(view->getColumnName(index.column()), objectName())
                                      .arg(m_readOnly ? 1 : 0)
                                      .arg(QString::fromLatin1(editor->metaObject()->className())));
        }
        if (auto *combo = qobject_cast<ComboBox *>(editor)) {
            combo->setStyleSheet(kComboStyle);
            // The items come from the template of the delegate set for this column. The editor
            // shares that model instead of copying it, so the template has to outlive the editor.
            auto *columnDelegate =
                qobject_cast<LineEditDelegate *>(view->itemDelegateForColumn(index.column()));
            if (auto *items =
                    columnDelegate ? qobject_cast<ComboBox *>(columnDelegate->templateEditor()) : nullptr)
                combo->setModel(items->model());
        }
    }

    // Without a filled background the cell painted underneath would show through the editor.
    editor->setAutoFillBackground(true);
    editor->setEnabled(true);
    // The class name as selector limits the border rule to this kind of widget. The existing sheet
    // is appended, so the combo box style has to be set before this line; set afterwards, it would
    // replace the border rule.
    editor->setStyleSheet(
        QString(kEditorBorderStyle).arg(QString::fromLatin1(editor->metaObject()->className())) +
        QLatin1Char(' ') + editor->styleSheet());

    // The form watches the embedded button as well, since events of a child widget do not pass
    // through the editor's filter.
    if (m_form) {
        editor->installEventFilter(m_form);
        if (QPushButton *button = embeddedButton(editor))
            button->installEventFilter(m_form);
    }
    // Connected ahead of the form, and slots run in order of connection, so the model has the
    // typed text before setBufferTouched() is called. Line edits emit textEdited for user input
    // only, so setText() in textChanged() does not loop back.
    connectByName(editor, "textEdited(QString)", this, "textChanged(QString)");
    connectToForm(editor);
    // What the editor shows now is the cell's value, no change of the user's (a combo box took its items).
    TouchedFlag::clear(editor);
    return editor;
}

void LineEditDelegate::connectToForm(QWidget *editor) const
{
    QWidget *form = m_form;
    if (!form)
        return;
    connectByName(editor, "fieldEvent(Fgl::Event)", form, "fieldEvent(Fgl::Event)");
    // The delegate outlives its editors and this runs for each of them. Without the unique type,
    // the form's slot would run once per editor created so far. The editor's own connections end
    // with the editor.
    connectByName(this, "nextfield()", form, "nextfield()", Qt::UniqueConnection);
    connectByName(this, "prevfield()", form, "prevfield()", Qt::UniqueConnection);
    connectByName(editor, "textEdited(QString)", form, "setBufferTouched()");
    connectByName(editor, "editingFinished()", form, "checkField()");
    connectByName(editor, "cursorPositionChanged(int,int)", form, "setLastCursor(int,int)");
}

void LineEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Other editors, such as combo boxes, are not loaded from the model here.
    auto *edit = qobject_cast<LineEdit *>(editor);
    if (!edit)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    const int bytes = utf8Length(text);
    // The length is only raised: a value of 12 bytes lifts a length of 10 to 12, while one of 6
    // bytes leaves it alone.
    if (bytes > edit->serverValueLength())
        edit->setServerValueLength(bytes);
    // The cell's value going in (again, after the model changed) is no change of the user's.
    const bool touched = edit->property(TouchedFlag::property).toBool();
    // The flag is read before the text goes in, as it could not be told afterwards whether the
    // user had set it. An editor already touched stays so, and setModelData() still writes it
    // back.
    setTextAndGrow(edit, text);
    if (!touched)
        TouchedFlag::clear(edit);
}

void LineEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    // An editor the user left alone keeps the cell as the server sent it: a combo box or check box that
    // never took the value, a status mark or picture name the line edit shows empty.
    if (!editor->property(TouchedFlag::property).toBool())
        return;
    QString value;
    if (auto *edit = qobject_cast<LineEdit *>(editor)) {
        // The same byte limit as in textChanged(), so both ways into the model cut alike.
        value = limitToBytes(edit->text(), edit->utf8ByteLimit());
        // An empty text does not simply empty the cell: the field's own value takes its place,
        // formatted for the types listed in formatsFieldValue().
        if (value.isEmpty()) {
            value = fieldText(edit);
            if (formatsFieldValue(edit->sqlTypeCode()))
                value = NYX::formatFieldValue(edit->format, value, edit->sqlTypeCode(), edit->picture);
        }
    } else if (auto *combo = qobject_cast<ComboBox *>(editor)) {
        value = combo->currentText();
    }
    model->setData(index, value, Qt::EditRole);
}

// Acts only during array input, while the form's current field is a table with an open line edit.
// In other cases the value waits for setModelData().
void LineEditDelegate::textChanged(QString text)
{
    auto *form = dynamic_cast<DialogForm *>(m_form.data());
    if (!form)
        return;
    auto *view = qobject_cast<TableView *>(form->currentFieldWidget());
    if (!view || !view->cellEditor() || form->currentMode() != Context::InputArray)
        return;
    auto *edit = qobject_cast<LineEdit *>(view->cellEditor());
    if (!edit || !view->model())
        return;
    // Taken before the model changes, because the view may then reload the editor through
    // setEditorData(), and setting a text moves the cursor to the end.
    const int position = edit->cursorPosition();
    const QString limited = limitToBytes(text, edit->utf8ByteLimit());
    view->model()->setData(view->currentIndex(), limited, Qt::EditRole);
    // Setting an unchanged text would only throw the editor's undo history away.
    if (edit->text() != limited)
        edit->setText(limited);
    edit->setCursorPosition(position);
}

void LineEditDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem cellOption(option);
    // The column colour is a fallback: a cell with a background of its own keeps it, and a cell
    // without a display value is not filled. It has to be painted before the base class draws the
    // text over it.
    if (!m_columnBackground.isEmpty() && index.data(Qt::DisplayRole).isValid() &&
        !index.data(Qt::BackgroundRole).isValid()) {
        const QColor background = attributeBackgroundColor(m_columnBackground);
        if (background.isValid() && background.alpha() > 0)
            painter->fillRect(option.rect, background);
    }
    // Selected text is drawn in the palette's highlighted colour, so a named text colour would be
    // lost in a selected cell. Only the local copy of the option is changed.
    if (option.state & QStyle::State_Selected) {
        const QString name = index.data(TableModel::TextColorNameRole).toString();
        if (!name.isEmpty()) {
            const QColor text = attributeSelectionTextColor(name);
            if (text.isValid())
                cellOption.palette.setColor(QPalette::All, QPalette::HighlightedText, text);
        }
    }
    QStyledItemDelegate::paint(painter, cellOption, index);
}

// An invalid size, so the contents of a cell do not ask for any width or height.
QSize LineEditDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    NYX::traceFunction(kTraceClass, "sizeHint",
                       "const QStyleOptionViewItem &option, const QModelIndex &index const");
    return QSize(-1, -1);
}

// Uses the full cell rectangle; the base class would place the editor in the narrower area the
// style reserves for text.
void LineEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}

bool LineEditDelegate::eventFilter(QObject *object, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The base class would close the editor and open the previous cell. Here the table only
        // emits prevfield(), and the key is consumed even when the parent is not a table.
        if (key->key() == Qt::Key_Backtab) {
            event->ignore();
            if (auto *view = qobject_cast<TableView *>(parent()))
                Q_EMIT view->prevfield();
            return true;
        }
        // Moves the cursor without extending a selection and ends the handling here, so the key
        // reaches neither the editor nor the table.
        if (key->key() == Qt::Key_Left) {
            if (auto *edit = qobject_cast<LineEdit *>(object)) {
                edit->cursorBackward(false);
                return true;
            }
        }
        break;
    }
    case QEvent::FocusOut:
        // The base class commits and closes an editor that loses the focus. For these reasons the
        // event is swallowed and the editor stays open; other reasons, such as a shortcut, still
        // take the ordinary way.
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::OtherFocusReason:
            event->ignore();
            return true;
        default:
            break;
        }
        break;
    // Keeps the editor from claiming key combinations for itself, so a matching shortcut of the
    // application runs while a cell is edited.
    case QEvent::ShortcutOverride:
        event->ignore();
        return true;
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
