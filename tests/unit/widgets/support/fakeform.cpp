/*
 * Starts settings key and form name from the same text; tests can change either afterwards.
 */
#include "fakeform.h"

FakeForm::FakeForm(const QString &formName, QWidget *parent)
    : QWidget(parent)
    , key(formName)
    , name(formName)
{
    setAccessibleName(QStringLiteral("FGLFORM"));
}
