/*
 * Parses the configuration texts of one program and keeps the resulting documents for windows that
 * ask later. Each handler traces its call and parses through parseReporting or parseSilently; a
 * failed parse does not stop it, so it goes on with whatever tree the parser left. Colours and the
 * start menu are also pushed through the host to forms that already exist. Without a host nothing
 * is shown or pushed, but the documents are still stored.
 */
#include "screen/config/programdocuments.h"

#include "core/log/functiontrace.h"
#include "core/text/peerxml.h"

#include <QDebug>
#include <QDomElement>
#include <QFile>

namespace {

const QLatin1String formsTag("FORMS");
const QLatin1String formTag("FORM");

} // namespace

ProgramDocuments::ProgramDocuments(ConfigDocumentHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

QDomDocument ProgramDocuments::actionDocument(int slot) const
{
    // Callers count from 1, the array from 0: slot 3 reads m_actions[2], while 0 or 4 gives a null
    // document.
    if (slot < 1 || slot > actionSlotCount)
        return QDomDocument();
    return m_actions[slot - 1];
}

QDomDocument ProgramDocuments::takeStartMenuDocument()
{
    // QDomDocument is a handle to a shared tree, so this copy keeps the menu alive when the member
    // is reset. A second call returns a null document until another menu is stored.
    QDomDocument document = m_startMenu;
    m_startMenu = QDomDocument();
    return document;
}

MessageBoxRequest ProgramDocuments::protocolErrorBox(const QString &parserMessage, int line, int column,
                                                     const QString &documentText)
{
    MessageBoxRequest request;
    request.title = QStringLiteral("Protocol Error");
    request.logo = QStringLiteral("Warning");
    request.buttons = QStringLiteral("Ok");
    request.defaultButton = QStringLiteral("Ok");
    request.replyFlag = 0;
    request.text = parserMessage + QLatin1String("\n") + QLatin1String("Line:") + QString::number(line) +
                   QLatin1String("\n") + QLatin1String("Column") + QString::number(column) +
                   QLatin1String("\n\n") + QLatin1String("Protocol : ") + QLatin1String("\n") + documentText;
    return request;
}

QDomDocument ProgramDocuments::parseReporting(const QString &text)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!NYX::setPeerXmlContent(document, text, &message, &line, &column)) {
        qWarning().noquote() << QStringLiteral("Configuration document not parsed: %1 (line %2, column %3)")
                                    .arg(message)
                                    .arg(line)
                                    .arg(column);
        if (m_host)
            m_host->showMessageBox(protocolErrorBox(message, line, column, text));
    }
    return document;
}

// A failure leaves neither a log line nor a box here; the tool bar and the start menu are read
// this way.
QDomDocument ProgramDocuments::parseSilently(const QString &text)
{
    QDomDocument document;
    NYX::setPeerXmlContent(document, text);
    return document;
}

void ProgramDocuments::handleXMLStyles(const QString &xmlFileString)
{
    NYX::traceFunction("ScreenHandler", "handleXMLStyles", "QString xmlFileString");
    m_style = parseReporting(xmlFileString);
}

void ProgramDocuments::handleXMLToolBar(const QString &xmlFileString)
{
    NYX::traceFunction("ScreenHandler", "handleXMLToolBar", "QString xmlFileString");
    m_toolBar = parseSilently(xmlFileString);
}

void ProgramDocuments::handleXMLActions(const QString &xmlFileString)
{
    NYX::traceFunction("ScreenHandler", "handleXMLActions", "QString xmlFileString");
    const QDomDocument document = parseReporting(xmlFileString);
    // The first three documents go to indexes 0, 1 and 2. From the fourth on the counter stays at
    // 3 and qMin(3, 2) gives 2, so later ones replace the third and the first two stay as they
    // are.
    const int slot = qMin(m_actionDocumentsReceived, actionSlotCount - 1);
    m_actions[slot] = document;
    if (m_actionDocumentsReceived < actionSlotCount)
        ++m_actionDocumentsReceived;
}

void ProgramDocuments::handleXMLColors(const QString &xmlFile)
{
    NYX::traceFunction("ScreenHandler", "handleXMLFormColors", "QString xmlFile");
    const QDomDocument document = parseReporting(xmlFile);
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName().toUpper() != formsTag)
        return;
    // Colours are merged into the table: a form this document does not name keeps the colour of an
    // earlier one, and a name that comes twice ends with its last colour.
    for (QDomElement form = root.firstChildElement(); !form.isNull(); form = form.nextSiblingElement()) {
        if (form.tagName().toUpper() == formTag)
            m_formColors.insert(form.attribute(QStringLiteral("name")),
                                form.attribute(QStringLiteral("color")));
    }
    applyFormColors();
}

void ProgramDocuments::applyFormColors() const
{
    if (!m_host)
        return;
    const QList<ConfigDocumentForm *> forms = m_host->configForms();
    for (ConfigDocumentForm *form : forms)
        applyFormColor(form);
}

void ProgramDocuments::applyFormColor(ConfigDocumentForm *form) const
{
    if (!form || form->formName().isEmpty())
        return;
    // A name without a colour and a name with an empty one look the same here; both leave the form
    // untouched.
    const QString color = formColor(form->formName());
    if (!color.isEmpty())
        form->showColorStrip(color);
}

void ProgramDocuments::handleXMLStartMenu(const QString &xmlFileString)
{
    NYX::traceFunction("ScreenHandler", "handleXMLStartMenu", "QString xmlFileString");
    const QDomDocument document = parseSilently(xmlFileString);
    NYX::traceFunction("ScreenHandler", "getCurrForm", "");
    // With no window yet the menu waits in m_startMenu until takeStartMenuDocument fetches it.
    if (!m_host || m_host->windowCount() == 0) {
        m_startMenu = document;
        return;
    }
    ConfigDocumentForm *form = m_host->currentConfigForm();
    // A placeholder form gets no menu, and the stored document stays the earlier one.
    if (form && form->isPlaceholder())
        return;
    if (form)
        form->setStartMenu(document);
    // Stored even when a form has just received it, so takeStartMenuDocument can still hand it to
    // a later window.
    m_startMenu = document;
}

void ProgramDocuments::setStylesheetFile(const QString &stylesheetFile)
{
    NYX::traceFunction("ScreenHandler", "setStylesheetFile", "QString stylesheetFile");
    QFile file(stylesheetFile);
    QString text;
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    else
        qWarning().noquote() << QStringLiteral("Cannot open file: %1").arg(stylesheetFile);
    // Also reached when the file did not open: the result for the empty text then replaces the
    // stored style.
    handleXMLStyles(text);
}
