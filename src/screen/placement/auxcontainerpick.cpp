/*
 * Looks for the module container that should hold a program's auxiliary window. Four lookups run
 * from the most specific to the most general: the widget parents of the current form, the chain of
 * RUN parents, the module context, and last the visible containers. The first hit ends the search,
 * and a lookup that fails returns null so that the next one gets its turn. They share one handler
 * and one copy of its company, against which every candidate is checked.
 */
#include "screen/placement/auxcontainerpick.h"

#include "core/log/diagnosticlog.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "windows/containers/containermanager.h"
#include "windows/containers/modulecontainer.h"

namespace NYX::Placement {

namespace {

constexpr int maxFormAncestors = 20;
// Bounds the walk over RUN parents, which ends after 50 programs even if the links form a ring.
constexpr int maxRunChain = 50;

QString orEmpty(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("<empty>") : text;
}

QString hex(const void *pointer)
{
    return QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

class AuxPick
{
public:
    // The handler is used at once and must not be null. The company is read a single time, so all
    // lookups compare with the same value even if the program's company changes meanwhile.
    explicit AuxPick(ScreenHandler *handler)
        : m_handler(handler)
        , m_company(handler->companyId())
    {
    }

    void log(const char *step, const QString &outcome) const
    {
        const FglForm *form = m_handler->currentForm();
        writeMdiLog(
            QStringLiteral("PICK-AUX step=%1 outcome=%2 originHandler=%3 originPid=%4 originCompany=%5 "
                           "originContext=%6 originForm=%7")
                .arg(QLatin1String(step), outcome, hex(m_handler))
                .arg(m_handler->pid())
                .arg(orEmpty(m_company), orEmpty(m_handler->moduleContext()),
                     form ? form->windowName : QStringLiteral("<null>")));
    }

    // A program without a company accepts every container. With company "01" only a container of
    // "01" passes; one with "02" or with no company is refused.
    bool companyMatches(const ModuleContainer *container) const
    {
        return m_company.isEmpty() || container->companyId() == m_company;
    }

    ModuleContainer *fromFormParent() const
    {
        FglForm *form = m_handler->currentForm();
        if (!form || form->isPlaceholder)
            return nullptr;
        // Starts at the parent because the form itself is not a container; a form without a parent
        // skips the loop and gives null.
        QWidget *ancestor = form->parentWidget();
        for (int level = 0; ancestor && level < maxFormAncestors;
             ++level, ancestor = ancestor->parentWidget()) {
            auto *container = qobject_cast<ModuleContainer *>(ancestor);
            if (!container)
                continue;
            if (companyMatches(container)) {
                log("0-FORM-PARENT",
                    QStringLiteral("matched via form parent: container=%1 company=%2 form=%3")
                        .arg(container->contextId(), container->companyId(), form->windowName));
                return container;
            }
            writeMdiLog(
                QStringLiteral("PICK-AUX step=0-FORM-PARENT REJECT container=%1 wrongCompany=%2 expected=%3 "
                               "form=%4")
                    .arg(container->contextId(), container->companyId(), m_company, form->windowName));
            // The innermost module container decides. If it belongs to another company, containers
            // further out are not tried, and the search goes on with the RUN chain.
            return nullptr;
        }
        return nullptr;
    }

    ModuleContainer *fromPidChain() const
    {
        ContainerManager *manager = ContainerManager::instance();
        ScreenHandler *walker = m_handler;
        for (int step = 0; walker && step < maxRunChain; ++step) {
            // The handler is the more exact key; the process id is asked only when no container is
            // known for the handler.
            Container *found = manager->containerOfHandler(walker);
            if (!found)
                found = manager->containerOfPid(walker->pid());
            // The cast gives null both for nothing found and for a container that is not a module
            // container; in either case the walk moves on to the RUN parent.
            if (auto *container = qobject_cast<ModuleContainer *>(found)) {
                if (companyMatches(container)) {
                    log("1-PID-CHAIN", QStringLiteral("matched handler=%1 pid=%2 container=%3 company=%4")
                                           .arg(hex(walker))
                                           .arg(walker->pid())
                                           .arg(container->contextId(), container->companyId()));
                    return container;
                }
                // Unlike in the form lookup, a container of the wrong company does not end the
                // search here: it is logged and the parent is tried.
                writeMdiLog(QStringLiteral("PICK-AUX step=1-PID-CHAIN REJECT handler=%1 pid=%2 container=%3 "
                                           "wrongCompany=%4 expected=%5")
                                .arg(hex(walker))
                                .arg(walker->pid())
                                .arg(container->contextId(), container->companyId(), m_company));
            }
            ScreenHandler *parent = walker->runParent.data();
            // The walk stops only when both companies are known and differ. With origin "01", a
            // parent "02" ends it, while a parent without a company is passed through and its own
            // parent is looked at. The null ends this lookup only; the caller goes on with the
            // module context.
            if (parent && !parent->companyId().isEmpty() && !m_company.isEmpty() &&
                parent->companyId() != m_company) {
                writeMdiLog(
                    QStringLiteral("PICK-AUX step=1-PID-CHAIN STOP at company boundary (parent company=%1 != "
                                   "origin=%2)")
                        .arg(parent->companyId(), m_company));
                return nullptr;
            }
            walker = parent;
        }
        return nullptr;
    }

    ModuleContainer *fromModuleContext() const
    {
        QString context = m_handler->moduleContext();
        QString company = m_company;
        ScreenHandler *walker = m_handler;
        // A program with a module context of its own skips this loop; otherwise the nearest parent
        // that has one supplies it.
        for (int step = 0; context.isEmpty() && walker && step < maxRunChain; ++step) {
            ScreenHandler *parent = walker->runParent.data();
            if (!parent)
                break;
            if (!parent->companyId().isEmpty() && !m_company.isEmpty() && parent->companyId() != m_company)
                break;
            context = parent->moduleContext();
            // A company is borrowed only while none is known, so the first one found up the chain
            // is kept. The boundary check above still compares with the program's own company.
            if (company.isEmpty())
                company = parent->companyId();
            walker = parent;
        }
        if (context.isEmpty())
            return nullptr;
        // The only lookup that asks for a container by its key instead of searching the existing
        // ones. The key needs a company, so "default" stands in when neither the program nor a
        // visited parent has one.
        ModuleContainer *container = ContainerManager::instance()->getOrCreateModule(
            context, company.isEmpty() ? QStringLiteral("default") : company, 0);
        if (!container || !companyMatches(container))
            return nullptr;
        log("2-MODULE-CONTEXT",
            QStringLiteral("matched context=%1 company=%2").arg(context, container->companyId()));
        return container;
    }

    ModuleContainer *fromVisibleContainers() const
    {
        const QList<ModuleContainer *> modules = ContainerManager::instance()->moduleContainers();
        for (ModuleContainer *container : modules) {
            // The first match in the manager's order wins. A program without a company takes the
            // first visible container, whatever its company.
            if (container->isVisible() && companyMatches(container)) {
                log("3-VISIBLE-FALLBACK", QStringLiteral("matched container=%1 company=%2")
                                              .arg(container->contextId(), container->companyId()));
                return container;
            }
        }
        return nullptr;
    }

private:
    ScreenHandler *m_handler;
    QString m_company;
};

} // namespace

ModuleContainer *pickAuxContainer(ScreenHandler *handler)
{
    // The null check has to come first, because AuxPick reads the company from the handler in its
    // constructor.
    if (!handler || !ContainerManager::instance()->isMdiEnabled())
        return nullptr;
    const AuxPick pick(handler);
    pick.log("ENTER", QStringLiteral("starting lookup"));
    // The order matters: each later lookup is a weaker guess about where the user expects the
    // window.
    if (ModuleContainer *container = pick.fromFormParent())
        return container;
    if (ModuleContainer *container = pick.fromPidChain())
        return container;
    if (ModuleContainer *container = pick.fromModuleContext())
        return container;
    if (ModuleContainer *container = pick.fromVisibleContainers())
        return container;
    pick.log("NONE", QStringLiteral("no container matched — caller will show widget standalone"));
    return nullptr;
}

} // namespace NYX::Placement
