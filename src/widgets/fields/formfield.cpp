/*
 * Records what a form knows about one field and hands it back unchanged: each setter overwrites
 * one member without checking it, and nothing here passes a new value on to the widget. Calls that
 * go through this code are reported to the function trace first, while the accessors defined
 * inline in the class leave no trace. The setters are independent of each other, so they can be
 * called in any order.
 */
#include "widgets/fields/formfield.h"

#include "core/log/functiontrace.h"

#include <QWidget>

namespace {

// Fixes the class name for the trace; callers pass the method and its parameter list as text,
// empty when there are none.
void trace(const char *method, const char *arguments)
{
    NYX::traceFunction("FormField", method, arguments);
}

} // namespace

FormField::FormField(QObject *parent)
    : QObject(parent)
{
    trace("FormField", "QObject *parent");
}

void FormField::setName(const QString &name)
{
    trace("setName", "QString name");
    m_name = name;
}

void FormField::setColName(const QString &colName)
{
    trace("setColName", "QString colName");
    m_colName = colName;
}

void FormField::setSqlTabName(const QString &tabName)
{
    trace("setSqlTabName", "QString tabName");
    m_sqlTabName = tabName;
}

void FormField::setSqlType(const QString &sqlType)
{
    trace("setSqlType", "QString sqlType");
    m_sqlType = sqlType;
}

void FormField::setHidden(bool hidden)
{
    trace("setHidden", "bool hidden");
    m_hidden = hidden;
}

void FormField::setNoEntry(bool noEntry)
{
    trace("setNoEntry", "bool noEntry");
    m_noEntry = noEntry;
}

void FormField::setNotNull(bool notNull)
{
    trace("setNotNull", "bool notNull");
    m_notNull = notNull;
}

void FormField::setRequired(bool req)
{
    trace("setRequired", "bool req");
    m_required = req;
}

void FormField::setFieldId(int id)
{
    trace("setFieldId", "int id");
    m_fieldId = id;
}

void FormField::setTabIndex(int ti)
{
    trace("setTabIndex", "int ti");
    m_tabIndex = ti;
}

void FormField::setDefaultValue(const QString &val)
{
    trace("setDefaultValue", "QString val");
    m_defaultValue = val;
}

// Holds one widget at a time: a second call replaces the first, and the earlier widget is neither
// deleted nor changed.
void FormField::addField(QWidget *widget)
{
    trace("addField", "QWidget *widget");
    m_widget = widget;
}

QString FormField::colName() const
{
    trace("colName", "");
    return m_colName;
}

int FormField::tabIndex() const
{
    trace("tabIndex", "");
    return m_tabIndex;
}
