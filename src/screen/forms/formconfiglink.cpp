/*
 * Gives the configuration documents one interface to a form, whether the form implements it itself
 * or needs a link object.
 */
#include "screen/forms/formconfiglink.h"

#include "forms/fglform.h"
#include "forms/styles/formcolorstrip.h"
#include "widgets/actions/toolbar.h"
#include "widgets/dialog/dialog.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenupulldown.h"

#include <QDomDocument>
#include <QMetaObject>
#include <QScrollArea>

// The form becomes the QObject parent, which deletes the link and lets of() find it again.
FormConfigLink::FormConfigLink(FglForm *form)
    : QObject(form)
    , m_form(form)
{
}

ConfigDocumentForm *FormConfigLink::of(FglForm *form)
{
    if (!form)
        return nullptr;
    // A form that implements the interface needs no link. This is only known at run time, hence
    // the dynamic cast.
    if (auto *own = dynamic_cast<ConfigDocumentForm *>(static_cast<QObject *>(form)))
        return own;
    // Only direct children are searched, so the link of a form nested inside this one is not taken
    // by mistake.
    if (auto *link = form->findChild<FormConfigLink *>(QString(), Qt::FindDirectChildrenOnly))
        return link;
    return new FormConfigLink(form);
}

QString FormConfigLink::formName() const
{
    return m_form ? m_form->formName() : QString();
}

bool FormConfigLink::isPlaceholder() const
{
    return m_form && m_form->isPlaceholder;
}

void FormConfigLink::setStartMenu(const QDomDocument &document)
{
    if (!m_form)
        return;
    // The start menu is a slot of the form; a form without one shows no start menu.
    if (m_form->metaObject()->indexOfMethod("setStartMenu(QDomDocument)") < 0)
        return;
    // The direct connection runs the slot before this call returns.
    QMetaObject::invokeMethod(m_form.data(), "setStartMenu", Qt::DirectConnection,
                              Q_ARG(QDomDocument, document));
}

void FormConfigLink::showColorStrip(const QString &color)
{
    if (!m_form)
        return;
    // The search covers all levels below the form; a form without a strip ignores the colour.
    if (auto *strip = m_form->findChild<FormColorStrip *>())
        strip->showColor(color);
}
