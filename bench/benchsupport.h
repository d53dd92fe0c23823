#pragma once

// What the GUI benchmarks share beside the timing helpers: a started program whose window shows a form of
// the test fixtures.

#include "benchtiming.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"

#include <QFile>
#include <QString>

namespace Bench {

// The text of a screen fixture (tests/fixtures/screen).
inline QString screenFixture(const char *name)
{
    QFile file(QStringLiteral(NYX_TEST_FIXTURES_DIR "/screen/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Starts program 1 (pid 100) on the controller and opens the window with the form layout; its form.
inline FglForm *openProgramForm(ScreenHandler &handler, const QString &window, const QString &formName,
                                const QString &layout)
{
    constexpr int placeholderSize = 100;
    handler.setIdentity(1, 100);
    handler.createWindow(QString::fromLatin1(FglForm::placeholderWindowName), QString(), 0, 0,
                         placeholderSize, placeholderSize, QString(), QStringLiteral("1"));
    handler.createWindow(window, QString(), 0, 0, 0, 0, formName, QStringLiteral("1"));
    handler.handleXMLForm(window, layout, true);
    return handler.currentForm();
}

} // namespace Bench
