/*
 * Carries out desktop requests for the program of one ScreenHandler and sends answers back through
 * that handler. Names are checked before they become paths in the exchange or media folder, and a
 * refused mail or open request ends with a warning and starts nothing. File dialogs run a nested
 * event loop in which the handler, and this object with it, can be destroyed, so code after a
 * dialog must test its guard before touching a member. The Office choice is kept in local
 * settings, from which the next choice window is filled.
 */
#include "screen/desktop/desktopintegration.h"

#include "core/platform/desktopassociations.h"
#include "core/platform/desktopopener.h"
#include "core/settings/localsettings.h"
#include "core/text/plainfilecopy.h"
#include "forms/fglform.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/frontcallreply.h"
#include "screen/desktop/mailcommand.h"
#include "screen/desktop/officechoicewindow.h"
#include "screen/screenhandler.h"
#include "widgets/dialogs/filedialogs.h"

#include <QAudioOutput>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

const QLatin1String kTableProgramKey("stdTableProg");
const QLatin1String kDocumentProgramKey("stdDocumentProg");
const QLatin1String kMailtoType("x-scheme-handler/mailto");
const QLatin1String kMailtoScheme("mailto");
const QLatin1String kTobitAttachment("&attachment=");
const QLatin1String kLibreOffice("libreoffice");
const QLatin1String kOtherProgram("other");
const QLatin1String kMediaFolder("media");
// 65536 bytes per read, so a large file is never held in memory as a whole.
constexpr int kCopyChunk = 1 << 16;

const QString kSaveAborted = QStringLiteral("Save was aborted.");
const QString kFileNotFound = QStringLiteral("File not found on the Client.");
const QString kCopyFailed = QStringLiteral("Failed to copy file.");

// A name passes only if safeFileName leaves it unchanged; the empty name is refused separately.
// Every name that is appended to a folder in this file has to pass this test or the matching one
// in MailCommand.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && ExchangeFolder::safeFileName(name) == name;
}

// A missing, non-numeric or negative setting counts as choice 0: "2" gives 2, "-1" and "abc" give
// 0.
int storedChoice(const QString &key)
{
    bool ok = false;
    const int value = NYX::readLocalSetting(QString(), key).toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// Any character beyond ASCII counts, not just umlauts: "é" is above 0x7f as well.
bool hasUmlauts(const QString &path)
{
    for (const QChar c : path) {
        if (c.unicode() > 0x7f)
            return true;
    }
    return false;
}

QString dialogParentDescription(QWidget *parent, bool withName)
{
    if (!parent)
        return withName ? QStringLiteral("none/''") : QStringLiteral("none");
    const QString className = QString::fromLatin1(parent->metaObject()->className());
    return withName ? QStringLiteral("%1/'%2'").arg(className, parent->objectName()) : className;
}

// Flushed at once, so that the opening line is out before the dialog blocks the caller.
void writeDialogLine(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

DesktopIntegration::DesktopIntegration(ScreenHandler *owner)
    : m_owner(owner)
{
}

DesktopIntegration::~DesktopIntegration()
{
    // The player goes before the output it plays through. Neither has a parent, so they are
    // deleted here; both are null if no sound was ever played.
    delete m_player;
    delete m_audioOutput;
    if (m_officeWindow)
        m_officeWindow->deleteLater();
}

// Needs a living controller, so a caller that has run a dialog tests its guard first.
void DesktopIntegration::reply(const QStringList &values)
{
    m_owner->sendBackgroundRequest(FrontcallReply::build(values));
}

// --- Mail --------------------------------------------------------------------------------------------

void DesktopIntegration::openEmail(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    // Without this test the desktop would open whatever the text names, such as a web page or a
    // local file. A text without a scheme is refused too.
    if (url.scheme().compare(kMailtoScheme, Qt::CaseInsensitive) != 0) {
        qWarning("openEmail: refused, no mailto: address: %s", qPrintable(text));
        return;
    }
    NYX::Platform::systemDesktopOpener().openUrl(url);
}

void DesktopIntegration::openEmailWithAttach(const QString &text)
{
    bool ok = false;
    const QString folder = ExchangeFolder::path();
    // Checked before any mail program is looked up: one bad attachment name refuses the whole
    // mail. The names in text stay as sent, and only withPaths holds the full paths.
    const QString withPaths = MailCommand::withAttachmentPaths(text, folder, &ok);
    if (!ok) {
        qWarning("openEmailWithAttach: refused, an attachment is no file of the exchange folder: %s",
                 qPrintable(text));
        return;
    }
    const QStringList handler = NYX::Platform::DesktopAssociations::commandForType(kMailtoType, text);
    if (handler.isEmpty()) {
        qDebug("kein mailto-Programm in der Registry");
        return;
    }
    QStringList command;
    if (MailCommand::isOutlook(handler)) {
        // Outlook takes attachments as separate arguments, so it gets the original text and the
        // folder instead of withPaths. The index tells which argument of the handler is the mail
        // text; it is -1 when none equals it exactly.
        command = MailCommand::outlookCommand(handler, int(handler.indexOf(text)), text, folder);
    } else {
        command = handler;
        // Other mail programs get the whole mailto text with full paths in the place of the
        // original. If no argument equals the text, the command starts as the handler gave it.
        const qsizetype index = command.indexOf(text);
        if (index >= 0)
            command[index] = withPaths;
    }
    // The first element is the program and the rest are its arguments. The list cannot be empty
    // here, since an empty handler has already returned and both branches keep the handler's first
    // element or put another in its place.
    const QString program = command.takeFirst();
    qDebug() << "starte Prozess: " << program << command;
    NYX::Platform::systemDesktopOpener().startDetached(program, command);
}

void DesktopIntegration::openEmailWithTobit(const QString &text)
{
    QString address = text;
    const QString folder = ExchangeFolder::path();
    qsizetype from = 0;
    // Extends each attachment name in place: with the folder "/ex", "&attachment=a.pdf&body=Hi"
    // becomes "&attachment=/ex/a.pdf&body=Hi".
    while ((from = address.indexOf(kTobitAttachment, from)) >= 0) {
        const qsizetype start = from + kTobitAttachment.size();
        // The name runs to the next '&' or, for the last parameter, to the end of the text.
        qsizetype end = address.indexOf(QLatin1Char('&'), start);
        if (end < 0)
            end = address.size();
        const QString name = address.mid(start, end - start);
        if (!isBareName(name)) {
            qWarning("openEmailWithTobit: refused, an attachment is no file of the exchange folder: %s",
                     qPrintable(text));
            return;
        }
        const QString path = folder + QLatin1Char('/') + name;
        address.replace(start, name.size(), path);
        // The search goes on behind the inserted path, whose length differs from that of the name,
        // so the folder's own text is not scanned.
        from = start + path.size();
    }
    qDebug("runtxt: %s", qPrintable(address));
    NYX::Platform::systemDesktopOpener().openUrl(QUrl(address, QUrl::TolerantMode));
}

// --- Files -------------------------------------------------------------------------------------------

void DesktopIntegration::openLocalFile(const QString &name)
{
    if (!isBareName(name)) {
        qWarning("openLocalFile: refused, no file of the exchange folder: %s", qPrintable(name));
        return;
    }
    NYX::openLocalFileWithDesktop(ExchangeFolder::filePath(name));
}

QString DesktopIntegration::openWithProgram(const QString &extension)
{
    // "pdf" and ".pdf" both become "file.pdf". That file need not exist, because MatchExtension
    // looks at the name alone.
    const QString suffix = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + suffix,
                                                           QMimeDatabase::MatchExtension);
    // Qt answers an unknown extension with its default type, which says nothing about a program.
    if (!type.isValid() || type.isDefault())
        return kOtherProgram;
    using NYX::Platform::DesktopAssociations;
    const QString entry = DesktopAssociations::desktopEntryPath(DesktopAssociations::defaultHandler(type.name()));
    // The file argument is empty because only the program's name is wanted; nothing is started
    // here.
    const QStringList command = entry.isEmpty() ? QStringList() : DesktopAssociations::handlerCommand(entry, QString());
    if (command.isEmpty())
        return kOtherProgram;
    // Only the last part of the path is compared, so a folder called libreoffice does not count:
    // "/usr/bin/soffice" gives "soffice" and with it "libreoffice".
    const QString program = QFileInfo(command.first()).fileName();
    return program.contains(QLatin1String("soffice")) || program.contains(kLibreOffice) ? QString(kLibreOffice)
                                                                                          : QString(kOtherProgram);
}

void DesktopIntegration::getOpenWithProgram(const QString &extension)
{
    reply({openWithProgram(extension)});
}

void DesktopIntegration::fileBrowser(const QString &function, const QString &defPath, const QString &fileNames,
                                     const QString &fileTypes, const QString &caption)
{
    FglForm *form = m_owner->currentForm();
    // The names "Text" and the types "*.txt" give "Text (*.txt)", the form Qt's file dialogs
    // expect.
    const QString filter = QStringLiteral("%1 (%2)").arg(fileNames, fileTypes);
    // The dialog runs the event loop: the program may end meanwhile and its controller (with this) go.
    const QPointer<ScreenHandler> owner(m_owner);
    // Stays empty for an unknown function, and the request below is still sent with an empty SV
    // element.
    QString result;
    if (function == QLatin1String("opendir")) {
        result = NYX::chooseDirectory(form, caption.isEmpty() ? QObject::tr("Open Directory") : caption,
                                      QStringLiteral("4gl-opendir"), defPath);
    } else if (function == QLatin1String("openfile")) {
        result = NYX::chooseOpenFileName(form, caption.isEmpty() ? QObject::tr("Open File") : caption,
                                         QStringLiteral("4gl-openfile"), filter, defPath);
    } else if (function == QLatin1String("savefile")) {
        result = NYX::chooseSaveFileName(form, caption.isEmpty() ? QObject::tr("Save File") : caption,
                                         QStringLiteral("4gl-savefile"), QString(), filter, defPath);
    }
    // Tested before m_owner is read again: when the controller is gone, this object is gone too
    // and no member may be touched.
    if (!owner)
        return;

    // One line, the attributes in the order the programs expect, the path escaped.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("TRIGGERED"));
    writer.writeAttribute(QStringLiteral("ID"), QStringLiteral("RETURN"));
    writer.writeAttribute(QStringLiteral("ENVELOPEID"), QString::number(m_owner->id()));
    writer.writeStartElement(QStringLiteral("SVS"));
    writer.writeTextElement(QStringLiteral("SV"), result);
    writer.writeEndElement();
    writer.writeEndElement();
    // The writer adds no line breaks of its own by default, so any found here come from the path.
    // As character references they keep the request on one line and still reach the XML reader as
    // the same characters.
    text.replace(QLatin1Char('\r'), QLatin1String("&#x0D;"));
    text.replace(QLatin1Char('\n'), QLatin1String("&#x0A;"));

    m_owner->setLastDisarm(QStringLiteral("sendBeforeEvents"));
    // Asked for again, since the current form may have changed while the dialog was open.
    if (FglForm *current = m_owner->currentForm())
        current->b_getch_swin = false;
    m_owner->sendBackgroundRequest(text);
}

DesktopIntegration::SaveResult DesktopIntegration::saveExchangeFile(const QString &source, const QString &target)
{
    SaveResult result;
    // Only noted for now, because a missing source outranks a cancelled dialog: with both, the
    // answer is 404 and not 2. The other codes are 0 for a finished copy and 1 for a failed one.
    if (target.isEmpty())
        result = {2, kSaveAborted};
    if (!QFileInfo(source).isFile()) {
        qDebug("cannot find file");
        return {404, kFileNotFound};
    }
    if (target.isEmpty())
        return result;

    const QFileInfo targetInfo(target);
    // The canonical paths also match when one name is a symbolic link to the other. They are empty
    // for a file that does not exist, so a new target never matches the existing source that way.
    // A target that is the source itself is not written and answers with code 1.
    const bool sameFile = QFileInfo(source).canonicalFilePath() == targetInfo.canonicalFilePath() ||
                          QFileInfo(source).absoluteFilePath() == targetInfo.absoluteFilePath();
    // A target without its owner's write permission stays as it is, also for an administrator.
    const bool readOnly = targetInfo.exists() && !(targetInfo.permissions() & QFileDevice::WriteOwner);
    bool copied = false;
    if (!sameFile && !readOnly) {
        QFile in(source);
        // The data collects in a temporary file until commit puts it in the target's place. Every
        // failure before that leaves this block without a commit, and the partial data is
        // discarded.
        QSaveFile out(target);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
            copied = true;
            while (copied && !in.atEnd()) {
                const QByteArray chunk = in.read(kCopyChunk);
                // An empty chunk is a failure only if the file reports an error. A write that
                // takes fewer bytes than the chunk ends the copy as failed.
                copied = !(chunk.isEmpty() && in.error() != QFileDevice::NoError) &&
                         out.write(chunk) == chunk.size();
            }
            copied = copied && out.commit();
        }
    }
    if (!copied) {
        qWarning("%s", qPrintable(QStringLiteral("Failed to copy file: %1 to %2").arg(source, target)));
        return {1, kCopyFailed};
    }
    return result;
}

void DesktopIntegration::getFileBrowser(const QString &function, const QString &name)
{
    FglForm *form = m_owner->currentForm();
    // Serves only the log lines and the visible flag, both read before the dialog opens; the
    // dialogs themselves are given the form.
    QWidget *parent = NYX::dialogParentWidget(form);
    // The dialogs run the event loop: the program may end meanwhile and its controller (with this) go.
    const QPointer<ScreenHandler> owner(m_owner);
    const bool visible = parent && parent->isVisible();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (function == QLatin1String("savefile")) {
        qDebug("ich werde ausgefuehrt!!!");
        writeDialogLine(QStringLiteral("FILEDIALOG open savefile parent=%1 visible=%2 - the GUI is MODAL-blocked "
                                       "until this dialog returns\n")
                            .arg(dialogParentDescription(parent, true))
                            .arg(visible ? 1 : 0));
        // The name picks the file of the exchange folder; only a bare name may do that.
        const bool bare = isBareName(name);
        if (!bare)
            qWarning("getFileBrowser: refused, no file of the exchange folder: %s", qPrintable(name));
        // A refused name still opens the dialog, with its safe form as the suggestion. The source
        // passed on below is then empty, so whatever the user picks, the answer is 404 and nothing
        // is copied.
        const QString fileName = bare ? name : ExchangeFolder::safeFileName(name);
        // completeSuffix takes everything after the first dot, so "report.tar.gz" is offered with
        // the filter "*.tar.gz".
        const QString target = NYX::chooseSaveFileName(
            form, QStringLiteral("Save File"), QStringLiteral("documents"), fileName,
            QStringLiteral("%1 (%2)").arg(QStringLiteral(" "), QStringLiteral("*.") + QFileInfo(fileName).completeSuffix()),
            QString(), desktop);
        if (!owner)
            return;
        writeDialogLine(QStringLiteral("FILEDIALOG closed savefile -> '%1'\n")
                            .arg(target.isEmpty() ? QStringLiteral("(cancelled)") : target));
        const SaveResult result =
            saveExchangeFile(bare ? ExchangeFolder::filePath(name) : QString(), target);
        reply({QString::number(result.code), result.message});
    } else if (function == QLatin1String("openfile")) {
        writeDialogLine(QStringLiteral("FILEDIALOG open openfile parent=%1 visible=%2 - GUI modal-blocked\n")
                            .arg(dialogParentDescription(parent, false))
                            .arg(visible ? 1 : 0));
        QString path = NYX::chooseOpenFileName(form, QStringLiteral("Open File"), QStringLiteral("documents"),
                                               QString(), QString(), desktop);
        // As above, reply uses m_owner and may only run while the controller lives.
        if (!owner)
            return;
        if (hasUmlauts(path))
            path = NYX::removeUmlauts(path);
        // The code is 0 whatever the user did; only the path tells the outcome.
        reply({QStringLiteral("0"), path});
    }
}

// --- Office choice -----------------------------------------------------------------------------------

void DesktopIntegration::createStdProgWindow()
{
    auto *window = new OfficeChoiceWindow(storedChoice(kDocumentProgramKey), storedChoice(kTableProgramKey));
    // The signal goes to the controller because this class is no QObject. The connection ends with
    // the controller, so a window that outlives it calls nothing.
    QObject::connect(window, &OfficeChoiceWindow::applied, m_owner, &ScreenHandler::saveOfficeInstallation);
    m_officeWindow = window;
    window->show();
}

void DesktopIntegration::saveOfficeInstallation()
{
    // The window may be gone by the time the choice is to be saved; the stored settings then stay
    // as they are.
    if (!m_officeWindow)
        return;
    m_tableChoice = m_officeWindow->tableChooser()->currentIndex();
    m_documentChoice = m_officeWindow->documentChooser()->currentIndex();
    // Written as the list index in text form, which storedChoice reads back: index 2 is stored as
    // "2" and preselects entry 2 in the next window.
    NYX::writeLocalSetting(QString(), kTableProgramKey, QString::number(m_tableChoice));
    NYX::writeLocalSetting(QString(), kDocumentProgramKey, QString::number(m_documentChoice));
}

// --- Sound and clipboard -----------------------------------------------------------------------------

QString DesktopIntegration::mediaFolder()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return program.exists(kMediaFolder) ? program.absoluteFilePath(kMediaFolder) : program.absolutePath();
}

void DesktopIntegration::playSound(const QString &file)
{
    // Only a sound of the media folder plays: a name with a folder part answers like a missing file,
    // so that the answer tells nothing of files elsewhere.
    const QString path = mediaFolder() + QLatin1Char('/') + file;
    bool playing = false;
    if (!isBareName(file)) {
        qDebug("playSound: '%s' is no bare file name of the media folder - not played", qUtf8Printable(file));
    } else if (QFileInfo(path).isFile()) {
        // Made for the first sound and reused afterwards, so a new sound takes the place of one
        // still playing.
        if (!m_player) {
            // They outlive the call: the sound plays on after the answer.
            m_audioOutput = new QAudioOutput;
            m_audioOutput->setVolume(1.0f);
            m_player = new QMediaPlayer;
            m_player->setAudioOutput(m_audioOutput);
        }
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
        // Sees only errors reported by the time play() returns; one that turns up later, during
        // loading or playback, no longer changes the answer.
        playing = m_player->errorString().isEmpty();
    }
    // Reached on every path, so a refused name, a missing file and a failed start all answer "0".
    reply({playing ? QStringLiteral("1") : QStringLiteral("0")});
}

void DesktopIntegration::setClipboard(const QString &text)
{
    // Sets the system clipboard, not the separate mouse selection that X11 also has.
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
