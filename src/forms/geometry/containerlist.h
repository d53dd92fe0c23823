#pragma once

#include <QList>

#include <functional>

class FormContainer;

// The top-level containers in the container manager's order (forms snap to the visible ones and a new
// main window is placed beside the first visible module container). The container manager installs its
// answer when it is created; until then the list is empty. GUI thread.
QList<FormContainer *> containerList();
void setContainerListQuery(std::function<QList<FormContainer *>()> query);
