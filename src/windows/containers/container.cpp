#include "windows/containers/container.h"

namespace {
constexpr int areaDecidesIndex = -2;
}

Container::Container(const QString &contextId, const QString &companyId, QWidget *parent)
    : QWidget(parent)
    , m_contextId(contextId)
    , m_companyId(companyId)
{
}

bool Container::isModuleContainer() const
{
    return !m_contextId.isEmpty() && m_contextId != QLatin1String(masterContextId);
}

QMdiSubWindow *Container::closeSuccessor(QMdiSubWindow *closing, bool wasActive, int *outIndex)
{
    Q_UNUSED(closing)
    Q_UNUSED(wasActive)
    if (outIndex)
        *outIndex = areaDecidesIndex;
    return nullptr;
}

void Container::refitSubWindow(QWidget *form, const QSize &target)
{
    Q_UNUSED(form)
    Q_UNUSED(target)
}

bool Container::isVisuallyMaximized(const QMdiSubWindow *subWindow) const
{
    Q_UNUSED(subWindow)
    return false;
}

void Container::setCustomerLogo(const QString &path)
{
    Q_UNUSED(path)
}
