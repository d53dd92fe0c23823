#pragma once

#include <QStringList>

class FglForm;

// The ids of the events waiting in the form's queue, oldest first.
QStringList queuedEventIds(const FglForm &form);
