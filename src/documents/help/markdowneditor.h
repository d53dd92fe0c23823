#pragma once

#include "widgets/controllerpointer.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTextBrowser;
class QTimer;
class QToolBar;
class DocumentController;

namespace NYX {
class MarkdownHighlighter;
}

// The window in which a user writes the help page of a module or field in Markdown beside its rendered
// preview; saving sends the Markdown file and the finished HTML page to the program (HELPSAVE). The client
// writes no file of its own: it only reads a page the server placed in the exchange folder.
class MarkdownEditor : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int previewDelayMs = 300;

    explicit MarkdownEditor(QWidget *parent = nullptr);

    void setScreenHandler(DocumentController *screenHandler);
    void openHelp(const QString &language, const QString &helpId, const QString &title, const QString &kind);

    bool isModified() const { return m_modified; }
    QString filePath() const { return m_filePath; }
    QString localPath() const { return m_localPath; }
    QPlainTextEdit *sourceEditor() const { return m_sourceEditor; }
    QTextBrowser *preview() const { return m_preview; }
    QLineEdit *titleEdit() const { return m_titleEdit; }
    QLineEdit *keywordsEdit() const { return m_keywordsEdit; }
    QLabel *statusLabel() const { return m_statusLabel; }

    // The HELPSAVE reply for the two files: one element, paths and Base64 contents as attribute-safe text.
    static QString helpSaveReply(const QString &markdownPath, const QString &htmlPath, const QString &markdown,
                                 const QString &html);

public Q_SLOTS:
    void updatePreview();
    void saveFile();
    void saveAndClose();
    void cancelEdit();
    void insertBold();
    void insertItalic();
    void insertHeading();
    void insertLink();
    void insertList();
    void insertTable();
    void insertCode();
    void onTextChanged();

Q_SIGNALS:
    void helpSaved(const QString &filePath);
    // The question before discarding edits is up (tests answer it).
    void discardQuestionShown(QWidget *box);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setupUi();
    void createActions();
    void applyStyles();
    void loadTemplate();
    void saveFileRemote(const QString &markdown, const QString &html, const QString &htmlPath);
    void wrapSelection(const QString &before, const QString &after, const QString &placeholder);
    void insertAtLineStart(const QString &prefix);
    void closeWindow();
    void askBeforeDiscarding();

    QSplitter *m_splitter = nullptr;
    QPlainTextEdit *m_sourceEditor = nullptr;
    QTextBrowser *m_preview = nullptr;
    QToolBar *m_toolBar = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_helpNumberLabel = nullptr;
    QLabel *m_fileLabel = nullptr;
    QLineEdit *m_titleEdit = nullptr;
    QLineEdit *m_keywordsEdit = nullptr;
    NYX::MarkdownHighlighter *m_highlighter = nullptr;
    QTimer *m_previewTimer = nullptr;
    QString m_language;
    QString m_helpId;
    QString m_kind;
    QString m_filePath;
    QString m_localPath;
    bool m_modified = false;
    bool m_closeConfirmed = false;
    ControllerPointer<DocumentController> m_screenHandler;
};
