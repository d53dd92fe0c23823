/*
 * Carries a text file from the exchange folder into an editor window and back, and tells the
 * program when the window closes. The file name and the code page flag have to be set before
 * loadServerFile, which decodes the bytes and repairs them if wanted; saveFile goes the other way
 * through cleaning, wrapping and encoding. Edits reach textIsChanged, which sets m_modified, and
 * closeEvent reads that flag to choose between sending the close reply and asking the user. While
 * m_reflowing is set, changes to the document do not count as edits.
 */
#include "documents/editor/texteditorwidget.h"

#include "core/geometry/windowgeometry.h"
#include "core/settings/localsettings.h"
#include "core/text/textcleaning.h"
#include "documents/documentcontroller.h"
#include "documents/editor/savechangesquestion.h"
#include "documents/editor/texteditor.h"
#include "documents/editor/texthighlighting.h"
#include "documents/text/dostextconversion.h"
#include "documents/text/textwrapping.h"
#include "documents/util/subwindowclose.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/seams/mainframelink.h"
#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"
#include "widgets/dialogs/filedialogs.h"
#include "appearance/styling/tintedicons.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <cstdio>

namespace {

const QString kTitle = QStringLiteral("KORVEL - Text Editor");
const QString kModifiedTitle = QStringLiteral("KORVEL - Text Editor - modified");
constexpr int kNeutral = 2;
constexpr int kConfirm = 0;
constexpr int kCancel = 1;
constexpr int kGold = 3;
const QString kKeepRawLatin1 = QStringLiteral("2");

QByteArray latin1(const QString &text)
{
    // Latin-1 holds only code points up to 255; characters beyond that are lost here.
    return text.toLatin1();
}

QWidget *mainWindowWidget()
{
    IMainFrameLink *link = MainFrameLink::get();
    // Null when there is no link or its object is not a widget, so callers have to test the
    // result.
    return link ? qobject_cast<QWidget *>(link->mainFrameObject()) : nullptr;
}

} // namespace

TextEditorWidget::TextEditorWidget(DocumentController *screenHandler, QWidget *parent)
    : QMainWindow(parent)
    , m_editor(new TextEditor)
    , m_screenHandler(screenHandler)
{
    // With display wrapping off, each line on screen is one block of the document, which is what
    // the gutter numbers.
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The document becomes the highlighter's parent and deletes it.
    new TextHighlighting(m_editor->document());
    setCentralWidget(m_editor);
    setWindowTitle(kTitle);
    buildToolBar();
    raise();
    activateWindow();
    connect(m_editor, &QPlainTextEdit::textChanged, this, &TextEditorWidget::textIsChanged);
    // The check waits for the timer because a caller can place this window in a sub window only
    // after the constructor has returned. With this as context, the call is dropped if the window
    // is deleted first.
    QTimer::singleShot(focusDelayMs, this, [this] {
        if (NYX::isInSubWindow(this))
            m_editor->setFocus();
    });
}

QString TextEditorWidget::closeReply()
{
    return QStringLiteral("<TRIGGERED ID=\"-123\"><SVS><SV>1</SV></SVS></TRIGGERED>");
}

QString TextEditorWidget::geometryGroup()
{
    return QStringLiteral("KORVEL-Editor");
}

void TextEditorWidget::buildToolBar()
{
    auto *bar = new QToolBar(this);
    // The slot parameter is generic so that member functions and lambdas can both be passed.
    const auto add = [this, bar](const QString &text, const QString &icon, int kind, auto slot) {
        QAction *action = bar->addAction(editorIcon(icon, kind), text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("&Load"), QStringLiteral("open"), kNeutral, &TextEditorWidget::openFileFromLocal);
    bar->addSeparator();
    add(QStringLiteral("&Save as"), QStringLiteral("speichern_unter"), kNeutral, &TextEditorWidget::saveAsFile);
    add(QStringLiteral("&Save"), QStringLiteral("speichern"), kNeutral, [this] { saveFile(); });
    bar->addSeparator();
    QAction *search = add(QStringLiteral("&Search"), QStringLiteral("suchen"), kNeutral, &TextEditorWidget::openSearch);
    search->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F9)});
    bar->addSeparator();
    QAction *date = add(QStringLiteral("&Insert Date"), QStringLiteral("datum"), kGold, &TextEditorWidget::insertDate);
    date->setShortcut(QKeySequence(Qt::Key_F7));
    bar->addSeparator();
    QAction *ok = add(QStringLiteral("&Ok"), QStringLiteral("ja"), kConfirm, &TextEditorWidget::closeOnAccept);
    ok->setShortcut(QKeySequence(Qt::Key_F12));
    // Quit only asks for a close, so closeEvent can still put the question about unsaved edits. Ok
    // saves first and then closes.
    QAction *quit = add(QStringLiteral("&Quit"), QStringLiteral("nein"), kCancel,
                        [this] { NYX::closeSubWindowOrWidget(this); });
    quit->setShortcut(QKeySequence(Qt::Key_Escape));
    addToolBar(Qt::TopToolBarArea, bar);
}

QString TextEditorWidget::serverFilePath() const
{
    // An empty result stands for an unusable name. loadServerFile and saveFile test for it before
    // opening and treat it like a file that cannot be opened.
    const QString name = ExchangeFolder::safeFileName(m_fileName);
    return name.isEmpty() ? QString() : ExchangeFolder::filePath(name);
}

bool TextEditorWidget::dosConversionOn() const
{
    // Only the value 2 turns the repair off. Text that is not a number converts to 0 and so leaves
    // it on.
    return NYX::readLocalSetting(QString(), QStringLiteral("convertText")).toInt() != kKeepRawLatin1.toInt();
}

void TextEditorWidget::setCleanTitle()
{
    setWindowTitle(kTitle);
    m_modified = false;
}

void TextEditorWidget::loadServerFile()
{
    // Without a name the editor's content, title and modified flag stay untouched.
    if (m_fileName.isEmpty())
        return;
    QFile file(serverFilePath());
    QByteArray bytes;
    // A file that cannot be read leaves the bytes empty, so the editor then shows an empty text.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        qDebug("Kann Datei nicht zum lesen oeffnen");
    else
        bytes = file.readAll();
    QString text;
    if (m_convertCodePage) {
        // Latin-1 maps each byte to the code point of the same value, so no byte is lost before
        // the DOS repair looks at the text.
        text = QString::fromLatin1(bytes);
        if (dosConversionOn())
            text = NYX::convertDosText(text);
    } else {
        text = QString::fromUtf8(bytes);
    }
    m_reflowing = true; // loading is no edit of the user's
    m_editor->setPlainText(text);
    m_reflowing = false;
    file.close();
    unsetCursor();
    // Comes after the text is set, so a reload also clears the mark left by earlier edits.
    setCleanTitle();
}

bool TextEditorWidget::saveFile()
{
    // The old file is replaced only once the whole text is on disk: a failed write leaves it as it was.
    QSaveFile file(serverFilePath());
    if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly)) {
        qDebug("TextEditor: cannot write '%s'", qPrintable(serverFilePath()));
        showSaveFailure();
        return false;
    }
    // The text as typed: the DOS repair applies on load only, so a typed letter or tab stays what it is.
    QString text = NYX::cleanTextForServer(m_editor->toPlainText(), true, false);
    // Wrapping comes before encoding because the width counts characters, not bytes: an umlaut is
    // one character but two bytes in UTF-8. A width of 0 means no wrapping.
    if (m_columnWidth > 0)
        text = NYX::wrapToColumn(text, m_columnWidth);
    const QByteArray bytes = m_convertCodePage ? latin1(text) : text.toUtf8();
    // A short write or a failed commit both end here. Returning without a successful commit makes
    // QSaveFile throw its temporary file away.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qDebug("TextEditor: writing '%s' failed: %s", qPrintable(serverFilePath()),
               qPrintable(file.errorString()));
        showSaveFailure();
        return false;
    }
    // Reached only after the commit, so after a failed save a close still asks about the edits.
    setCleanTitle();
    return true;
}

void TextEditorWidget::showSaveFailure()
{
    // The window stays open and modified: the text is still here and the user decides what to do.
    auto *box = new QMessageBox(QMessageBox::Warning, kTitle,
                                tr("The file could not be saved. Your changes are still in the editor."),
                                QMessageBox::Ok, this);
    // The box deletes itself when closed, so a receiver of saveFailed must not keep the pointer
    // beyond that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Does not block: saveFile returns false while the message is still on screen.
    box->open();
    Q_EMIT saveFailed(box);
}

// Writes a copy beside the server round trip. Neither m_fileName nor m_modified changes, so
// closing still asks about edits that have not reached the server file.
void TextEditorWidget::saveAsFile()
{
    const QString preset =
        m_fileName.isEmpty() ? QStringLiteral("ASCII-Report.txt") : ExchangeFolder::safeFileName(m_fileName);
    const QString target = NYX::chooseSaveFileName(this, QStringLiteral("Save File"), QStringLiteral("texteditor"), preset,
                                              QStringLiteral("Text Files(*.txt *.html)"));
    if (target.isEmpty())
        return;
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "TEXTEDITOR: cannot open '%s' for writing: %s\n", qPrintable(target),
                     qPrintable(file.errorString()));
        std::fflush(stderr);
        return;
    }
    if (target.contains(QLatin1String(".html")) || target.contains(QLatin1String(".htm"))) {
        // The page declares its character set as UTF-8, so its bytes are UTF-8.
        file.write(m_editor->document()->toHtml().toUtf8());
        return;
    }
    QString text = m_editor->toPlainText();
    if (m_columnWidth > 0)
        text = NYX::wrapToColumn(text, m_columnWidth);
    file.write(latin1(text));
}

void TextEditorWidget::openFileFromLocal()
{
    const QString path = NYX::chooseOpenFileName(this, QStringLiteral("Open File"), QStringLiteral("texteditor"), QString(), QString(), QString());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "TEXTEDITOR: cannot open '%s' for reading: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        std::fflush(stderr);
        return;
    }
    // m_reflowing is not set here, so unlike loadServerFile this counts as an edit: the window
    // becomes modified, and saving writes the new text to the server file.
    m_editor->setPlainText(QString::fromUtf8(file.readAll()));
}

void TextEditorWidget::insertDate()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    QTextCursor cursor = m_editor->textCursor();
    cursor.beginEditBlock();
    // The text replaces a selection, if there is one.
    cursor.insertText(stamp + QLatin1Char(' ') + MainFrameLink::userName() + QStringLiteral(": "));
    cursor.endEditBlock();
    // The widget's cursor is a copy until it is set back; afterwards typing goes on behind the
    // colon and space.
    m_editor->setTextCursor(cursor);
}

// Belongs before setColumnWidth, which measures the window width with the font set at that moment.
void TextEditorWidget::useFixedFont()
{
    QFont font(QStringLiteral("Courier"));
    m_editor->setFont(font);
}

void TextEditorWidget::setColumnWidth(int columns)
{
    m_columnWidth = columns;
    QTextDocument *document = m_editor->document();
    // Switching undo off empties the undo history, so the user cannot step back to the text as it
    // was before this first reflow.
    document->setUndoRedoEnabled(false);
    NYX::reflowParagraphs(document, m_columnWidth, false, m_reflowing);
    document->setUndoRedoEnabled(true);

    const QFontMetricsF metrics(m_editor->font());
    // Rounded up so that the last column is not cut: 72 columns of 7.2 pixels are 518.4 and become
    // 519.
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(QString(columns, QLatin1Char('0')))));
    // Both sides count: a frame of 1 and a document margin of 4 give 2 * (1 + 4) = 10 pixels.
    const int margins =
        2 * (m_editor->frameWidth() + int(std::ceil(document->documentMargin())));
    // The gutter is reckoned with at least three digits, so the window width is the same for texts
    // of 1 and of 999 lines.
    m_preferredWidth = m_editor->verticalScrollBar()->sizeHint().width() +
                       m_editor->lineNumberAreaWidth(widthRuleDigits) + textWidth + margins;
    resize(m_preferredWidth, defaultWindowHeight);
    // A module container keeps the window at this width.
    setProperty("fixedColumnWidth", m_preferredWidth);
}

bool TextEditorWidget::restoreWindowGeometry()
{
    const NYX::WindowGeometryRecord record = NYX::readWindowGeometry(geometryGroup());
    if (!record.valid)
        return false;
    // A width from setColumnWidth wins over the stored one, so that call has to come first. With a
    // preferred width of 700, a stored size of 900 by 500 gives 700 by 500.
    if (record.rect.isValid())
        resize(m_preferredWidth >= 1 ? m_preferredWidth : record.rect.width(), record.rect.height());
    // The window is not maximized here; the result tells the caller that it was when stored. False
    // also stands for no valid record.
    return record.maximized;
}

void TextEditorWidget::textIsChanged()
{
    // textChanged fires for changes made by the program too. With the flag set, neither title nor
    // m_modified is touched and no second reflow starts.
    if (m_reflowing)
        return;
    QTextDocument *document = m_editor->document();
    NYX::reflowParagraphs(document, m_columnWidth, document->isUndoAvailable(), m_reflowing);
    setWindowTitle(kModifiedTitle);
    m_modified = true;
}

void TextEditorWidget::openSearch()
{
    // The method is a toggle: with the bar open it closes it, which is why the bar's own Quit
    // action is connected here as well.
    if (m_searchBar) {
        removeToolBar(m_searchBar);
        // The call may come from an action living in this bar, so the bar must outlast the running
        // signal.
        m_searchBar->deleteLater();
        m_searchBar = nullptr;
        return;
    }
    m_searchBar = new QToolBar(this);
    auto *edit = new QLineEdit(m_searchBar);
    m_searchBar->addWidget(edit);
    m_searchBar->addSeparator();
    QAction *backward = m_searchBar->addAction(editorIcon(QStringLiteral("zurueck"), kNeutral), QStringLiteral("&Backward"));
    QAction *forward = m_searchBar->addAction(editorIcon(QStringLiteral("vor"), kNeutral), QStringLiteral("&Forward"));
    QAction *quit = m_searchBar->addAction(editorIcon(QStringLiteral("nein"), kCancel), QStringLiteral("&Quit"));
    connect(edit, &QLineEdit::textChanged, this, &TextEditorWidget::searchTextChanged);
    connect(backward, &QAction::triggered, this, [this] { forwardBackwardSearch(QStringLiteral("backward")); });
    connect(forward, &QAction::triggered, this, [this] { forwardBackwardSearch(QStringLiteral("forward")); });
    connect(quit, &QAction::triggered, this, &TextEditorWidget::openSearch);
    addToolBar(Qt::BottomToolBarArea, m_searchBar);
    edit->setFocus();
}

void TextEditorWidget::searchTextChanged(const QString &text)
{
    // Kept even for a read-only editor, because the backward and forward actions search for it
    // later.
    m_searchText = text;
    if (m_editor->isReadOnly())
        return;
    QTextDocument *document = m_editor->document();
    QTextCursor cursor(document);
    // Without a hit the cursor stays at the start.
    m_editor->moveCursor(QTextCursor::Start);
    QList<QTextEdit::ExtraSelection> selections;
    if (!text.isEmpty()) {
        QTextCharFormat format;
        format.setBackground(QColor(QStringLiteral("#C0D9D9")));
        QTextCursor found = document->find(text, cursor);
        // Each search goes on behind the previous hit, so hits do not overlap: "aa" in "aaaa" is
        // found at 0 and 2.
        while (!found.isNull()) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = found;
            selection.format = format;
            selections << selection;
            // The cursor follows each hit, so the last one ends up selected.
            m_editor->setTextCursor(found);
            found = document->find(text, found);
        }
    }
    // Has to come after the cursor moves above: each of them can trigger the editor's
    // highlightCurrentLine, which replaces the list of selections.
    m_editor->setExtraSelections(selections);
}

void TextEditorWidget::forwardBackwardSearch(const QString &direction)
{
    if (direction == QLatin1String("forward"))
        m_editor->find(m_searchText, QTextDocument::FindWholeWords);
    else if (direction == QLatin1String("backward"))
        m_editor->find(m_searchText, QTextDocument::FindBackward);
}

void TextEditorWidget::closeOnAccept()
{
    // After a successful save m_modified is false, so the close below goes through without a
    // question.
    if (!saveFile())
        return;
    NYX::closeSubWindowOrWidget(this);
}

void TextEditorWidget::closeEditor()
{
    // Set before the close is requested, because closeEvent reads it to skip the question.
    m_discardChanges = 1;
    NYX::closeSubWindowOrWidget(this);
}

void TextEditorWidget::saveWindowGeometry()
{
    if (NYX::isInSubWindow(this))
        return;
    const bool maximized = isMaximized() && isVisible();
    // For a maximized window the normal geometry is recorded, so the size it had before is not
    // overwritten by the screen's size.
    const QRect rect = maximized && normalGeometry().isValid() ? normalGeometry() : QRect(pos(), size());
    NYX::WindowGeometryRecord record = NYX::captureWindowGeometry(this, maximized, rect);
    record.skipPosition = true;
    NYX::writeWindowGeometry(geometryGroup(), record);
}

void TextEditorWidget::sendCloseReply()
{
    // Guarded pointers, since either window may be destroyed before the delayed repaint runs.
    QPointer<QWidget> programWindow;
    if (m_screenHandler) {
        m_screenHandler->clearTypeAhead();
        if (QWidget *form = m_screenHandler->currForm())
            programWindow = form->window();
        m_screenHandler->sendBackgroundRequest(closeReply());
    }
    if (QWidget *main = mainWindowWidget()) {
        QPointer<QWidget> mainWindow(main);
        // The main window is the context, and this is not captured: the editor may already be
        // deleted when the timer fires.
        QTimer::singleShot(repaintDelayMs, main, [mainWindow, programWindow] {
            if (mainWindow)
                mainWindow->repaint();
            if (programWindow)
                programWindow->repaint();
        });
    }
}

void TextEditorWidget::closeEvent(QCloseEvent *event)
{
    // Runs before the decision below, so a close the user then cancels has stored the size too.
    saveWindowGeometry();
    if (!m_modified || m_discardChanges) {
        sendCloseReply();
        event->accept();
        return;
    }
    // The question does not block, so this close is refused now, and a save or discard answer
    // later starts a new one. No reply is sent until a close is accepted.
    event->ignore();
    showCloseQuestion();
}

void TextEditorWidget::showCloseQuestion()
{
    const SaveChangesQuestion::Texts texts{QStringLiteral("File has been modified"),
                                           QStringLiteral("Do you want to save the changes?"),
                                           QStringLiteral("stop"),
                                           QStringLiteral("Apply"),
                                           QStringLiteral("APPLY"),
                                           QStringLiteral("Discard"),
                                           QStringLiteral("Cancel")};
    Dialog *dialog = SaveChangesQuestion::show(
        this, texts, [this] { closeOnAccept(); }, [this] { closeEditor(); });
    Q_EMIT closeQuestionShown(dialog);
}
