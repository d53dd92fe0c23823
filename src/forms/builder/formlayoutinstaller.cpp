/*
 * Replaces the layout of a form: it retires the old widgets, parses the new document into a fresh
 * builder and connects the resulting widgets to the form. install places the still empty container
 * first, going by whether the document declares a table, and moves it afterwards if the parsed
 * fields say otherwise. A form with a table stands directly in the content row; one without is
 * wrapped in a scroll area. The field lists and hasTable live in the form and are refilled on each
 * install, so retire must empty them before anything is parsed.
 */
#include "forms/builder/formlayoutinstaller.h"

#include "core/log/functiontrace.h"
#include "forms/builder/xmlparser.h"
#include "forms/fglform.h"
#include "forms/formcontroller.h"
#include "widgets/fields/button.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/formfield.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/table/tableview.h"

#include <QDomDocument>
#include <QHBoxLayout>
#include <QScrollArea>

#include <algorithm>

namespace {

void trace(const char *method, const QString &arguments = QString())
{
    // The form's traces name the form: this is its layout.
    NYX::traceFunction(QStringLiteral("FglForm"), QString::fromLatin1(method), arguments);
}

// Connects signal to slot (both given with SIGNAL()/SLOT()) when the receiver has the slot.
void connectIfPresent(QObject *sender, const char *signal, QObject *receiver, const char *slot,
                      Qt::ConnectionType type = Qt::AutoConnection)
{
    // SLOT() prefixes the signature with a code digit.
    const QByteArray normalized = QMetaObject::normalizedSignature(slot + 1);
    // A missing slot is skipped silently. The signal is not checked here, so a wrong one only
    // shows up as Qt's warning at run time.
    if (receiver->metaObject()->indexOfSlot(normalized.constData()) < 0)
        return;
    QObject::connect(sender, signal, receiver, slot, type);
}

} // namespace

FormLayoutInstaller::FormLayoutInstaller(FglForm &form)
    : m_form(form)
{
}

QWidget *FormLayoutInstaller::elements() const
{
    return m_formElements.data();
}

QScrollArea *FormLayoutInstaller::scrollArea() const
{
    return m_scrollArea.data();
}

XmlParser *FormLayoutInstaller::builder() const
{
    return m_builder.data();
}

void FormLayoutInstaller::retire()
{
    // Nothing has been installed yet, so the first install passes straight through.
    if (!m_formElements && !m_scrollArea)
        return;
    trace("retireCurrentLayout", QStringLiteral("fields=%1 fgl=%2 recordView=%3")
                                     .arg(m_form.fieldWidgets.size())
                                     .arg(m_form.formFields.size())
                                     .arg(m_form.recordViews.size()));
    // The form's lists must drop the old fields before their widgets go, or they would refer to
    // destroyed objects.
    m_form.fieldWidgets.clear();
    m_form.formFields.clear();
    m_form.constrainList.clear();
    m_form.recordViews.clear();
    m_form.clearFieldFocus();
    m_form.hasTable = false;

    // The scroll area owns the container, so retiring it takes the container along; without one
    // the container itself is retired.
    QWidget *retired = m_scrollArea ? static_cast<QWidget *>(m_scrollArea.data()) : m_formElements.data();
    if (retired) {
        m_contentRow->removeWidget(retired);
        retired->hide();
        // Deletion waits for the event loop, so a widget whose handler led to this call stays
        // alive until that handler is done.
        retired->deleteLater();
    }
    // Cleared by hand because the old objects still exist until the deferred deletion; otherwise
    // placeFormElements would find the old scroll area and reuse it as current.
    m_scrollArea = nullptr;
    m_formElements = nullptr;
    m_builder = nullptr;
}

void FormLayoutInstaller::install(const QDomDocument &docLayout)
{
    trace("setFormLayout", QStringLiteral("const QDomDocument& docLayout"));
    retire();

    // The empty builder goes to its place first: every widget then joins the window's tree (and its
    // style) once, as it is made, instead of the whole tree being re-styled when it is moved there.
    auto *builder = new XmlParser(&m_form);
    m_builder = builder;
    m_formElements = builder->getFormWidget();
    placeFormElements(XmlParser::declaresTable(docLayout));

    builder->parseForm(docLayout);

    const QList<QObject *> fields = builder->getFieldList();
    m_form.fieldWidgets.reserve(fields.size());
    // Guarded pointers turn null when a field widget is destroyed elsewhere.
    for (QObject *entry : fields)
        m_form.fieldWidgets.append(QPointer<QObject>(entry));
    m_form.formFields.append(builder->getFormFields());
    m_form.constrainList.append(builder->getFieldListConst());

    // Only a field whose direct parent is a table counts; null entries are skipped.
    m_form.hasTable = std::any_of(m_form.formFields.cbegin(), m_form.formFields.cend(), [](const FormField *field) {
        return field && qobject_cast<TableView *>(field->parent());
    });
    // Without a scroll area the container was placed as for a table. If the document declared a
    // table but no field sits in one, hasTable is false while isNull() is true, so the container
    // is placed again, this time inside a scroll area.
    if (m_form.hasTable != m_scrollArea.isNull())
        placeFormElements(m_form.hasTable);

    wireLayoutWidgets();
}

void FormLayoutInstaller::placeFormElements(bool withTable)
{
    if (!m_formElements)
        return;
    if (m_scrollArea) {
        // The container must leave the scroll area first, since deleting the area would destroy
        // its widget too.
        m_scrollArea->takeWidget();
        m_contentRow->removeWidget(m_scrollArea);
        delete m_scrollArea;
    } else {
        m_contentRow->removeWidget(m_formElements);
    }

    // No scroll area exists after this branch, which the check in install relies on.
    if (withTable) {
        m_contentRow->insertWidget(formAreaIndex(), m_formElements);
        return;
    }
    m_formElements->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    m_scrollArea = new QScrollArea(&m_form);
    m_scrollArea->setWidget(m_formElements);
    m_scrollArea->setWidgetResizable(true);
    // The width hint is ignored, so wide contents do not force the window to grow.
    m_scrollArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_contentRow->insertWidget(formAreaIndex(), m_scrollArea);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea { background-color: transparent; }"));
    // The style sheet on the next line selects by this name, so both must change together. A rule
    // without a selector would also reach the child widgets.
    m_formElements->setObjectName(QStringLiteral("viewport"));
    m_formElements->setStyleSheet(QStringLiteral("#viewport { background-color: transparent; }"));
}

int FormLayoutInstaller::formAreaIndex() const
{
    // A layout displayed after a MENU still stands left of the ring menu and the action panel.
    for (int index = 0; index < m_contentRow->count(); ++index) {
        // Spacers and nested layouts give a null widget, which both casts turn into no match.
        QWidget *widget = m_contentRow->itemAt(index)->widget();
        if (qobject_cast<RingMenu *>(widget) || qobject_cast<ActionMenu *>(widget))
            return index;
    }
    // insertWidget takes a negative index as "append at the end".
    return -1;
}

void FormLayoutInstaller::wireLayoutWidgets()
{
    QWidget *elements = m_formElements.data();
    if (!elements)
        return;
    FglForm *form = &m_form;
    // The search is recursive, so widgets nested in groups, pages and tables are wired too. Each
    // install makes new widgets, so they are not connected twice by this loop.
    const QList<QWidget *> widgets = elements->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        widget->installEventFilter(form);
        if (auto *lineEdit = qobject_cast<LineEdit *>(widget)) {
            // Typed connections: a form holds hundreds of line edits, and a connection by signature
            // looks both signatures up each time.
            QObject::connect(lineEdit, &LineEdit::fieldEvent, form,
                             [form](const Fgl::Event &event) { form->fieldEvent(event); });
            QObject::connect(lineEdit, &LineEdit::nextField, form, [form] { form->nextfield(); });
            QObject::connect(lineEdit, &LineEdit::error, form, &FglForm::error);
            QObject::connect(lineEdit, &QLineEdit::textEdited, form, &FglForm::setBufferTouched);
            QObject::connect(lineEdit, &QLineEdit::editingFinished, form, &FglForm::checkField);
            // The overload is named because setLastCursor also has a form without arguments, which
            // the text edits use.
            QObject::connect(lineEdit, &QLineEdit::cursorPositionChanged, form,
                             qOverload<int, int>(&FglForm::setLastCursor));
            // An unset property reads as empty text, so only fields that ask for completion get
            // it, and only while the form has a controller.
            const QString autocomplete = lineEdit->property("autocomplete").toString();
            if (FormController *controller = form->screenHandler(); !autocomplete.isEmpty() && controller)
                controller->enableAutocomplete(lineEdit, autocomplete);
        }
        if (auto *button = qobject_cast<Button *>(widget)) {
            connectIfPresent(button, SIGNAL(fieldEvent(Fgl::Event)), form, SLOT(fieldEvent(Fgl::Event)));
            // Installing the same filter again does not double the events; Qt only moves it to the
            // front.
            button->installEventFilter(form);
        }
        // Labels without an action stay unconnected. The unique connection drops a repeat, so one
        // click cannot send its event twice.
        if (auto *label = qobject_cast<Label *>(widget); label && !label->action.isEmpty()) {
            connectIfPresent(label, SIGNAL(fieldEvent(Fgl::Event)), form, SLOT(fieldEvent(Fgl::Event)),
                             Qt::UniqueConnection);
        }
        if (auto *textEdit = qobject_cast<TextEdit *>(widget)) {
            connectIfPresent(textEdit, SIGNAL(cursorPositionChanged()), form, SLOT(setLastCursor()));
            textEdit->installEventFilter(form);
        }
        if (auto *comboBox = qobject_cast<ComboBox *>(widget))
            connectIfPresent(comboBox, SIGNAL(currentIndexChanged(int)), form, SLOT(setBufferTouched()));
        // A table reports its events, queue entries, current line, accept and field moves through
        // the form, which keeps it free of any direct call to the form here.
        if (auto *table = qobject_cast<TableView *>(widget)) {
            connectIfPresent(table, SIGNAL(fieldEvent(Fgl::Event)), form, SLOT(fieldEvent(Fgl::Event)));
            connectIfPresent(table, SIGNAL(addToQueue(Fgl::Event)), form, SLOT(addToQueue(Fgl::Event)));
            connectIfPresent(table, SIGNAL(setArrLineSignal(int)), form, SLOT(setScreenRecordArrLine(int)));
            connectIfPresent(table, SIGNAL(accepted()), form, SLOT(acceptTriggered()));
            connectIfPresent(table, SIGNAL(error(QString)), form, SLOT(error(QString)));
            connectIfPresent(table, SIGNAL(nextfield()), form, SLOT(nextfield()));
            connectIfPresent(table, SIGNAL(prevfield()), form, SLOT(prevfield()));
        }
    }
}
