/*
 * Derives a command's shortcuts and icon from the texts stored beside them. The accelerator slots
 * are the source and QAction's shortcut list is the result, rebuilt as a whole by
 * checkAccelerators().
 */
#include "widgets/actions/action.h"

#include "core/values/keycodes.h"
#include "widgets/actions/keysequencetext.h"

#include <QFile>
#include <QIcon>
#include <QList>

namespace {

const QLatin1String picsResourcePrefix(":pics/");
const QLatin1String svgResourcePrefix(":pics/svg/");
const QLatin1String svgSuffix(".svg");
const QLatin1String defaultViewAuto("auto");

// Slots count from 1 and the arrays from 0: slot 4 is index 3, while 0 and 5 are rejected before
// any access.
bool validSlot(int slot)
{
    return slot >= 1 && slot <= Action::acceleratorSlots;
}

} // namespace

Action::Action(const QString &name, const QString &text, QObject *parent)
    : QAction(text, parent)
    , m_name(NYX::keyNameToCode(name))
    , m_defaultView(defaultViewAuto)
{
    setObjectName(m_name);
}

QString Action::acceleratorText(int slot) const
{
    return validSlot(slot) ? m_accelerators[slot - 1] : QString();
}

bool Action::isAcceleratorInUse(int slot) const
{
    return validSlot(slot) && m_inUse[slot - 1];
}

void Action::setAcceleratorInUse(int slot, bool inUse)
{
    if (validSlot(slot))
        m_inUse[slot - 1] = inUse;
}

void Action::setAccelerator(int slot, const QString &ac)
{
    if (!validSlot(slot))
        return;
    m_accelerators[slot - 1] = ac;
    m_inUse[slot - 1] = true;
    checkAccelerators();
}

void Action::checkAccelerators()
{
    QList<QKeySequence> sequences;
    for (int i = 0; i < acceleratorSlots; ++i) {
        if (m_inUse[i])
            sequences.append(keySequenceFromAcceleratorText(m_accelerators[i]));
    }
    // This replaces the whole list, so a shortcut set directly on the QAction is lost at the next
    // rebuild.
    setShortcuts(sequences);
}

void Action::setComment(const QString &comment)
{
    setToolTip(comment);
}

void Action::setImage(const QString &image)
{
    m_image = image;
    const QString path = imagePath(image);
    // A name without an existing file clears the previous icon, while image() still returns the
    // name.
    setIcon(!path.isEmpty() && QFile::exists(path) ? QIcon(path) : QIcon());
}

QString Action::imagePath(const QString &image)
{
    QString name = image;
    if (name.startsWith(picsResourcePrefix))
        name.remove(0, picsResourcePrefix.size());
    if (name.isEmpty())
        return QString();
    if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('/')))
        return name;
    // ":pics/ok.svg" is first cut to "ok.svg", then becomes ":pics/svg/ok.svg" if that exists,
    // otherwise ":pics/ok.svg" again.
    if (name.endsWith(svgSuffix, Qt::CaseInsensitive) && QFile::exists(svgResourcePrefix + name))
        return svgResourcePrefix + name;
    return picsResourcePrefix + name;
}
