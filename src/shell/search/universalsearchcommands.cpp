/*
 * Carries out picks from the universal search. The theme toggle runs in the client; a program or a
 * record becomes an "fglgo" command that goes out through sendDirect of the master menu's handler.
 * Both kinds of navigation fetch that handler first and then its company and database from
 * companyOf; without a master menu nothing is sent. A company source or toast sink, when set,
 * replaces the dashboard lookup or the main window's toast.
 */
#include "shell/search/universalsearchcommands.h"

#include "core/log/functiontrace.h"
#include "protocol/seams/mainframelink.h"
#include "screen/registry/programregistry.h"
#include "screen/screenhandler.h"
#include "widgets/context/execreply.h"
#include "appearance/theme/themeflag.h"
#include "appearance/theme/thememanager.h"

#include <QDebug>

#include <algorithm>
#include <cstdio>

namespace {

const char kTraceClass[] = "MainFrame";
const QLatin1String kToggleTheme("toggle_theme");
const char kUnsafeCharacters[] = " \t\r\n\"'`;&|$<>\\";
constexpr int kInfoToast = 3;

void stderrLine(const QByteArray &line)
{
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

} // namespace

UniversalSearchCommands::UniversalSearchCommands(QObject *parent)
    : QObject(parent)
{
}

// A null handler, a missing dashboard and an unset property all end as empty strings, so callers
// test firma and db for emptiness.
UniversalSearchCommands::CompanyDatabase UniversalSearchCommands::companyOf(const ScreenHandler *handler) const
{
    if (m_companySource)
        return m_companySource(handler);
    const QObject *dashboard = handler ? handler->dashboardView() : nullptr;
    if (!dashboard)
        return {};
    return {dashboard->property("firma").toString(), dashboard->property("db").toString()};
}

// An empty word is refused because it would leave no argument in the space-separated command and
// shift those after it. isSpace also catches blanks outside the list, such as the no-break space.
// "A-100" passes, "A 100" does not.
bool UniversalSearchCommands::isSafeCommandWord(const QString &word)
{
    if (word.isEmpty())
        return false;
    return std::none_of(word.cbegin(), word.cend(), [](QChar c) {
        return c.isSpace() || c.unicode() < 0x20 || QLatin1String(kUnsafeCharacters).contains(c);
    });
}

void UniversalSearchCommands::onUniversalSearchCommand(const QString &action)
{
    NYX::traceFunction(QString::fromLatin1(kTraceClass), QStringLiteral("onUniversalSearchCommand"), action);
    if (action != kToggleTheme)
        return;
    ThemeManager *themes = ThemeManager::instance();
    // Light and System both go to Dark, and Dark goes to Light, so the toggle never leads back to
    // System.
    themes->setTheme(themes->theme() != ThemeManager::Dark ? ThemeManager::Dark : ThemeManager::Light);
    const QString text = tr("Theme changed to %1").arg(themeIsDark() ? tr("Dark") : tr("Light"));
    if (m_toastSink) {
        m_toastSink(text, themeToastMs);
    } else if (IMainFrameLink *link = MainFrameLink::get(); link && link->mainFrameObject()) {
        // Called by name and queued, so showToast must stay invokable with these three argument
        // types, and it runs only after control is back in the event loop.
        QMetaObject::invokeMethod(link->mainFrameObject(), "showToast", Qt::QueuedConnection, Q_ARG(QString, text),
                                  Q_ARG(int, kInfoToast), Q_ARG(int, themeToastMs));
    }
}

void UniversalSearchCommands::onUniversalSearchNavigation(const QString &program)
{
    NYX::traceFunction(QString::fromLatin1(kTraceClass), QStringLiteral("onUniversalSearchNavigation"), program);
    ScreenHandler *master = NYX::ProgramRegistry::masterMenuProgram();
    if (!master) {
        qDebug().noquote() << "UniversalSearch: Could not find master menu to navigate to:" << program;
        return;
    }
    const CompanyDatabase company = companyOf(master);
    // Program abc with firma 01 and db live gives "fglgo abc 01 live"; if either value is empty,
    // both are left out: "fglgo abc".
    const QString command = company.firma.isEmpty() || company.db.isEmpty()
                                ? QStringLiteral("fglgo %1").arg(program)
                                : QStringLiteral("fglgo %1 %2 %3").arg(program, company.firma, company.db);
    master->sendDirect(execReply(command));
}

void UniversalSearchCommands::onUniversalSearchRecentRecord(const QString &program, const QString &tableName,
                                                            int seriell, const QString &nrKennung)
{
    NYX::traceFunction(QString::fromLatin1(kTraceClass), QStringLiteral("onUniversalSearchRecentRecord"),
                       QStringLiteral("program=%1 table=%2 seriell=%3 kennung=%4")
                           .arg(program, tableName, QString::number(seriell), nrKennung));
    ScreenHandler *master = NYX::ProgramRegistry::masterMenuProgram();
    if (!master) {
        stderrLine("UniversalSearch: Could not find master menu for record navigation\n");
        return;
    }
    const CompanyDatabase company = companyOf(master);
    // Unlike program navigation, this needs both values: they stand before the program in the
    // command, so a gap would shift every later argument.
    if (company.firma.isEmpty() || company.db.isEmpty()) {
        stderrLine("UniversalSearch: Could not get firma/db for record navigation\n");
        return;
    }
    // The words become arguments of a command line on the server.
    for (const QString &word : {program, tableName, nrKennung}) {
        // One refused word drops the whole command. seriell is not tested, as a formatted int
        // holds only digits and perhaps a minus sign.
        if (!isSafeCommandWord(word)) {
            stderrLine(QStringLiteral("UniversalSearch: Dropping record navigation with unsafe text: %1\n")
                           .arg(word)
                           .toUtf8());
            return;
        }
    }
    // All values go in through one arg call, so a "%1" inside a value is not replaced in turn.
    const QString reply = execReply(QStringLiteral("fglgo p_run_alles %1 %2 %3 %4 %5 %6")
                                        .arg(company.firma, company.db, program, tableName,
                                             QString::number(seriell), nrKennung));
    stderrLine("UniversalSearch: Sending TRIGGERED EXEC: " + reply.toUtf8() + "\n");
    master->sendDirect(reply);
}
