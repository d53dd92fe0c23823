#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>

// The message box of the WINQUESTION command. The button words of the command ("yes,no", "OK", ...)
// choose the standard buttons, the default word the default button, the logo word the icon. The screen
// controller asks through ask(), which runs the box in a modal loop and sends nothing itself.
class QuestionBox : public QMessageBox
{
    Q_OBJECT

public:
    // The title is the main text, the text the informative text; both are shown as plain text.
    QuestionBox(const QString &title, const QString &text, const QString &logo, const QString &buttons,
                const QString &defaultButton, QWidget *parent = nullptr);

    // "OK", "YES", "NO", "ABORT", "RETRY" or "CANCEL" for the button that closed the box; "NotSet" while
    // open and after any other close.
    QString answer() const;

    // Shows the box (without parent, its window transient for familyWindow when one is given) in a modal
    // loop and returns its answer. owner is the object whose slot asks: when it is destroyed while the
    // box is open (the program stopped), the box closes and no answer comes back, so the caller must
    // return at once without touching itself.
    static std::optional<QString> ask(QObject *owner, QWidget *familyWindow, const QString &title,
                                      const QString &text, const QString &logo, const QString &buttons,
                                      const QString &defaultButton);

    // The standard buttons named in a button-words text: each of OK, YES, NO, CANCEL, ABORT, RETRY found
    // anywhere in the upper-cased text adds its button ("NONE" holds "NO").
    static QMessageBox::StandardButtons buttonsForWords(const QString &words);
    // The default button of a default-words text: the last of the words, in the order above, that the
    // upper-cased text holds; NoButton when none.
    static QMessageBox::StandardButton defaultButtonForWords(const QString &words);
    // The icon of a logo word, compared in full without regard to case: WARNING, QUESTION, INFO or
    // INFORMATION, CRITICAL or ERROR; NoIcon for anything else.
    static QMessageBox::Icon iconForLogo(const QString &logo);
    // The answer word of a standard button; "NotSet" for any other.
    static QString answerFor(QMessageBox::StandardButton button);
};
