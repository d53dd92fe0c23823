/*
 * A check box that starts partially checked and is marked as touched on every later state change.
 */
#include "widgets/fields/checkbox.h"

#include "core/log/functiontrace.h"
#include "widgets/fields/touchedflag.h"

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
    TouchedFlag::clear(this);
    setTristate(true);
    setCheckState(Qt::PartiallyChecked);
    // Connected last, so that setting the initial state does not mark the box.
    connect(this, &QCheckBox::stateChanged, this, [this] { TouchedFlag::mark(this); });
}

void CheckBox::nextCheckState()
{
    // A click never leads back to partially checked; from there it goes to checked.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
