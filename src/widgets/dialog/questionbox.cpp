/*
 * Translates the words of a command into a message box and the clicked button back into a word,
 * with one table serving both directions. ask() runs the whole cycle: build the box, tie it to its
 * owner and window, block in exec(), read the answer and delete the box. Both the box and the
 * owner can disappear while exec() runs, so each is watched through a QPointer and checked
 * afterwards.
 */
#include "widgets/dialog/questionbox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWindow>

namespace {

// Pairs a command word with its button. The words must be upper case, since the texts searched are
// upper-cased first.
struct ButtonWord
{
    const char *word;
    QMessageBox::StandardButton button;
};

// In the order in which the default word is searched; the last one found wins.
constexpr ButtonWord kButtonWords[] = {
    {"OK", QMessageBox::Ok},         {"YES", QMessageBox::Yes},     {"NO", QMessageBox::No},
    {"CANCEL", QMessageBox::Cancel}, {"ABORT", QMessageBox::Abort}, {"RETRY", QMessageBox::Retry},
};

const QString kNotSet = QStringLiteral("NotSet");

} // namespace

QuestionBox::QuestionBox(const QString &title, const QString &text, const QString &logo,
                         const QString &buttons, const QString &defaultButton, QWidget *parent)
    : QMessageBox(parent)
{
    // The texts come from the program: they must not turn into markup or links.
    setTextFormat(Qt::PlainText);
    setText(title);
    setInformativeText(text);
    // The text format set above covers only the main label. Qt creates the informative label when
    // a non-empty text is set, so the lookup has to come after that and may find nothing.
    if (auto *informative = findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    setIcon(iconForLogo(logo));
    setStandardButtons(buttonsForWords(buttons));
    const StandardButton def = defaultButtonForWords(defaultButton);
    // A default that is not among the box's buttons is ignored: with buttons "yes,no" and default
    // "cancel", button(def) is null and Qt chooses the default itself.
    if (def != NoButton && button(def))
        setDefaultButton(def);
}

QString QuestionBox::answer() const
{
    QAbstractButton *clicked = clickedButton();
    return clicked ? answerFor(standardButton(clicked)) : kNotSet;
}

std::optional<QString> QuestionBox::ask(QObject *owner, QWidget *familyWindow, const QString &title,
                                        const QString &text, const QString &logo, const QString &buttons,
                                        const QString &defaultButton)
{
    // Remembered separately because a null guard alone cannot tell an owner that was destroyed
    // from one that was never given.
    const bool guarded = owner != nullptr;
    QPointer<QObject> guard(owner);
    QPointer<QuestionBox> box = new QuestionBox(title, text, logo, buttons, defaultButton);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    if (familyWindow && familyWindow->window()->windowHandle()) {
        // Asking for the id forces the native window into being; before that windowHandle() would
        // be null.
        box->winId();
        box->windowHandle()->setTransientParent(familyWindow->window()->windowHandle());
    }
    // Ends the modal loop when the owner dies; otherwise exec() would go on waiting for a click.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, box, &QDialog::reject);
    box->exec();
    if (!box)
        return std::nullopt;
    // The answer is read before the delete because it depends on the box's clicked button.
    const QString result = box->answer();
    delete box.data();
    if (guarded && !guard)
        return std::nullopt;
    return result;
}

QMessageBox::StandardButtons QuestionBox::buttonsForWords(const QString &words)
{
    const QString upper = words.toUpper();
    StandardButtons result;
    for (const ButtonWord &entry : kButtonWords) {
        if (upper.contains(QLatin1String(entry.word)))
            result |= entry.button;
    }
    return result;
}

// The table order decides, not the order in the text: "no,yes" gives No, because NO stands after
// YES in the table, and "cancel,ok" gives Cancel.
QMessageBox::StandardButton QuestionBox::defaultButtonForWords(const QString &words)
{
    const QString upper = words.toUpper();
    StandardButton result = NoButton;
    for (const ButtonWord &entry : kButtonWords) {
        if (upper.contains(QLatin1String(entry.word)))
            result = entry.button;
    }
    return result;
}

QMessageBox::Icon QuestionBox::iconForLogo(const QString &logo)
{
    const QString upper = logo.toUpper();
    if (upper == QLatin1String("WARNING"))
        return Warning;
    if (upper == QLatin1String("QUESTION"))
        return Question;
    if (upper == QLatin1String("INFO") || upper == QLatin1String("INFORMATION"))
        return Information;
    if (upper == QLatin1String("CRITICAL") || upper == QLatin1String("ERROR"))
        return Critical;
    return NoIcon;
}

QString QuestionBox::answerFor(QMessageBox::StandardButton button)
{
    for (const ButtonWord &entry : kButtonWords) {
        if (entry.button == button)
            return QLatin1String(entry.word);
    }
    return kNotSet;
}
