/*
 * Lets a user write a help page in Markdown and sends it to the program as a Markdown file plus a
 * finished HTML page. openHelp fills the window from the exchange folder or from a template;
 * typing then runs through onTextChanged and a short timer into updatePreview. Saving collects
 * title, keywords and source, renders the HTML and passes one HELPSAVE reply to the screen
 * handler, so setScreenHandler and openHelp have to come before a save. The m_modified flag ties
 * it together: edits set it, a sent save clears it, and closing asks first while it is set.
 */
#include "documents/help/markdowneditor.h"

#include "documents/documentcontroller.h"
#include "documents/text/helpfrontmatter.h"
#include "documents/text/helppage.h"
#include "documents/text/markdownconversion.h"
#include "documents/text/markdownhighlighter.h"
#include "documents/util/subwindowclose.h"
#include "protocol/dispatch/exchangefolder.h"
#include "appearance/styling/tintedicons.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 800;
// Both panes start equally wide: 600 + 600 fills the 1200 of the window width.
constexpr int kPaneWidth = 600;
// Qt takes the tab stop distance in pixels, not in characters.
constexpr int kTabStop = 40;
constexpr int kToolIcon = 20;
// The only kind that is told apart; any other kind gets the field template and the field heading.
const QString kModuleKind = QStringLiteral("module");

// %1 receives the heading in loadTemplate. The text must hold no other percent-and-digit sequence,
// or arg() could fill in the wrong place.
const char *const kModuleTemplate =
    "# %1\n\nDescription of the module.\n\n## Functions\n\n- **Search**: Find existing records\n- **New**: Create a "
    "new record\n- **Edit**: Modify existing record\n\n## Fields\n\n| Field | Description |\n|-------|-------------|\n"
    "| ID    | Unique identifier |\n| Name  | Display name |\n\n## See Also\n\n- [Related Module](related.md)\n";
const char *const kFieldTemplate = "# %1\n\nDescription of this field.\n\n## Usage\n\nExplain how to use this field.\n\n"
                                   "## Valid Values\n\n- Value 1: Description\n- Value 2: Description\n";
// Starts with a line break so that the table begins on a line of its own even when the cursor
// stands in the middle of a text line.
const char *const kTableTemplate = "\n| Column 1 | Column 2 | Column 3 |\n|----------|----------|----------|\n"
                                   "| Cell 1   | Cell 2   | Cell 3   |\n| Cell 4   | Cell 5   | Cell 6   |\n";

// Used for the preview and for the saved HTML alike, so both look the same. The theme is read at
// each call, so a page takes the dark or light style in force when it is rendered.
QString helpPage(const QString &markdown)
{
    NYX::HelpPageStyle style;
    style.dark = themeIsDark();
    return NYX::buildHelpPage(NYX::markdownToHtml(markdown), style);
}

} // namespace

// The order matters: setupUi creates the editor and preview, createActions the tool bar, and
// applyStyles dereferences all three. The text signal is connected last, so building the window
// cannot mark it as modified.
MarkdownEditor::MarkdownEditor(QWidget *parent)
    : QMainWindow(parent)
    , m_previewTimer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Help Editor"));
    resize(kWindowWidth, kWindowHeight);
    setupUi();
    createActions();
    applyStyles();
    // Single shot: one pause in typing gives one rendering, and the timer then rests until the
    // next edit.
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(previewDelayMs);
    connect(m_previewTimer, &QTimer::timeout, this, &MarkdownEditor::updatePreview);
    connect(m_sourceEditor, &QPlainTextEdit::textChanged, this, &MarkdownEditor::onTextChanged);
}

void MarkdownEditor::setupUi()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);

    auto *entry = new QGroupBox(QStringLiteral("Help Entry"), central);
    auto *form = new QFormLayout(entry);
    m_helpNumberLabel = new QLabel(entry);
    m_helpNumberLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: #3794ff;"));
    m_fileLabel = new QLabel(entry);
    m_fileLabel->setStyleSheet(QStringLiteral("font-style: italic; color: #808080;"));
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_titleEdit = new QLineEdit(entry);
    m_titleEdit->setPlaceholderText(QStringLiteral("Bezeichnung..."));
    m_keywordsEdit = new QLineEdit(entry);
    m_keywordsEdit->setPlaceholderText(QStringLiteral("keyword1, keyword2, keyword3"));
    form->addRow(QStringLiteral("nr_hilfe:"), m_helpNumberLabel);
    form->addRow(QStringLiteral("File:"), m_fileLabel);
    form->addRow(QStringLiteral("bez:"), m_titleEdit);
    form->addRow(QStringLiteral("Keywords:"), m_keywordsEdit);
    layout->addWidget(entry);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    // Puts a caption above the content and adds both to the splitter as one pane. Panes appear
    // from left to right in the order of the calls, and the splitter must exist before the first
    // one.
    const auto pane = [this](const QString &title, QWidget *content) {
        auto *widget = new QWidget(m_splitter);
        auto *paneLayout = new QVBoxLayout(widget);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(title, widget);
        label->setStyleSheet(QStringLiteral("font-weight: bold; padding: 5px;"));
        paneLayout->addWidget(label);
        paneLayout->addWidget(content);
        m_splitter->addWidget(widget);
    };
    // Created without a parent; the layout inside pane() gives it one, which then owns it. The
    // same holds for the preview.
    m_sourceEditor = new QPlainTextEdit;
    m_sourceEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_sourceEditor->setTabStopDistance(kTabStop);
    QFont mono(QStringLiteral("Monospace"), 10);
    // The style hint lets Qt choose another fixed-width font where no family named Monospace is
    // installed.
    mono.setStyleHint(QFont::Monospace);
    m_sourceEditor->setFont(mono);
    m_preview = new QTextBrowser;
    // Web links clicked in the preview open in the desktop's browser instead of replacing the
    // rendered page.
    m_preview->setOpenExternalLinks(true);
    pane(QStringLiteral("Markdown Source"), m_sourceEditor);
    pane(QStringLiteral("Preview"), m_preview);
    m_splitter->setSizes({kPaneWidth, kPaneWidth});
    // The stretch of 1 gives spare height to the splitter, while the entry box above keeps its
    // natural height.
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    m_statusLabel = new QLabel(QStringLiteral("Ready"), this);
    statusBar()->addWidget(m_statusLabel);
    // Bound to the document, not to the widget. setPlainText keeps the same document, so this one
    // highlighter serves every page that is opened later.
    m_highlighter = new NYX::MarkdownHighlighter(m_sourceEditor->document());
}

void MarkdownEditor::createActions()
{
    m_toolBar = addToolBar(tr("Formatting"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(kToolIcon, kToolIcon));
    // Adds one button and wires it to a member slot. The slot is a template parameter because it
    // is passed as a member function pointer; an empty key leaves the action without a shortcut.
    const auto add = [this](const QString &text, const QIcon &icon, const QString &tip, const QKeySequence &key,
                            auto slot) {
        QAction *action = m_toolBar->addAction(icon, text);
        action->setToolTip(tip);
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(tr("&Ok"), editorIcon(QStringLiteral("ja"), 0), tr("Save and Close (F12)"), QKeySequence(Qt::Key_F12),
        &MarkdownEditor::saveAndClose);
    add(tr("&Cancel"), editorIcon(QStringLiteral("nein"), 1), tr("Cancel (Escape)"), QKeySequence(Qt::Key_Escape),
        &MarkdownEditor::cancelEdit);
    m_toolBar->addSeparator();
    add(tr("Save"), QIcon(), tr("Save (Ctrl+S)"), QKeySequence::Save, &MarkdownEditor::saveFile);
    m_toolBar->addSeparator();
    add(tr("Bold"), QIcon(), tr("Bold (Ctrl+B)"), QKeySequence::Bold, &MarkdownEditor::insertBold);
    add(tr("Italic"), QIcon(), tr("Italic (Ctrl+I)"), QKeySequence::Italic, &MarkdownEditor::insertItalic);
    m_toolBar->addSeparator();
    add(tr("Heading"), QIcon(), tr("Insert Heading"), {}, &MarkdownEditor::insertHeading);
    add(tr("Link"), QIcon(), tr("Insert Link (Ctrl+K)"), QKeySequence(Qt::CTRL | Qt::Key_K), &MarkdownEditor::insertLink);
    add(tr("List"), QIcon(), tr("Insert List"), {}, &MarkdownEditor::insertList);
    add(tr("Table"), QIcon(), tr("Insert Table"), {}, &MarkdownEditor::insertTable);
    add(tr("Code"), QIcon(), tr("Insert Code Block"), {}, &MarkdownEditor::insertCode);
}

// Works out the colours once, when the window is built. The window's sheet covers labels, group
// box, line edits and status bar; the two text panes and the tool bar get sheets of their own
// because their backgrounds differ.
void MarkdownEditor::applyStyles()
{
    const bool dark = themeIsDark();
    const QString border = dark ? QStringLiteral("#3e3e42") : QStringLiteral("#cccccc");
    const QString field = dark ? QStringLiteral("#1e1e1e") : QStringLiteral("#ffffff");
    const QString panel = dark ? QStringLiteral("#2d2d30") : QStringLiteral("#f0f0f0");
    const QString previewBackground = dark ? QStringLiteral("#252526") : QStringLiteral("#f8f8f8");
    const QString toolButton = dark ? QStringLiteral("#3e3e42") : QStringLiteral("#e0e0e0");
    const QString toolHover = dark ? QStringLiteral("#4e4e52") : QStringLiteral("#d0d0d0");
    const QString text = textColor().name();
    // The arguments fill %1 to %5 in order, and a number may recur: %2, the text colour, serves
    // four rules. The multi-argument arg() replaces all of them in one pass.
    setStyleSheet(QStringLiteral("QMainWindow { background-color: %1; }QLabel { color: %2; }QGroupBox { color: %2; "
                                 "border: 1px solid %3; border-radius: 4px; margin-top: 10px; padding-top: 10px; }"
                                 "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 5px; }"
                                 "QLineEdit { background-color: %4; color: %2; border: 1px solid %3; border-radius: 3px; "
                                 "padding: 4px; }QStatusBar { background-color: %5; color: %2; }")
                      .arg(windowBackgroundColor().name(), text, border, field, panel));
    m_sourceEditor->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; border: 1px solid %3; "
                                                 "selection-background-color: #264f78; }")
                                      .arg(field, text, border));
    m_preview->setStyleSheet(
        QStringLiteral("QTextBrowser { background-color: %1; color: %2; border: 1px solid %3; }").arg(previewBackground, text, border));
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { background-color: %1; border: none; spacing: 5px; padding: 5px; }"
                                            "QToolButton { background-color: %2; color: %3; border: 1px solid %4; "
                                            "border-radius: 3px; padding: 5px 10px; font-weight: bold; }"
                                            "QToolButton:hover { background-color: %5; }QToolButton:pressed { "
                                            "background-color: #094771; }")
                                 .arg(panel, toolButton, text, border, toolHover));
}

// May be null; saveFileRemote checks the pointer at each save and shows a warning instead of
// sending.
void MarkdownEditor::setScreenHandler(DocumentController *screenHandler)
{
    m_screenHandler = screenHandler;
}

// Loads a page into the window and resets its state. Two paths are kept apart: m_localPath is
// where the page is read here, while m_filePath is shown to the user and sent with the save but
// never opened by this class.
void MarkdownEditor::openHelp(const QString &language, const QString &helpId, const QString &title,
                              const QString &kind)
{
    m_language = NYX::normalizedHelpLanguage(language);
    m_helpId = helpId;
    m_kind = kind;
    // The page comes from the exchange folder under its bare name only.
    const QString localName = ExchangeFolder::safeFileName(helpId + QStringLiteral(".md"));
    // The name is accepted only if safeFileName returns it unchanged. An id whose name comes back
    // altered or empty gets no local path, so the template is loaded rather than a file of another
    // name.
    m_localPath = localName.isEmpty() || localName != helpId + QStringLiteral(".md") ? QString()
                                                                                    : ExchangeFolder::filePath(localName);
    m_filePath = NYX::helpMarkdownPath(m_language, m_helpId);
    m_helpNumberLabel->setText(m_helpId);
    m_fileLabel->setText(m_filePath);
    m_titleEdit->setText(title);

    QFile file(m_localPath);
    // Filling the editor is no user edit. Without the block, textChanged would reach onTextChanged
    // and start the preview timer for a page that is rendered directly below. Highlighting still
    // runs, as it listens to the document.
    m_sourceEditor->blockSignals(true);
    if (!m_localPath.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const NYX::HelpPageFile page = NYX::parseHelpPageFile(QString::fromUtf8(file.readAll()));
        if (!page.keywords.isEmpty())
            m_keywordsEdit->setText(page.keywords);
        // A title stored in the page wins over the one passed by the caller; an empty one leaves
        // the caller's title in the field.
        if (!page.title.isEmpty())
            m_titleEdit->setText(page.title);
        m_sourceEditor->setPlainText(page.source);
        m_statusLabel->setText(QStringLiteral("Loaded: %1").arg(m_filePath));
    } else {
        // Reached when there is no usable local path and also when the file cannot be opened, so a
        // page not there yet starts from a template.
        loadTemplate();
        m_statusLabel->setText(QStringLiteral("New file: %1").arg(m_filePath));
    }
    m_sourceEditor->blockSignals(false);
    setWindowTitle(QStringLiteral("Help Editor - %1 [%2] (%3)").arg(title, m_helpId, m_kind));
    m_modified = false;
    // Called directly because the blocked signals did not start the timer; otherwise the preview
    // would still show the previous page.
    updatePreview();
}

// Relies on openHelp having set the title field and m_kind already. With kind "module" and title
// "Orders" the text begins with "# Orders"; with any other kind and an empty title it begins with
// "# Field Help".
void MarkdownEditor::loadTemplate()
{
    QString heading = m_titleEdit->text();
    if (heading.isEmpty())
        heading = m_kind == kModuleKind ? QStringLiteral("Module Help") : QStringLiteral("Field Help");
    const char *templ = m_kind == kModuleKind ? kModuleTemplate : kFieldTemplate;
    m_sourceEditor->setPlainText(QString::fromUtf8(templ).arg(heading));
}

void MarkdownEditor::onTextChanged()
{
    m_modified = true;
    // Starting a running timer restarts it, so rendering waits for a pause of 300 ms. Keystrokes
    // at 0, 100 and 200 ms lead to one rendering at about 500 ms.
    m_previewTimer->start();
    setWindowTitle(QStringLiteral("Help Editor - %1 (%2) *").arg(m_titleEdit->text(), m_helpId));
}

void MarkdownEditor::updatePreview()
{
    m_preview->setHtml(helpPage(m_sourceEditor->toPlainText()));
}

// Sets markers around the selection, or inserts a placeholder and selects it so that the next
// keystroke replaces it.
void MarkdownEditor::wrapSelection(const QString &before, const QString &after, const QString &placeholder)
{
    QTextCursor cursor = m_sourceEditor->textCursor();
    if (cursor.hasSelection()) {
        cursor.insertText(before + cursor.selectedText() + after);
    } else {
        cursor.insertText(before + placeholder + after);
        // For bold without a selection, "**bold**" is inserted and the cursor stands 8 characters
        // on. Moving left by 2 passes the closing marker, and moving left by 4 with the anchor
        // kept selects just "bold".
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, int(after.size()));
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(placeholder.size()));
    }
    // textCursor() returned a copy, so the new selection shows only once it is set back on the
    // editor.
    m_sourceEditor->setTextCursor(cursor);
}

void MarkdownEditor::insertBold()
{
    wrapSelection(QStringLiteral("**"), QStringLiteral("**"), QStringLiteral("bold"));
}

void MarkdownEditor::insertItalic()
{
    wrapSelection(QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("italic"));
}

// Chooses between a fenced block and inline code: no selection gives a fenced sample, several
// lines are fenced, and a piece within one line gets single backticks.
void MarkdownEditor::insertCode()
{
    QTextCursor cursor = m_sourceEditor->textCursor();
    const QString fence = QStringLiteral("```");
    if (!cursor.hasSelection()) {
        cursor.insertText(fence + QLatin1Char('\n') + QStringLiteral("code here") + QLatin1Char('\n') + fence);
        return;
    }
    const QString selected = cursor.selectedText();
    // selectedText() reports block breaks as the Unicode paragraph separator, not as a newline, so
    // testing for a newline alone would take two selected lines for one. insertText turns the
    // separators back into line breaks.
    const bool multiLine = selected.contains(QChar::ParagraphSeparator) || selected.contains(QChar::LineSeparator) ||
                           selected.contains(QLatin1Char('\n'));
    if (multiLine)
        cursor.insertText(fence + QLatin1Char('\n') + selected + QLatin1Char('\n') + fence);
    else
        cursor.insertText(QLatin1Char('`') + selected + QLatin1Char('`'));
}

// The selected word becomes the link text: "site" turns into "[site](url)", where "url" is left
// for the user to overwrite.
void MarkdownEditor::insertLink()
{
    QTextCursor cursor = m_sourceEditor->textCursor();
    if (cursor.hasSelection())
        cursor.insertText(QLatin1Char('[') + cursor.selectedText() + QStringLiteral("](url)"));
    else
        cursor.insertText(QStringLiteral("[link text](url)"));
}

// Adds the prefix in front of the line that holds the cursor. The selection is dropped first, so
// the prefix is inserted and no selected text is replaced.
void MarkdownEditor::insertAtLineStart(const QString &prefix)
{
    QTextCursor cursor = m_sourceEditor->textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::StartOfLine);
    cursor.insertText(prefix);
    m_sourceEditor->setTextCursor(cursor);
}

void MarkdownEditor::insertHeading()
{
    insertAtLineStart(QStringLiteral("## "));
}

void MarkdownEditor::insertList()
{
    insertAtLineStart(QStringLiteral("- "));
}

void MarkdownEditor::insertTable()
{
    m_sourceEditor->textCursor().insertText(QString::fromUtf8(kTableTemplate));
}

// Builds both files from the same source text and passes them on. It sends even when nothing was
// edited, and the outcome shows only in m_modified, which saveFileRemote clears after sending.
void MarkdownEditor::saveFile()
{
    // The path is empty until openHelp has run, and without it the program would not know where
    // the page belongs.
    if (m_filePath.isEmpty()) {
        m_statusLabel->setText(QStringLiteral("Error: No file path set"));
        return;
    }
    NYX::HelpPageHeader header;
    header.helpId = m_helpId;
    header.title = m_titleEdit->text();
    header.kind = m_kind;
    header.language = m_language;
    header.keywords = m_keywordsEdit->text();
    header.updated = QDate::currentDate();
    const QString source = m_sourceEditor->toPlainText();
    const QString markdown = NYX::buildHelpPageFile(header, source);
    // Rendered from the source alone, so the header with id, title and keywords goes into the
    // Markdown file but is not passed to the HTML rendering.
    const QString html = helpPage(source);
    const QString htmlPath = NYX::helpHtmlPath(m_filePath);
    std::fprintf(stderr, ">>> saveFile: m_screenHandler = %p\n",
                 static_cast<void *>(m_screenHandler.object()));
    std::fprintf(stderr, ">>> saveFile: m_filePath = %s\n", m_filePath.toUtf8().constData());
    std::fflush(stderr);
    saveFileRemote(markdown, html, htmlPath);
}

// Needs no window state, so it can be called without an editor. The result is a TRIGGERED element
// with ID HELPSAVE, holding one SVS element with four SV entries whose FN attribute names the
// value. No XML declaration is written.
QString MarkdownEditor::helpSaveReply(const QString &markdownPath, const QString &htmlPath, const QString &markdown,
                                      const QString &html)
{
    QString reply;
    QXmlStreamWriter writer(&reply);
    writer.writeStartElement(QStringLiteral("TRIGGERED"));
    writer.writeAttribute(QStringLiteral("ID"), QStringLiteral("HELPSAVE"));
    writer.writeStartElement(QStringLiteral("SVS"));
    // Writes one named entry. The writer escapes characters such as & and < in the text, so a path
    // cannot break the markup.
    const auto value = [&writer](const QString &name, const QString &text) {
        writer.writeStartElement(QStringLiteral("SV"));
        writer.writeAttribute(QStringLiteral("FN"), name);
        writer.writeCharacters(text);
        writer.writeEndElement();
    };
    value(QStringLiteral("MDPATH"), markdownPath);
    value(QStringLiteral("HTMLPATH"), htmlPath);
    // Base64 over the UTF-8 bytes keeps line breaks and special characters intact inside the XML:
    // "# A" becomes "IyBB". Base64 is plain ASCII, so fromLatin1 loses nothing.
    value(QStringLiteral("MDCONTENT"), QString::fromLatin1(markdown.toUtf8().toBase64()));
    value(QStringLiteral("HTMLCONTENT"), QString::fromLatin1(html.toUtf8().toBase64()));
    writer.writeEndElement();
    writer.writeEndElement();
    return reply;
}

void MarkdownEditor::saveFileRemote(const QString &markdown, const QString &html, const QString &htmlPath)
{
    // Without a handler nothing is sent and m_modified stays as it was, so edits still count as
    // unsaved. open() shows the box without blocking, and the box deletes itself when closed.
    if (!m_screenHandler) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save Error"),
                                    QStringLiteral("Cannot save: No connection to server"), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    const QString reply = helpSaveReply(m_filePath, htmlPath, markdown, html);
    std::fprintf(stderr, ">>> saveFileRemote: Sending HELPSAVE via makeFglFormResponse\n");
    std::fprintf(stderr, ">>> saveFileRemote: MDPATH = %s\n", m_filePath.toUtf8().constData());
    std::fflush(stderr);
    m_screenHandler->sendBackgroundRequest(reply);
    // The page counts as saved once the request is handed over, which is why the status reads
    // "Sent". The flag is cleared before helpSaved goes out, so a receiver already sees an
    // unmodified editor.
    m_modified = false;
    setWindowTitle(QStringLiteral("Help Editor - %1 (%2)").arg(m_titleEdit->text(), m_helpId));
    m_statusLabel->setText(QStringLiteral("Sent to server: %1").arg(m_filePath));
    Q_EMIT helpSaved(m_filePath);
}

void MarkdownEditor::closeWindow()
{
    // Tells closeEvent that the decision has been made; otherwise discarding edits would bring up
    // the same question again.
    m_closeConfirmed = true;
    NYX::closeSubWindowOrWidget(this);
}

void MarkdownEditor::saveAndClose()
{
    saveFile();
    // An edited page that could not be sent still has the flag set, so the window stays open and
    // the text is not lost.
    if (!m_modified)
        closeWindow();
}

void MarkdownEditor::cancelEdit()
{
    if (m_modified)
        askBeforeDiscarding();
    else
        closeWindow();
}

// Returns at once, and the answer arrives later in the finished handler. Callers must therefore
// leave the window open and do nothing more after the call.
void MarkdownEditor::askBeforeDiscarding()
{
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Unsaved Changes"),
                                QStringLiteral("You have unsaved changes. Discard them?"),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Only Yes closes the window; any other way of ending the box leaves the editor and its text
    // untouched. The zero timer puts the close off until the event loop runs again, after the box,
    // a child of this window, has finished its own signal.
    connect(box, &QMessageBox::finished, this, [this, box](int) {
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            QTimer::singleShot(0, this, &MarkdownEditor::closeWindow);
    });
    box->open();
    // Emitted after open(), so a receiver gets a box that is already showing and can be answered.
    Q_EMIT discardQuestionShown(box);
}

void MarkdownEditor::closeEvent(QCloseEvent *event)
{
    // A close by the frame or the sub-window asks like Cancel before edits are lost.
    if (m_modified && !m_closeConfirmed) {
        // The close is refused for now; a Yes in the question closes the window later through
        // closeWindow.
        event->ignore();
        askBeforeDiscarding();
        return;
    }
    // The confirmation holds for one close only. If the window is shown again and edited, the next
    // close asks again.
    m_closeConfirmed = false;
    event->accept();
}
