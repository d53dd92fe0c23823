/*
 * Builds a combo box that starts untouched, read-only and disabled; a change of the current index,
 * by the user or by code, marks it touched.
 */
#include "widgets/fields/combobox.h"

#include "core/log/functiontrace.h"
#include "widgets/fields/touchedflag.h"

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
    NYX::traceFunction("ComboBox", "ComboBox", "QWidget *parent");
    TouchedFlag::clear(this);
    setEditable(false);
    setEnabled(false);
    connect(this, &QComboBox::currentIndexChanged, this, &ComboBox::isTouched);
}

void ComboBox::isTouched()
{
    TouchedFlag::mark(this);
}
