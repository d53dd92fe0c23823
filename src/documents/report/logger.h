#pragma once

#include <QObject>
#include <QString>

#include <atomic>

// The debug logger of the report code, one per process. A message of level 3 (a failure of a job) always
// reaches the stderr log; any other message only when its level equals the logger's level, or the level
// is 4 (everything). The level starts at 0 and is raised for diagnostics only (NYX_REPORT_LOGLEVEL); a
// level above 1 also keeps the folders of the report jobs.
class Logger : public QObject
{
    Q_OBJECT
public:
    static constexpr int progress = 1;
    static constexpr int failure = 3;
    static constexpr int everything = 4;

    static Logger *instance();

    int level() const { return m_level.load(); }
    void setLevel(int level) { m_level.store(level); }

    // Written as a debug line: "[LOG]: " and the text in double quotes.
    void log(int level, const QString &text);

private:
    Logger();

    std::atomic<int> m_level{0};
};
