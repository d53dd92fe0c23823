/*
 * Adds nothing to the line edit but its disabled start.
 */
#include "widgets/fields/edit.h"

Edit::Edit(QWidget *parent)
    : LineEdit(parent)
{
    setEnabled(false);
}
