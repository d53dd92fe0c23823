#include "widgets/fields/checkbox.h"

#include "core/log/functiontrace.h"

CheckBox::CheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    NYX::traceFunction("CheckBox", "CheckBox", "QWidget *parent");
    init();
}

CheckBox::CheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    NYX::traceFunction("CheckBox", "CheckBox", "QString text, QWidget *parent");
    init();
}

void CheckBox::init()
{
    setProperty("touched", false);
    setTristate(true);
    setCheckState(Qt::PartiallyChecked);
}

void CheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
