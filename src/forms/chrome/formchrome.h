#pragma once

#include <QString>

class FglForm;
class QHBoxLayout;
class QLabel;
class QMovie;
class QPixmap;
class QToolButton;
class QWidget;

// The chrome of a form window around its content: the header bar above it (the product image and the
// customer logo), the branding block in the content row, the form's status bar with its help button, and
// the message with an animation in the status bar (the "Waiting for Server." notice). GUI thread; one per
// form.
class FormChrome
{
public:
    // Images of the header bar and the branding block.
    static constexpr int headerImageHeight = 25;
    static constexpr int customerLogoHeight = 43;

    explicit FormChrome(FglForm &form);

    // The header bar on the frame's top margin and the (hidden) branding block at the start of the row.
    void build(QWidget *frame, QHBoxLayout *contentRow);
    // The form's status bar with the help button, which triggers the form's F1 action.
    void createStatusBar();

    QWidget *headerBar() const { return m_headerBar; }
    QToolButton *helpButton() const { return m_helpButton; }
    // Shows or hides the branding block, with the text of its version line.
    void showBranding(bool show, const QString &versionText);
    // The customer logo, scaled to the header bar; a null pixmap changes nothing.
    void setHeaderLogo(const QPixmap &logo);

    // A message with an animation; later calls reuse the same two labels and movie. closeMessageWithIcon
    // empties both.
    void setMessageWithIcon(const QString &text, const QString &movieFile);
    void closeMessageWithIcon();
    bool isWaitingForServer() const;

private:
    void buildHeaderBar(QWidget *frame);
    void buildBrandingBlock(QWidget *frame, QHBoxLayout *contentRow);

    FglForm &m_form;
    QWidget *m_headerBar = nullptr;
    QLabel *m_customerLogoLabel = nullptr;
    QWidget *m_brandingBlock = nullptr;
    QLabel *m_versionLabel = nullptr;
    QToolButton *m_helpButton = nullptr;
    QLabel *m_messageLabel = nullptr;
    QLabel *m_messageIconLabel = nullptr;
    QMovie *m_messageMovie = nullptr;
};
