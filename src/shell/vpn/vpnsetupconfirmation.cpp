/*
 * Shows a Yes/No box on the GUI thread while the calling thread waits, and returns true only for a
 * Yes given in time. Caller and box share an Answer: the box stores the choice, and a caller that
 * stops waiting marks it abandoned.
 */
#include "shell/vpn/vpnsetupconfirmation.h"

#include "protocol/seams/desktopservices.h"
#include "protocol/seams/guithreadcall.h"
#include "widgets/dialogs/guardedmodal.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// Held by shared_ptr, because the queued call may still run after ask has returned.
struct Answer
{
    std::atomic<bool> abandoned{false};
    std::atomic<bool> yes{false};
};

} // namespace

bool VpnSetupConfirmation::ask(const QString &program, const QString &managementHost)
{
    auto answer = std::make_shared<Answer>();
    const auto show = [answer, program, managementHost] {
        if (answer->abandoned.load())
            return;
        // The active window may belong to a program that ends while the box is open, taking the box along.
        NYX::GuardedModal<QMessageBox> box(
            QMessageBox::Question, QApplication::translate("VpnSetupConfirmation", "Maintenance VPN"),
            QApplication::translate("VpnSetupConfirmation",
                                    "The server asks to set up the maintenance VPN (NetBird) on "
                                    "this computer.\n\nProgram: %1\nManagement server: %2\n\n"
                                    "Set it up now?")
                .arg(program, managementHost),
            QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box->setObjectName(QLatin1String(objectName));
        box->setDefaultButton(QMessageBox::No);
        QMessageBox *shown = box.get();
        // The box is the timer's context object, so the timer cannot fire on a box already
        // destroyed.
        QTimer::singleShot(answerTimeoutMs, shown, [shown] { shown->done(QMessageBox::No); });
        answer->yes.store(box.exec() == QMessageBox::Yes && !answer->abandoned.load());
    };
    // The caller waits longer than the box stays open, so an unanswered box can close as No before
    // the caller gives up.
    const bool answered = NYX::runOnObjectThread(QCoreApplication::instance(), show,
                                                 answerTimeoutMs + DesktopServices::guiCallTimeoutMs);
    if (!answered)
        answer->abandoned.store(true);
    return answered && answer->yes.load();
}
