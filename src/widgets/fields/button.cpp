#include "widgets/fields/button.h"

#include "core/log/functiontrace.h"

Button::Button(QWidget *parent)
    : QPushButton(parent)
{
    setProperty("touched", false);
    setEnabled(false);
    // Every button raises its action through this one connection, whatever its parent.
    connect(this, &QPushButton::clicked, this, &Button::buttonClicked);
}

void Button::buttonClicked()
{
    NYX::traceFunction(QStringLiteral("Button"), QStringLiteral("buttonClicked"), QString());
    Fgl::Event event;
    event.type = Fgl::OnAction;
    event.attribute = action;
    Q_EMIT fieldEvent(event);
}
