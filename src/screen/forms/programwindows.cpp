/*
 * Keeps the windows of one program in a list in opening order and tracks which of them is current.
 * Creating a window disables the previous one, and closing the current one hands control back to
 * the newest window left. The pointers are guarded, so a window destroyed elsewhere turns into
 * null and is skipped. Creation and closing are announced to the lifecycle manager and to the
 * window placement, which must both hear of each window. A hidden placeholder window shares the
 * list but is not counted as an open one.
 */
#include "screen/forms/programwindows.h"

#include "core/incident/incidentreporter.h"
#include "core/log/functiontrace.h"
#include "core/text/peerxml.h"
#include "forms/fglform.h"
#include "forms/styles/defaultstylesheet.h"
#include "protocol/seams/mainframelink.h"
#include "screen/config/commandtables.h"
#include "screen/config/programdocuments.h"
#include "screen/forms/formconfiglink.h"
#include "screen/screenhandler.h"
#include "widgets/dialog/dialog.h"
#include "windows/lifecycle/formlifecyclemanager.h"
#include "windows/placement/windowplacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QTabWidget>

namespace {

// The controller's traces name the controller: these are its window commands.
const char traceClass[] = "ScreenHandler";
// The placeholder is recognized by this window name alone, both when it is created and when the
// current window is tested.
const QLatin1StringView kDummyWindowName(FglForm::placeholderWindowName);
const QLatin1StringView kDialogStyle("dialog");
const QLatin1StringView kDefaultStyle("default");
const QLatin1StringView kTitleCompanySeparator(" - ");
const QLatin1StringView kTrainingLogo(":pics/TR_logo.png");
const QLatin1StringView kSquishArgument("-squish");
const QLatin1StringView kAppStyleFile("styles/default_nyx4.4st");

QDomDocument parseDocument(const QString &text)
{
    QDomDocument document;
    NYX::setPeerXmlContent(document, text);
    return document;
}

} // namespace

ProgramWindows::ProgramWindows(ScreenHandler &handler)
    : m_handler(handler)
{
}

// Only the first letter counts: "T01" and "test" are training companies, "01" and an empty name
// are not.
bool ProgramWindows::isTrainingCompany(const QString &company)
{
    return !company.isEmpty() &&
           (company.startsWith(QLatin1Char('T')) || company.startsWith(QLatin1Char('t')));
}

FglForm *ProgramWindows::current() const
{
    // Null when the window was destroyed and also when the current widget is not an FglForm.
    return qobject_cast<FglForm *>(m_current.data());
}

void ProgramWindows::setCurrent(QWidget *form)
{
    m_current = form;
    // Adds a widget that create() did not make, and only once. Null leaves no window current and
    // keeps the list as it is.
    if (form && !m_forms.contains(form))
        m_forms.append(form);
}

// Returns a fresh list in opening order, so callers can walk it while windows come and go. The
// placeholder is included; destroyed windows and other widget types are not.
QList<FglForm *> ProgramWindows::forms() const
{
    QList<FglForm *> list;
    for (const QPointer<QWidget> &widget : m_forms) {
        if (auto *form = qobject_cast<FglForm *>(widget.data()))
            list.append(form);
    }
    return list;
}

FglForm *ProgramWindows::placeholder() const
{
    return m_placeholder.data();
}

FglForm *ProgramWindows::newest() const
{
    const QList<FglForm *> list = forms();
    return list.isEmpty() ? nullptr : list.last();
}

QString ProgramWindows::currentName() const
{
    if (const FglForm *form = current())
        return form->windowName;
    // A current widget that is not an FglForm has no windowName and is known by its object name.
    return m_current ? m_current->objectName() : QString();
}

bool ProgramWindows::currentIsPlaceholder() const
{
    return m_current && currentName() == kDummyWindowName;
}

// Order matters here: the form becomes current and gets its connections first, its documents and
// style next, and it is announced only when it is complete.
void ProgramWindows::create(const QString &windowTitle, const QString &style, const QString &formName)
{
    ++m_count;

    QWidget *previous = m_current.data();
    // Only the newest window takes input; close() enables this one again when control returns to
    // it.
    if (previous)
        previous->setEnabled(false);

    // Only a dialog gets the previous window as its parent. Other windows stand on their own.
    QWidget *parentWidget = style == kDialogStyle ? previous : nullptr;
    auto *form = new FglForm(windowTitle, parentWidget);
    m_current = form;
    form->setFormName(formName);
    form->installEventFilter(&m_handler);
    form->setScreenHandler(&m_handler);

    const bool placeholder = windowTitle == kDummyWindowName;
    if (placeholder) {
        form->hide();
        m_placeholder = form;
        // Takes back the increment made at the start, so the placeholder does not count as an open
        // window.
        --m_count;
    } else {
        m_opened = 1;
    }

    QObject::connect(form, &FglForm::processResponse, &m_handler, &ScreenHandler::processResponse);
    QObject::connect(form, &FglForm::sendDirect, &m_handler, &ScreenHandler::sendDirect);
    QObject::connect(form, &FglForm::setClearEvents, &m_handler, &ScreenHandler::setClearEvents);
    QObject::connect(form, &FglForm::setArrLine, &m_handler, &ScreenHandler::setArrLine);

    // The interface text replaces only the visible title. Even an empty text does so, as long as
    // it is not null.
    form->setWindowTitle(m_interfaceText.isNull() ? windowTitle : m_interfaceText);
    // The name from the server is kept apart from the title, because close() and activate() search
    // by it.
    form->windowName = windowTitle;

    // Tests the title as shown, so an interface text can switch the branding on as well.
    const QString lowerTitle = form->windowTitle().toLower();
    if (lowerTitle.contains(QLatin1String("firmendaten")) ||
        lowerTitle.contains(QStringLiteral("w\u00e4hlen")))
        form->showBranding(true, QString());

    if (!placeholder) {
        ProgramDocuments *documents = m_handler.programDocuments();
        FormConfigLink::of(form)->setStartMenu(documents->takeStartMenuDocument());
        // display() reads this property later to decide whether the window is raised as a dialog.
        form->setProperty("style", style.isEmpty() ? QString(kDefaultStyle) : style);
        if (style == kDialogStyle)
            form->setWindowFlags(form->windowFlags() | Qt::WindowStaysOnTopHint);
        ScreenHandler *pending = ScreenHandler::pendingRunParent();
        // While another controller is the pending run parent, the window becomes a dialog. The
        // type bits are cleared first because window types share bits; other flags, such as
        // staying on top, survive.
        if (pending && pending != &m_handler)
            form->setWindowFlags((form->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        const QDomDocument toolBar = documents->toolBarDocument();
        // QDomDocument copies share one tree. The deep clone gives the form its own, so changes
        // there do not reach the program's document.
        if (toolBar.hasChildNodes())
            form->setToolBar(toolBar.cloneNode(true).toDocument());
        form->setActions(documents->actionDocument(1).cloneNode(true).toDocument());
        m_handler.commandTables()->loadBuiltInDefaults();
    }

    applyStyleSheet(form);

    m_forms.append(form);
    // The guarded pointers are already null when destroyed() is emitted, so removing null entries
    // removes exactly what is gone. The handler as context ends the connection together with the
    // controller.
    QObject::connect(form, &QObject::destroyed, &m_handler,
                     [this] { m_forms.removeIf([](const QPointer<QWidget> &entry) { return entry.isNull(); }); });

    // Marks the second entry of the list, which is the first real window when the placeholder was
    // created before it. The test runs again for each new window.
    if (m_forms.size() >= 2) {
        if (auto *mainWindow = qobject_cast<FglForm *>(m_forms.at(1).data()))
            mainWindow->mainWindowMark = true;
    }

    FormLifecycleManager::instance()->notifyFormCreated(form, &m_handler);
    WindowPlacement::instance()->formCreated(form, &m_handler);
}

// The built-in style sheet; when its document is missing, the style file beside the program, and a notice
// to the support contact either way.
void ProgramWindows::applyStyleSheet(FglForm *form)
{
    // The file is opened only to see whether it exists; the style text comes from
    // defaultStyleSheet(). When it opens, no notice is sent.
    QFile builtInStyle(QString::fromLatin1(defaultStyleDocumentPath));
    bool styleFound = builtInStyle.open(QIODevice::ReadOnly);
    if (!styleFound) {
        qWarning("Stylesheet datei nicht im Speicher gefunden.");
        styleFound = builtInStyle.open(QIODevice::ReadOnly);
    }
    if (styleFound) {
        form->setStyleSheet(defaultStyleSheet());
        return;
    }
    const QString user = MainFrameLink::userName();
    NYX::postContactNotice(
        QStringLiteral("NYX: default_nyx4 - Wiederholung #2 Anwender: %1 - Datei nicht gefunden").arg(user),
        QStringLiteral("Datei wurde nicht gefunden"));
    qWarning("Stylesheet datei nicht im Speicher gefunden.");
    QFile appStyle(QDir(QCoreApplication::applicationDirPath()).filePath(QString(kAppStyleFile)));
    // The file on disk is a style document and goes through setStyles, not setStyleSheet. If it is
    // missing too, the form keeps its plain look and the program goes on.
    if (appStyle.open(QIODevice::ReadOnly)) {
        NYX::postContactNotice(
            QStringLiteral("NYX: default_nyx4 - Wiederholung #3 Anwender: %1 - Datei gefunden").arg(user),
            QStringLiteral("Datei wurde gefunden"));
        QDomDocument document;
        document.setContent(&appStyle);
        form->setStyles(document);
    } else {
        NYX::postContactNotice(
            QStringLiteral("NYX: default_nyx4 - Wiederholung #3 Anwender: %1 - Datei nicht gefunden").arg(user),
            QStringLiteral("Datei wurde nicht gefunden"));
        qWarning("Stylesheet datei nicht auf der Festplatte gefunden.");
    }
}

// The text is stored in every case so that display() can find it later by name. The current window
// takes the layout at once only when openWindow is set.
void ProgramWindows::registerForm(const QString &formName, const QString &formText, bool openWindow)
{
    m_registeredForms.registerForm(formName, formText);
    FglForm *form = current();
    if (openWindow && form)
        form->setFormLayout(parseDocument(formText));
}

void ProgramWindows::display(const QString &formName)
{
    const QString formText = m_registeredForms.formText(formName);
    if (formText.isEmpty()) {
        // Only this program cannot go on; the client and the other programs keep running.
        m_handler.endProgram(RegisteredForms::notFoundTitle(), m_registeredForms.notFoundText(formName), true);
        return;
    }

    FglForm *form = current();
    if (!form)
        return;
    form->setFormLayout(parseDocument(formText));
    // The placeholder accepts the layout but is neither placed nor announced as displayed.
    if (form->isPlaceholder)
        return;
    // The window is placed before it is raised and before the managers hear that it is displayed.
    placeCurrent();
    if (form->property("style").toString() == kDialogStyle) {
        form->raise();
        // Raising is unconditional, but keyboard focus is taken only where the controller allows
        // it.
        if (m_handler.isActivationAllowedFor(form, form))
            form->activateWindow();
    }
    FormLifecycleManager::instance()->notifyFormDisplayed(form);
    WindowPlacement::instance()->formDisplayed(form);
    m_opened = 1;
}

void ProgramWindows::placeCurrent()
{
    FglForm *form = current();
    if (!form)
        return;
    WindowPlacement::instance()->placeForm(form, &m_handler, false);
}

void ProgramWindows::close(const QString &windowName)
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("closeWindow"),
                       QStringLiteral("windowName=%1, formCount=%2, pid=%3")
                           .arg(windowName)
                           .arg(m_forms.size())
                           .arg(m_handler.id()));
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_forms.size(); ++i) {
        const auto *form = qobject_cast<FglForm *>(m_forms.at(i).data());
        // The first match in opening order is closed when two windows share a name.
        if (form && form->windowName == windowName) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;

    // Guarded because the forced close below may already destroy the window; the test before
    // deleteLater() relies on it.
    const QPointer<QWidget> closing = m_forms.at(index);
    // Noted before the close, while both pointers are still set.
    const bool wasCurrent = closing == m_current;
    FormLifecycleManager::instance()->forceClose(qobject_cast<FglForm *>(closing.data()));
    WindowPlacement::instance()->forceClose(closing);
    --m_count;
    m_forms.removeAt(index);
    if (closing)
        closing->deleteLater();

    // Closing a window in the background does not change which one is current.
    if (!wasCurrent && m_current && m_forms.contains(m_current))
        return;
    QPointer<QWidget> next;
    // Walks backwards to the newest window still alive. With A, B and C open, closing C makes B
    // current, or A if B is already gone.
    for (auto it = m_forms.crbegin(); it != m_forms.crend() && !next; ++it)
        next = *it;
    if (next) {
        m_current = next;
        // Undoes the disabling done when the closed window was created.
        next->setEnabled(true);
    } else {
        m_current = m_placeholder.data();
    }
}

void ProgramWindows::closeAll()
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("closeAllWindows"),
                       QStringLiteral("formCount=%1, pid=%2").arg(m_forms.size()).arg(m_handler.id()));
    // Works on a copy and empties the members first, so anything that runs during the closing
    // already sees a program without windows.
    const QList<QPointer<QWidget>> forms = m_forms;
    m_forms.clear();
    m_count = 0;
    m_current = m_placeholder.data();
    // Newest first, so a dialog goes before the older window that is its parent.
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        if (QWidget *form = it->data()) {
            FormLifecycleManager::instance()->forceClose(qobject_cast<FglForm *>(form));
            WindowPlacement::instance()->forceClose(form);
            form->deleteLater();
        }
    }
}

void ProgramWindows::activate(const QString &windowName)
{
    if (!m_current)
        return;
    const QList<FglForm *> list = forms();
    for (FglForm *form : list) {
        // The loop does not stop at a match. With two windows of the same name both are enabled
        // and raised, and the later one stays current.
        if (form->windowName != windowName)
            continue;
        m_current = form;
        form->setEnabled(true);
        // A form in menu state needs its ring menu enabled again; in the other modes it is the
        // action menu.
        if (form->currentMode() == FglForm::MenuState)
            form->setMenuEnabled(true);
        else
            form->setActionMenuEnabled(true);
        form->raise();
        WindowPlacement::instance()->bringToFront(form);
    }
}

// Gives the focus to an open dialog of the current window if there is one, else brings the
// program's windows forward and activates the current one.
void ProgramWindows::focusCurrent()
{
    if (QCoreApplication::arguments().contains(kSquishArgument))
        return;
    FglForm *currentForm = current();
    if (!currentForm)
        return;

    if (Dialog *dialog = currentForm->dialog()) {
        const bool allowed = m_handler.isActivationAllowedFor(currentForm, dialog);
        if (allowed)
            QApplication::setActiveWindow(dialog);
        dialog->raise();
        if (allowed)
            dialog->activateWindow();
        // The dialog stands in for its window, so the windows behind it are not raised over it.
        return;
    }
    // While a pulldown is open, no window is raised or activated.
    if (currentForm->pulldown())
        return;

    // Raising follows the opening order, so the newest window raised ends on top.
    for (FglForm *form : forms()) {
        if (form->isPlaceholder)
            continue;
        // The permission is asked only for top-level windows. A form embedded in another widget is
        // raised within its parent without asking.
        if (form->isWindow() && !m_handler.isActivationAllowedFor(form, form))
            continue;
        form->raise();
    }
    if (!currentForm->isActiveWindow()) {
        // The event is posted and not sent, so the controller handles it after the current call
        // has returned. It is posted even if activation is not allowed.
        QCoreApplication::postEvent(&m_handler, new QEvent(QEvent::Type(ScreenHandler::focusRestoreEventType)));
        if (m_handler.isActivationAllowedFor(currentForm, currentForm))
            currentForm->activateWindow();
    }
}

void ProgramWindows::setTitle(const QString &title)
{
    FglForm *form = current();
    if (!form)
        return;
    form->setWindowTitle(title);
    // The last separator counts, so "Orders - Lists - T01" gives the company "T01". A title
    // without a separator changes nothing else.
    const qsizetype separator = title.lastIndexOf(kTitleCompanySeparator);
    if (separator < 0)
        return;
    const QString company = title.mid(separator + kTitleCompanySeparator.size()).trimmed();
    if (!isTrainingCompany(company))
        return;
    form->setHeaderLogo(QPixmap(QString(kTrainingLogo)));
    WindowPlacement::instance()->setTrainingMode(company);
}

void ProgramWindows::setInterfaceText(const QString &text)
{
    // Kept for windows created later, which take it as their title.
    m_interfaceText = text;
    for (const QPointer<QWidget> &form : std::as_const(m_forms)) {
        // The queued call changes the title once the event loop runs, not before this method
        // returns.
        if (form)
            QMetaObject::invokeMethod(form.data(), "setWindowTitle", Qt::QueuedConnection, Q_ARG(QString, text));
    }
}

void ProgramWindows::renameTab(const QString &oldText, const QString &newText)
{
    FglForm *form = current();
    if (!form)
        return;
    // Covers tab widgets at every depth of the form. Each page whose text equals the old one
    // exactly is renamed, not just the first.
    const QList<QTabWidget *> folders = form->findChildren<QTabWidget *>();
    for (QTabWidget *folder : folders) {
        for (int page = 0; page < folder->count(); ++page) {
            if (folder->tabText(page) == oldText)
                folder->setTabText(page, newText);
        }
    }
}
