/*
 * Edits an HTML page from the exchange folder in a rich text widget and writes it back when the
 * user accepts. loadFile turns help markup into inline styles before the widget gets the page, the
 * format buttons work through mergeFormat, and exportedPage supplies the HTML for both the saved
 * file and the preview. textIsChanged sets m_modified, which closeEvent weighs against
 * m_closeWithoutAsking to accept the close or ask first. A close that goes through is reported to
 * m_finished, while a failed save leaves the editor open and reports nothing there.
 */
#include "documents/help/htmleditor.h"

#include "documents/browser/mywebbrowser.h"
#include "documents/browser/webbrowser.h"
#include "documents/editor/savechangesquestion.h"
#include "documents/text/pagetextdecoding.h"
#include "protocol/dispatch/exchangefolder.h"
#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"
#include "widgets/dialogs/filedialogs.h"
#include "widgets/dialogs/guardedmodal.h"
#include "appearance/styling/tintedicons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

constexpr int kSmallButtonWidth = 35;
constexpr int kBold = 700;
constexpr int kNormal = 400;
const QString kBaseTitle = QStringLiteral("NYX HTML Editor");

// The marker decides whether a row applies at all; its pairs are then replaced in order throughout
// the page, not just at the marker.
struct MarkupRow
{
    const char *marker;
    QList<std::pair<const char *, const char *>> replacements;
};

const QList<MarkupRow> &markupMap()
{
    // Built once on first use. Classes and ids become inline styles, so the look in the editor
    // does not depend on a style sheet, and a heading's opening and closing tags are swapped
    // together to keep the paragraph balanced.
    static const QList<MarkupRow> rows{
        {"<h1>",
         {{"<h1>", "<p style=\"font-size:24px; color:#224488; font-family:'Open Sans'; font-weight:350; margin-top:30;\">"},
          {"</h1>", "</p>"}}},
        {"<h2>", {{"<h2>", "<p style=\"font-size:20px; color:#224488; font-family:'Open Sans'; margin-top:20;\">"}, {"</h2>", "</p>"}}},
        {"<h3>", {{"<h3>", "<p style=\"font-size:18px; color:#445599; font-style:italic; margin-bottom:5px;\">"}, {"</h3>", "</p>"}}},
        {"<h4>", {{"<h4>", "<p style=\" font-size:18px; color:#ee0000; font-style:italic; font-weight:800;\">"}, {"</h4>", "</p>"}}},
        {"<span class=\"rot\">", {{"class=\"rot\"", "style=\"color:#FF0000;\""}}},
        {"<span class=\"blau\">", {{"class=\"blau\"", "style=\"color:#0000FF;\""}}},
        {"<span class=\"gelb\">", {{"class=\"gelb\"", "style=\"color:#eecc00;\""}}},
        {"<span class=\"gruen\">", {{"class=\"gruen\"", "style=\"color:#00aa00;\""}}},
        {"<span class=\"butt\">", {{"class=\"butt\"", "style=\"color:#008989;font-weight:800;\""}}},
        {"<span class=\"schwarz\">", {{"class=\"schwarz\"", "style=\"color:#000000;\""}}},
        {"<span class=\"logolink\">", {{"class=\"logolink\"", "style=\"text-decoration:underline; color:#006699;\""}}},
        {"<div id=\"text\">",
         {{"id=\"text\"", "style=\"margin-left:30px; color:#000000; text-decoration:none; font-family:'Open Sans'; font-weight:400;\""}}},
        {"<div id=\"achtung\">", {{"id=\"achtung\"", "style=\"color:#FF0000; font-size:18px; font-weight:800; font-style:italic;\""}}},
        {"<div id=\"hinweis\">", {{"id=\"hinweis\"", "style=\"color:#335599; font-size:18px; font-weight:500; font-style:italic;\""}}},
        {"<div id=\"logo\">", {{"id=\"logo\"", "style=\"border-top:1px solid #FFdd00;\""}}},
        {"<li>", {{"<li>", "<ul><li>"}}},
        {"</li>", {{"</li>", "</li></ul>"}}},
    };
    return rows;
}

// A fragment that cannot be read comes back empty, so the preview is then built without it.
QString readFragment(const QString &name)
{
    QFile file(ExchangeFolder::filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("Konnte nicht zum lesen oeffnen!!!");
        return QString();
    }
    QString text = QString::fromUtf8(file.readAll());
    // Pictures lie directly in the exchange folder, so the folder prefix would lead the references
    // astray.
    text.remove(QStringLiteral("images/"));
    return text;
}

// The inner content of the export's body element.
QString bodyContent(const QString &html)
{
    // The dot has to match line breaks, as a body spans many lines. The group is greedy and runs
    // to the last closing body tag; one line break after the opening tag is dropped.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>\\n?(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    // Text without a body element counts as content as a whole.
    return match.hasMatch() ? match.captured(1) : html;
}

} // namespace

HtmlEditor::HtmlEditor(QWidget *parent)
    : QMainWindow(parent)
    , m_textEdit(new QTextEdit(this))
    , m_storedTitle(kBaseTitle)
{
    setWindowTitle(kBaseTitle);
    // The page's pictures lie beside it in the exchange folder: relative names resolve there.
    m_textEdit->document()->setBaseUrl(QUrl::fromLocalFile(ExchangeFolder::path() + QLatin1Char('/')));
    auto *bar = addToolBar(QStringLiteral("HTML"));
    const auto smallButton = [this, bar](const QString &text, const QString &style, void (HtmlEditor::*slot)()) {
        auto *button = new QPushButton(text, bar);
        button->setMaximumWidth(kSmallButtonWidth);
        button->setStyleSheet(style);
        connect(button, &QPushButton::clicked, this, slot);
        bar->addWidget(button);
    };
    smallButton(tr("B"), QStringLiteral(" QPushButton { font-weight: bold; font-size: 16px;} "), &HtmlEditor::boldClicked);
    smallButton(tr("K"), QStringLiteral(" QPushButton { font-style: italic; font-size: 16px;} "), &HtmlEditor::italicClicked);
    bar->addSeparator();
    smallButton(tr("u"), QStringLiteral(" QPushButton { font-style: regular; text-decoration: underline; font-size: 16px;} "),
                &HtmlEditor::underlineClicked);
    bar->addSeparator();

    m_sizeBox = new QComboBox(bar);
    const QString appSize = QString::number(QApplication::font().pointSize());
    for (const int size : QFontDatabase::standardSizes())
        m_sizeBox->addItem(QString::number(size));
    // A size missing from the list gives index -1, which leaves the box without a selection.
    m_sizeBox->setCurrentIndex(m_sizeBox->findText(appSize));
    // This signal fires only for a choice by the user, not for indexes set by code.
    connect(m_sizeBox, &QComboBox::textActivated, this, &HtmlEditor::textSize);
    bar->addWidget(m_sizeBox);
    bar->addSeparator();

    m_colorButton = new QPushButton(bar);
    m_colorButton->setStyleSheet(QStringLiteral(" QPushButton { background-color: black;}"));
    connect(m_colorButton, &QPushButton::clicked, this, &HtmlEditor::textColor);
    bar->addWidget(m_colorButton);
    bar->addSeparator();

    m_headingBox = new QComboBox(bar);
    for (int level = 1; level <= 4; ++level)
        m_headingBox->addItem(QStringLiteral("Ueberschrift %1").arg(level));
    // Connected after the box is filled: adding the first entry moves the index from -1 to 0,
    // which would otherwise insert a heading into the empty page.
    connect(m_headingBox, &QComboBox::currentIndexChanged, this, &HtmlEditor::setTitle);
    bar->addWidget(m_headingBox);
    bar->addSeparator();

    auto *picture = new QPushButton(QStringLiteral("Picture"), bar);
    connect(picture, &QPushButton::clicked, this, &HtmlEditor::appendScreenshot);
    bar->addWidget(picture);
    bar->addSeparator();
    auto *preview = new QPushButton(QStringLiteral("Preview"), bar);
    connect(preview, &QPushButton::clicked, this, &HtmlEditor::showPreview);
    bar->addWidget(preview);
    bar->addSeparator();
    QAction *ok = bar->addAction(editorIcon(QStringLiteral("ja"), 0), tr("&Ok"));
    ok->setShortcut(QKeySequence(Qt::Key_F12));
    connect(ok, &QAction::triggered, this, &HtmlEditor::closeEditor);
    bar->addSeparator();
    QAction *quit = bar->addAction(editorIcon(QStringLiteral("nein"), 1), tr("&Quit"));
    quit->setShortcut(QKeySequence(Qt::Key_Escape));
    // Quit goes straight to the close and leaves the question to closeEvent, while Ok saves first.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    setCentralWidget(m_textEdit);
    resize(windowWidth, windowHeight);
    m_textEdit->setStyleSheet(QStringLiteral("QTextEdit { color:#000000; text-decoration:none; font-family:'OpenSans'; "
                                             "font-weight:350; font-size:20; margin-left:10px; }"));
    // Connected last, so nothing done while building the window marks the page as modified.
    connect(m_textEdit, &QTextEdit::textChanged, this, &HtmlEditor::textIsChanged);
}

QString HtmlEditor::convertHelpMarkup(const QString &page)
{
    QString text = page;
    for (const MarkupRow &row : markupMap()) {
        // The comparison is literal, so a heading tag with an extra attribute does not match. Once
        // one span of class "rot" is found, class="rot" becomes style="color:#FF0000;" everywhere
        // in the page.
        if (!text.contains(QLatin1String(row.marker)))
            continue;
        for (const auto &[from, to] : row.replacements)
            text.replace(QLatin1String(from), QLatin1String(to));
    }
    return text;
}

QString HtmlEditor::pagePath() const
{
    const QString name = ExchangeFolder::safeFileName(m_fileName);
    // A name that safeFileName would alter is refused, not mapped to a different file. loadFile
    // and closeEditor treat the empty path as a failure.
    return name.isEmpty() || name != m_fileName ? QString() : ExchangeFolder::filePath(name);
}

QString HtmlEditor::pictureName(int counter) const
{
    // Keeps the part before the first dot: "help.page.html" with counter 2 gives "help-2.png".
    const QString base = QFileInfo(m_fileName).fileName().section(QLatin1Char('.'), 0, 0);
    return QStringLiteral("%1-%2.png").arg(base).arg(counter);
}

void HtmlEditor::loadFile()
{
    QFile file(pagePath());
    QString text;
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        qDebug("cannot open file for read");
    else
        text = NYX::decodeUtf8OrLatin1(file.readAll());
    m_textEdit->blockSignals(true); // loading is no edit
    m_textEdit->setHtml(convertHelpMarkup(text));
    m_textEdit->blockSignals(false);
    m_storedTitle = m_fileName + QStringLiteral(" - ") + windowTitle();
    setWindowTitle(m_storedTitle);
    m_modified = false;
}

// Merging changes just the properties set in the given format and keeps the rest. The cursor call
// covers the selection, the second call the text typed next.
void HtmlEditor::mergeFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = m_textEdit->textCursor();
    cursor.mergeCharFormat(format);
    m_textEdit->mergeCurrentCharFormat(format);
}

void HtmlEditor::boldClicked()
{
    // Text without a weight of its own counts as 400. Only an exact 700 is switched back to
    // normal; a weight of 350 or 800 becomes 700.
    const int weight = m_textEdit->textCursor().charFormat().hasProperty(QTextFormat::FontWeight)
                           ? m_textEdit->textCursor().charFormat().fontWeight()
                           : kNormal;
    QTextCharFormat format;
    format.setFontWeight(weight == kBold ? kNormal : kBold);
    mergeFormat(format);
}

void HtmlEditor::italicClicked()
{
    QTextCharFormat format;
    format.setFontItalic(!m_textEdit->textCursor().charFormat().fontItalic());
    QTextCursor cursor = m_textEdit->textCursor();
    // Without a selection, italic also applies to the word under the cursor. A copy of the cursor
    // selects that word, so the user's own cursor does not move.
    if (!cursor.hasSelection()) {
        QTextCursor word = cursor;
        word.select(QTextCursor::WordUnderCursor);
        word.mergeCharFormat(format);
    }
    mergeFormat(format);
}

void HtmlEditor::underlineClicked()
{
    QTextCharFormat format;
    format.setFontUnderline(!m_textEdit->textCursor().charFormat().fontUnderline());
    mergeFormat(format);
}

void HtmlEditor::textSize(const QString &text)
{
    // Text that is not a number converts to 0 and is ignored below.
    const double size = text.toDouble();
    if (size <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    mergeFormat(format);
}

void HtmlEditor::textColor()
{
    NYX::GuardedModal<QColorDialog> dialog(m_textEdit->textColor(), m_textEdit);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor color = dialog->selectedColor();
    if (!color.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    mergeFormat(format);
    // The button shows the colour chosen last; it does not follow the cursor through the text.
    m_colorButton->setStyleSheet(QStringLiteral(" QPushButton { background-color:") + color.name() + QStringLiteral(";}"));
}

void HtmlEditor::setTitle(int index)
{
    // Entries count from 0 and heading levels from 1, so index 2 gives level 3.
    const int level = index + 1;
    QTextCursor cursor = m_textEdit->textCursor();
    // The selected text is replaced by the heading. It is escaped so that a "<" in it stays text,
    // and it is filled in last so that a percent sign in it is not taken for a placeholder.
    cursor.insertHtml(QStringLiteral("<h%1>%2</h%1>").arg(level).arg(cursor.selectedText().toHtmlEscaped()));
}

void HtmlEditor::appendScreenshot()
{
    const QString path = NYX::chooseOpenFileName(this, tr("Open File"), QStringLiteral("htmleditor-image"),
                                                 QStringLiteral("Images (*.png *.gif *.jpg *.tif)"));
    if (!path.isEmpty())
        insertPicture(path);
}

void HtmlEditor::insertPicture(const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        qDebug("cannot open file for read");
    source.close();
    // The next number whose name is still free: a picture of an earlier session of this page, or of
    // another page of the same base name, keeps its own bytes.
    while (QFileInfo::exists(ExchangeFolder::filePath(pictureName(m_pictureCounter))))
        ++m_pictureCounter;
    // The counter is kept between calls, so the search for a free name does not begin again at the
    // first number.
    const QString name = pictureName(m_pictureCounter);
    // QFile::copy does not overwrite an existing file, so it depends on the free name found above.
    QFile::copy(path, ExchangeFolder::filePath(name));
    // Only the bare name goes into the page; the editor resolves it through the base URL set in
    // the constructor.
    m_textEdit->textCursor().insertHtml(QStringLiteral("<img src=\"%1\" />").arg(name.toHtmlEscaped()));
    ++m_pictureCounter;
}

void HtmlEditor::textIsChanged()
{
    m_modified = true;
    // Built from the stored title, so repeated edits do not pile up suffixes.
    setWindowTitle(m_storedTitle + QStringLiteral(" - Modified"));
}

QString HtmlEditor::exportedPage() const
{
    // The export declares UTF-8 in its head; the page is written in it.
    return m_textEdit->toHtml();
}

QString HtmlEditor::previewPage() const
{
    QString page = exportedPage();
    page.remove(QStringLiteral("images/"));
    // A header or footer page is shown by itself; framing it would show the same part twice.
    if (m_fileName.contains(QLatin1String("kopf")) || m_fileName.contains(QLatin1String("fuss")))
        return page;
    // Only the body's content is taken, because the fragments are placed around it in the same
    // document.
    QString framed = readFragment(QStringLiteral("kopf.html")) + bodyContent(page) + readFragment(QStringLiteral("fuss.html"));
    // Both fragments are already part of the text, so frames that would load them again are taken
    // out.
    framed.remove(QStringLiteral("<iframe src=\"kopf.html\" width=\"100%\" min-height=\"200px\" />"));
    framed.remove(QStringLiteral("\n<iframe src=\"fuss.html\" width=\"100%\" min-height=\"200px\" />"));
    // The page's own head was cut off with its character set, and showPreview writes UTF-8, so it
    // has to be declared again.
    if (!framed.contains(QLatin1String("<meta charset")))
        framed.prepend(QStringLiteral("<meta charset=\"utf-8\">\n"));
    return framed;
}

void HtmlEditor::showPreview()
{
    // The preview goes to a file of its own, "previewhelp.html" for "help.html", and leaves the
    // page untouched. It lies in the same folder, so relative picture names still resolve.
    const QString previewPath = ExchangeFolder::filePath(QStringLiteral("preview") + QFileInfo(pagePath()).fileName());
    QFile file(previewPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qDebug("failed to save preview");
    else
        file.write(previewPage().toUtf8());
    // Closing flushes the buffered text to disk before the browser loads the file.
    file.close();
    auto *browser = new WebBrowser;
    // The browser has no parent here, so it has to delete itself on closing.
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->createBrowser();
    browser->loadUrl(QUrl::fromLocalFile(previewPath));
    browser->show();
}

void HtmlEditor::closeEditor()
{
    const QString path = pagePath();
    QSaveFile file(path);
    bool saved = !path.isEmpty() && file.open(QIODevice::WriteOnly);
    if (saved) {
        file.write(exportedPage().toUtf8());
        // The result of the write needs no test of its own: after a write error commit returns
        // false and the old page stays.
        saved = file.commit();
    }
    if (!saved) {
        // The program keeps waiting: the edits are still here and the user decides.
        qDebug("cannot open html file for save.");
        auto *box = new QMessageBox(QMessageBox::Warning, kBaseTitle,
                                    tr("The page could not be saved. Your changes are still in the editor."),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        Q_EMIT saveFailed(box);
        return;
    }
    // Set before close, which runs closeEvent at once; the flag lets that call through without the
    // question.
    m_closeWithoutAsking = true;
    m_modified = false;
    // closeEvent reports the same close again, so markClosed has to bear repeated calls.
    m_finished->markClosed();
    close();
}

// Ends like closeEditor after a successful save, but leaves the page on disk as it was.
void HtmlEditor::closeEditorWithoutSave()
{
    m_closeWithoutAsking = true;
    m_modified = false;
    m_finished->markClosed();
    close();
}

void HtmlEditor::closeEvent(QCloseEvent *event)
{
    // An unmodified page, or one already saved or discarded, closes here, whether the close came
    // from Quit or from the window frame.
    if (!m_modified || m_closeWithoutAsking) {
        m_closeWithoutAsking = true;
        m_modified = false;
        m_finished->markClosed();
        event->accept();
        return;
    }
    // The question returns at once, so this close is refused, and a save or discard answer later
    // starts another. On cancel the page stays open and modified.
    event->ignore();
    showCloseQuestion();
}

void HtmlEditor::showCloseQuestion()
{
    const SaveChangesQuestion::Texts texts{tr("File has been modified"), tr("Do you want to save the changes?"),
                                           QStringLiteral("critical"),     QStringLiteral("Ok"),
                                           QStringLiteral("OK"),           tr("Discard"),
                                           tr("Cancel")};
    Dialog *dialog = SaveChangesQuestion::show(
        this, texts, [this] { closeEditor(); }, [this] { closeEditorWithoutSave(); });
    Q_EMIT closeQuestionShown(dialog);
}
