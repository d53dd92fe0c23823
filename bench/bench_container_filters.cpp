// nyx-bench: gui
// Every module container watches the events of the whole application. This measures what that costs the
// user who types: 10,000 key clicks into a line edit with 0, 10 and 30 module containers open, one run
// each, and each count's time beside the time without containers (the aim: 30 containers within 1.2 x).
// Runs on any Qt platform, e.g. QT_QPA_PLATFORM=offscreen.
#include "windows/containers/containermanager.h"
#include "windows/containers/modulecontainer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

namespace {

constexpr int keyClicks = 10000;
constexpr int clearEvery = 500;

qint64 typeInto(QLineEdit &edit)
{
    QElapsedTimer clock;
    clock.start();
    for (int click = 0; click < keyClicks; ++click) {
        QTest::keyClick(&edit, Qt::Key_A);
        if (click % clearEvery == 0)
            edit.clear();
    }
    return clock.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    typeInto(edit); // warm-up

    qint64 baseline = 0;
    int open = 0;
    for (const int wanted : {0, 10, 30}) {
        for (; open < wanted; ++open) {
            ModuleContainer *container = ContainerManager::instance()->getOrCreateModule(
                QStringLiteral("BENCH%1").arg(open), QStringLiteral("01"), 0);
            container->addWindow(new QWidget, QStringLiteral("w%1").arg(open), nullptr);
        }
        const qint64 elapsed = typeInto(edit);
        if (wanted == 0)
            baseline = elapsed;
        qInfo(
            "%2d containers  %d key clicks  %8.2f ms  %6.3f us per click  %.3f x the time without containers",
            wanted, keyClicks, elapsed / 1e6, elapsed / 1e3 / keyClicks, double(elapsed) / double(baseline));
    }
    return 0;
}
