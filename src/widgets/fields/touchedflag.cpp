/*
 * Stores the flag as a dynamic property; null is ignored, and mark() does nothing while
 * isPuttingDefault() holds.
 */
#include "widgets/fields/touchedflag.h"

#include "widgets/fields/fieldvalues.h"

#include <QObject>
#include <QVariant>

namespace TouchedFlag {

void mark(QObject *field)
{
    if (field && !isPuttingDefault(field))
        field->setProperty(property, true);
}

void clear(QObject *field)
{
    if (field)
        field->setProperty(property, false);
}

} // namespace TouchedFlag
