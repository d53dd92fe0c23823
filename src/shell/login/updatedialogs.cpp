/*
 * Builds the update boxes on the heap, shows them and returns at once; the answer to a question
 * comes later through callbacks. Both kinds of box share the title, the window flags and the final
 * show, raise and activate step. A question also has a Decision, held jointly by its two button
 * actions and the handler for the box's destruction, so that whichever end comes first gives the
 * answer.
 */
#include "shell/login/updatedialogs.h"

#include "assist/splash/splashscreen.h"
#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

QString boxTitle()
{
    return QCoreApplication::translate("DownloadManager", "NYX5 Update");
}

// The one answer of a question: the first call decides, later ones do nothing.
class Decision
{
public:
    Decision(std::function<void()> accepted, std::function<void()> declined)
        : m_accepted(std::move(accepted))
        , m_declined(std::move(declined))
    {
    }

    void decide(bool accept)
    {
        if (m_decided)
            return;
        // The mark is set before the callback runs, so a callback that leads back here cannot
        // start a second answer.
        m_decided = true;
        const std::function<void()> &answer = accept ? m_accepted : m_declined;
        if (answer)
            answer();
    }

private:
    std::function<void()> m_accepted;
    std::function<void()> m_declined;
    bool m_decided = false;
};

void present(Dialog *box)
{
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace

Qt::WindowFlags UpdateDialogs::boxFlags()
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowStaysOnTopHint;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        flags |= Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint;
    return flags;
}

void UpdateDialogs::inform(const QString &text, const QString &iconName)
{
    auto *box = new Dialog(boxTitle(), text, QString(), iconName, nullptr, boxFlags(), true);
    box->setWindowModality(Qt::NonModal);
    box->createButton(1, QStringLiteral("Ok"), QString(), QStringLiteral("ok_gruen.png"));
    Action *ok = box->getAction(QStringLiteral("OK"));
    ok->setShortcut(QKeySequence(Qt::Key_F12));
    QObject::connect(ok, &QAction::triggered, box, &QWidget::close);
    box->adjustSize();
    box->move(informLeft, informTop);
    present(box);
}

void UpdateDialogs::ask(const QString &text, std::function<void()> accepted, std::function<void()> declined)
{
    auto *box = new Dialog(boxTitle(), text, QString(), QStringLiteral("stop"), nullptr, boxFlags(), true);
    box->setWindowModality(Qt::NonModal);
    QPushButton *okButton =
        box->createButton(1, QStringLiteral("Ok"), QString(), QStringLiteral("ok_gruen.png"));
    box->createButton(2, QStringLiteral("Cancel"), QString(), QStringLiteral("escape.png"));
    Action *ok = box->getAction(QStringLiteral("OK"));
    ok->setShortcut(QKeySequence(Qt::Key_F12));
    Action *cancel = box->getAction(QStringLiteral("CANCEL"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    okButton->setDefault(true);

    // Shared ownership keeps the Decision alive after the box is gone: the destroyed handler and
    // its zero timer still need it then.
    const auto decision = std::make_shared<Decision>(std::move(accepted), std::move(declined));
    QObject::connect(ok, &QAction::triggered, box, [box, decision] {
        // The answer is given before the box closes. When the box's destruction later asks for a
        // decline, the Decision is already taken and that call does nothing.
        decision->decide(true);
        box->close();
    });
    QObject::connect(cancel, &QAction::triggered, box, [box, decision] {
        decision->decide(false);
        box->close();
    });
    // Escape, the window's close button or any other end of the box without an answer declines, from
    // the event loop once the box is gone.
    QObject::connect(box, &QObject::destroyed, qApp,
                     [decision] { QTimer::singleShot(0, qApp, [decision] { decision->decide(false); }); });

    box->adjustSize();
    if (const QScreen *screen = activeScreen()) {
        // The box must have its final size before it is centred, hence adjustSize above. With an
        // available area of 1920 x 1040 at (0, 0), the centre is (959, 519), and a frame of 400 x
        // 200 lands at (760, 420).
        QRect frame = box->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box->move(frame.topLeft());
    }
    present(box);
    okButton->setFocus();
}
