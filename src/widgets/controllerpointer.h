#pragma once

#include <QObject>
#include <QPointer>

// A weak pointer to a program's screen controller seen through one of the interfaces a lower layer
// declares (FormController, DocumentController, ...): null once the controller object is gone. The
// interface gives the object with controllerObject().
template<typename Controller>
class ControllerPointer
{
public:
    ControllerPointer() = default;
    ControllerPointer(Controller *controller) { *this = controller; }

    ControllerPointer &operator=(Controller *controller)
    {
        m_object = controller ? controller->controllerObject() : nullptr;
        m_controller = controller;
        return *this;
    }

    Controller *data() const { return m_object ? m_controller : nullptr; }
    Controller *operator->() const { return data(); }
    operator Controller *() const { return data(); }
    bool isNull() const { return m_object.isNull(); }
    // The controller as an object (the receiver of connections and calls by name).
    QObject *object() const { return m_object.data(); }

private:
    QPointer<QObject> m_object;
    Controller *m_controller = nullptr;
};
