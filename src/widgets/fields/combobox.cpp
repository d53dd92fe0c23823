#include "widgets/fields/combobox.h"

#include "core/log/functiontrace.h"

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
    NYX::traceFunction("ComboBox", "ComboBox", "QWidget *parent");
    setProperty("touched", false);
    setEditable(false);
    setEnabled(false);
    connect(this, &QComboBox::currentIndexChanged, this, &ComboBox::isTouched);
}

void ComboBox::isTouched()
{
    setProperty("touched", true);
}
