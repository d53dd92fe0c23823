/*
 * Builds and updates the parts of a form window that surround its content. build creates the
 * header bar and the hidden branding block and must run before showBranding or setHeaderLogo,
 * which use those labels without a null test. createStatusBar adds the help button, while the
 * message labels and their movie are created on the first message and reused after that. Colours
 * and the built-in customer logo are chosen from the theme at build time and are not refreshed
 * here later.
 */
#include "forms/chrome/formchrome.h"

#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"
#include "core/log/functiontrace.h"
#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int headerSideMargin = 12;
constexpr int brandingSpacing = 10;
constexpr int brandingNumberPointSize = 140;
constexpr int brandingNumberWeight = 300;
constexpr int brandingAboutLogoHeight = 50;
constexpr int brandingFallbackPointSize = 24;
constexpr int brandingFallbackWeight = 700;
constexpr int helpButtonBoldWeight = 700;
constexpr int helpButtonPadding = 8;

constexpr const char *headerImage = ":pics/svg/korvel_erp_header.svg";
constexpr const char *darkCustomerLogo = ":pics/svg/korvel_logo_dark.svg";
constexpr const char *lightCustomerLogo = ":pics/svg/korvel_logo_light.svg";
constexpr const char *aboutImage = ":pics/KORVEL_11_logo-about.png";

// The image drawn at a height onto a transparent pixmap, the width following the image's proportions;
// a null pixmap for an image that does not load.
QPixmap imageAtHeight(const QString &path, int height)
{
    if (!QFile::exists(path))
        return QPixmap();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        const QSize size = renderer.defaultSize();
        // An SVG without a usable height is refused here, because the height is the divisor in the
        // width calculation below.
        if (!renderer.isValid() || size.height() <= 0)
            return QPixmap();
        // Scales the width by the same factor as the height: an image of 200 by 50 drawn at height
        // 25 gets 200 * 25 / 50 = 100 pixels. The pixmap is at least one pixel wide, since a zero
        // width would make it null and leave nothing to paint on.
        const int width = int(std::lround(double(size.width()) * height / size.height()));
        QPixmap pixmap(qMax(width, 1), height);
        // A new pixmap has undefined content, so it is cleared before the SVG is drawn over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        return pixmap;
    }
    QPixmap pixmap(path);
    if (pixmap.isNull())
        return pixmap;
    return pixmap.scaledToHeight(height, Qt::SmoothTransformation);
}

} // namespace

FormChrome::FormChrome(FglForm &form)
    : m_form(form)
{
}

void FormChrome::build(QWidget *frame, QHBoxLayout *contentRow)
{
    buildHeaderBar(frame);
    buildBrandingBlock(frame, contentRow);
}

void FormChrome::buildHeaderBar(QWidget *frame)
{
    m_headerBar = new QWidget(frame);
    m_headerBar->setFixedHeight(FglForm::headerBarHeight);
    m_headerBar->setStyleSheet(QStringLiteral("background-color: %1;").arg(brandAccentColor().name()));
    auto *headerLayout = new QHBoxLayout(m_headerBar);
    headerLayout->setContentsMargins(headerSideMargin, 0, headerSideMargin, 0);

    auto *headerLabel = new QLabel(m_headerBar);
    headerLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    const QPixmap header = imageAtHeight(QString::fromLatin1(headerImage), headerImageHeight);
    if (!header.isNull())
        headerLabel->setPixmap(header);
    headerLayout->addWidget(headerLabel);
    headerLayout->addStretch();

    m_customerLogoLabel = new QLabel(m_headerBar);
    m_customerLogoLabel->setFixedHeight(customerLogoHeight);
    m_customerLogoLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    // The theme is asked once, here. The label keeps this logo until setHeaderLogo replaces it.
    const QPixmap logo = imageAtHeight(
        QString::fromLatin1(themeIsDark() ? darkCustomerLogo : lightCustomerLogo), customerLogoHeight);
    if (!logo.isNull())
        m_customerLogoLabel->setPixmap(logo);
    headerLayout->addWidget(m_customerLogoLabel);

    // The bar is in no layout, so it is put in the frame's top left corner by hand and raised
    // above the siblings that exist by now. Only its height is fixed here, not its width.
    m_headerBar->move(0, 0);
    m_headerBar->raise();
}

void FormChrome::buildBrandingBlock(QWidget *frame, QHBoxLayout *contentRow)
{
    m_brandingBlock = new QWidget(frame);
    // Lets mouse events pass through the block and its labels to whatever lies beneath.
    m_brandingBlock->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(m_brandingBlock);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(brandingSpacing);
    // This stretch and the one after the version line share the spare height equally, which keeps
    // the lines in the vertical middle.
    layout->addStretch();

    const QString accentStyle =
        QStringLiteral("color: %1; background: transparent;").arg(brandAccentColor().name());
    auto *number = new QLabel(QStringLiteral("12"), m_brandingBlock);
    QFont numberFont(QStringLiteral("Open Sans"), brandingNumberPointSize);
    numberFont.setWeight(QFont::Weight(brandingNumberWeight));
    number->setFont(numberFont);
    number->setStyleSheet(accentStyle);
    number->setAlignment(Qt::AlignCenter);
    layout->addWidget(number);

    auto *about = new QLabel(m_brandingBlock);
    const QPixmap aboutPixmap(QString::fromLatin1(aboutImage));
    if (!aboutPixmap.isNull()) {
        about->setPixmap(aboutPixmap.scaledToHeight(brandingAboutLogoHeight, Qt::SmoothTransformation));
    } else {
        about->setText(QStringLiteral("KORVEL AG"));
        QFont fallbackFont(QStringLiteral("Open Sans"), brandingFallbackPointSize);
        fallbackFont.setWeight(QFont::Weight(brandingFallbackWeight));
        about->setFont(fallbackFont);
        about->setStyleSheet(accentStyle);
    }
    about->setAlignment(Qt::AlignCenter);
    layout->addWidget(about);

    m_versionLabel = new QLabel(m_brandingBlock);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(mutedTextColor().name()));
    m_versionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_versionLabel);
    layout->addStretch();

    // Takes the first place in the row with stretch factor 1. A box layout gives no room to a
    // hidden widget, so the block uses up space only while showBranding has made it visible.
    contentRow->insertWidget(0, m_brandingBlock, 1);
    m_brandingBlock->hide();
}

void FormChrome::createStatusBar()
{
    NYX::traceFunction(QStringLiteral("FglForm"), QStringLiteral("createStatusBar"), QString());
    auto *bar = new StatusBar(&m_form);
    m_form.setStatusBar(bar);

    m_helpButton = new QToolButton(bar);
    m_helpButton->setText(QStringLiteral("?"));
    QFont bold = m_helpButton->font();
    bold.setWeight(QFont::Weight(helpButtonBoldWeight));
    m_helpButton->setFont(bold);
    // Measured with the bold font set just above, so the width fits the glyph as drawn: a question
    // mark 9 pixels wide gives a button of 17.
    m_helpButton->setFixedWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("?")) +
                                helpButtonPadding);
    m_helpButton->setToolTip(QCoreApplication::translate("FglForm", "Hilfe (F1)"));
    m_helpButton->setAutoRaise(true);
    // A click must not take the keyboard focus away from the field being edited.
    m_helpButton->setFocusPolicy(Qt::NoFocus);
    m_helpButton->hide();
    // The action is looked up at each click, so the button follows the action that is enabled for
    // F1 at that moment and does nothing when there is none. The lambda captures this object,
    // which must therefore stay alive as long as the form and the button can deliver the signal.
    QObject::connect(m_helpButton, &QToolButton::clicked, &m_form, [this] {
        if (QAction *action = m_form.enabledActionForShortcut(QKeySequence(Qt::Key_F1)))
            action->trigger();
    });
    bar->addPermanentWidget(m_helpButton);
}

// The version text is used only when showing, and an empty one leaves the previous text in place.
void FormChrome::showBranding(bool show, const QString &versionText)
{
    if (!show) {
        m_brandingBlock->hide();
        return;
    }
    if (!versionText.isEmpty())
        m_versionLabel->setText(versionText);
    m_brandingBlock->show();
    qDebug() << "FormChrome::showBranding - showing branding widget";
}

void FormChrome::setHeaderLogo(const QPixmap &logo)
{
    if (logo.isNull())
        return;
    m_customerLogoLabel->setPixmap(logo.scaledToHeight(customerLogoHeight, Qt::SmoothTransformation));
    m_customerLogoLabel->adjustSize();
}

void FormChrome::setMessageWithIcon(const QString &text, const QString &movieFile)
{
    QStatusBar *bar = m_form.statusBar();
    // The two labels and the movie are created together, so one test stands for all three. The
    // movie is a child of the icon label and is deleted with it.
    if (!m_messageLabel) {
        m_messageLabel = new QLabel(bar);
        m_messageLabel->setAlignment(Qt::AlignLeft);
        m_messageIconLabel = new QLabel(bar);
        m_messageIconLabel->setAlignment(Qt::AlignLeft);
        m_messageMovie = new QMovie(m_messageIconLabel);
        bar->addWidget(m_messageLabel, 1);
        bar->addWidget(m_messageIconLabel, 1);
    }
    m_messageLabel->setText(text);
    // The limit comes from the size hint of the new text, so it must follow setText. Without it
    // the stretch factor could make the label wider than its text.
    m_messageLabel->setMaximumSize(m_messageLabel->sizeHint());

    // The file is changed only when it differs, so a repeated message with the same animation does
    // not load it again.
    if (m_messageMovie->fileName() != movieFile) {
        m_messageMovie->stop();
        m_messageMovie->setFileName(movieFile);
    }
    // clear() in closeMessageWithIcon drops the movie from the label; set it again every time.
    m_messageIconLabel->setMovie(m_messageMovie);
    m_messageMovie->start();
}

// May be called before any message was set: the labels are still null then and nothing happens.
// The labels stay in the status bar, empty, for the next message.
void FormChrome::closeMessageWithIcon()
{
    if (m_messageIconLabel) {
        m_messageIconLabel->clear();
        m_messageMovie->stop();
    }
    if (m_messageLabel)
        m_messageLabel->clear();
}

// The label's text is the only record of the waiting state, so a notice must contain the word
// "Waiting", in any case, to be recognised. After closeMessageWithIcon the text is empty and the
// answer is false.
bool FormChrome::isWaitingForServer() const
{
    return m_messageLabel && !m_messageLabel->text().isEmpty() &&
           m_messageLabel->text().contains(QLatin1String("Waiting"), Qt::CaseInsensitive);
}
