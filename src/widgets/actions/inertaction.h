#pragma once

class Action;
class QObject;

// The one disabled, hidden action a menu or dialog hands out when it is asked for an action none of its
// buttons carries: callers may connect to it or trigger it, nothing happens. Created on first use into
// cached, owned by owner.
Action *inertAction(Action *&cached, QObject *owner);
