#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ScreenHandler;

// What a pick in the universal search does: a built-in command runs in the client ("toggle_theme"), a
// program or a recent record is started by the running master menu on the server, as its TRIGGERED
// EXEC reply. The master menu's dashboard tells the company and the database. GUI thread.
class UniversalSearchCommands : public QObject
{
    Q_OBJECT

public:
    struct CompanyDatabase
    {
        QString firma;
        QString db;
    };
    // The company and database of a controller: by default the properties "firma" and "db" of its
    // dashboard view, empty without one.
    using CompanySource = std::function<CompanyDatabase(const ScreenHandler *)>;
    // The info toast of the theme switch (text, milliseconds): by default the main window's.
    using ToastSink = std::function<void(const QString &text, int durationMs)>;

    static constexpr int themeToastMs = 2000;

    explicit UniversalSearchCommands(QObject *parent = nullptr);

    void setCompanySource(CompanySource source) { m_companySource = std::move(source); }
    void setToastSink(ToastSink sink) { m_toastSink = std::move(sink); }

    // A record key or name that could change the server's command line (blanks, quotes, shell
    // characters) is refused.
    static bool isSafeCommandWord(const QString &word);

public Q_SLOTS:
    void onUniversalSearchCommand(const QString &action);
    void onUniversalSearchNavigation(const QString &program);
    void onUniversalSearchRecentRecord(const QString &program, const QString &tableName, int seriell,
                                       const QString &nrKennung);

private:
    CompanyDatabase companyOf(const ScreenHandler *handler) const;

    CompanySource m_companySource;
    ToastSink m_toastSink;
};
