#pragma once

#include <QString>
#include <QWidget>

class QMdiSubWindow;
class QSize;

// A top-level window that holds program windows in an MDI area: the master container or the module
// container of one company and module context. The module container derives from it and chooses which
// sub-window becomes active when one closes.
class Container : public QWidget
{
    Q_OBJECT

public:
    // The context id of the master container (an empty context id means the same).
    static constexpr const char *masterContextId = "master";

    Container(const QString &contextId, const QString &companyId, QWidget *parent = nullptr);

    QString contextId() const { return m_contextId; }
    QString companyId() const { return m_companyId; }
    // A module container: the context id is neither empty nor "master" (case-sensitive).
    bool isModuleContainer() const;

    // The sub-window to activate once closing goes, or null. outIndex receives -1 when the active
    // sub-window is to stay, -2 when the MDI area's own order decides, else the successor's position. This
    // base keeps no order of its own: -2 and null.
    virtual QMdiSubWindow *closeSuccessor(QMdiSubWindow *closing, bool wasActive, int *outIndex);

    // What a form asks of the container that holds it. This base has no MDI area: it refits nothing,
    // knows no visually maximised sub-window and shows no customer logo.
    // Grows the form's sub-window to the form's new target size.
    virtual void refitSubWindow(QWidget *form, const QSize &target);
    // True when the sub-window is marked visually maximised and exactly fills the MDI viewport.
    virtual bool isVisuallyMaximized(const QMdiSubWindow *subWindow) const;
    // Shows the customer logo of the container's context in its header; a file that does not load keeps
    // the old one.
    virtual void setCustomerLogo(const QString &path);

private:
    QString m_contextId;
    QString m_companyId;
};
