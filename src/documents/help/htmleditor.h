#pragma once

#include "protocol/seams/editorclosedflag.h"

#include <QMainWindow>

class QComboBox;
class QPushButton;
class QTextCharFormat;
class QTextEdit;

// The rich-text window in which a user edits an HTML help page that the server placed in the exchange
// folder. The help's own headings, classes and ids become inline styles on load so the page looks as in
// the help; saving writes the edited page back as UTF-8. The program's call waits until the editor is
// finished: saved, or closed without saving. The window is hidden on close and kept, so the flag stays
// readable from the protocol worker.
class HtmlEditor : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int windowWidth = 800;
    static constexpr int windowHeight = 600;

    explicit HtmlEditor(QWidget *parent = nullptr);

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    void loadFile();

    // Set once the editor is finished; shared with the protocol worker that waits for it.
    EditorClosedFlag closedFlag() const { return m_finished; }
    bool isFinished() const { return m_finished->isClosed(); }
    bool isModified() const { return m_modified; }
    QTextEdit *textEditor() const { return m_textEdit; }
    QComboBox *headingBox() const { return m_headingBox; }

    // The page with the help's markup turned into inline styles.
    static QString convertHelpMarkup(const QString &page);
    // The page's path in the exchange folder; empty when the server's name is no bare file name.
    QString pagePath() const;
    // The name of the picture copied in as the counter's one: "<base>-<n>.png"; a picture takes the
    // first counter from the current one on whose name is not yet taken in the exchange folder.
    QString pictureName(int counter) const;
    // The preview page: the editor's body, framed by "kopf.html" and "fuss.html" unless the page is one
    // of those itself.
    QString previewPage() const;

public Q_SLOTS:
    void underlineClicked();
    void boldClicked();
    void italicClicked();
    void textSize(const QString &text);
    void textColor();
    void appendScreenshot();
    void textIsChanged();
    void showPreview();
    void closeEditor();
    void closeEditorWithoutSave();
    void setTitle(int index);
    // Copies the picture in and refers to it at the cursor (the file dialog's answer).
    void insertPicture(const QString &path);

Q_SIGNALS:
    void closeQuestionShown(QWidget *dialog);
    void saveFailed(QWidget *message);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void mergeFormat(const QTextCharFormat &format);
    void showCloseQuestion();
    QString exportedPage() const;

    QTextEdit *m_textEdit = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QComboBox *m_headingBox = nullptr;
    QPushButton *m_colorButton = nullptr;
    bool m_modified = false;
    int m_pictureCounter = 1;
    EditorClosedFlag m_finished = std::make_shared<EditorClosedState>();
    bool m_closeWithoutAsking = false;
    QString m_fileName;
    QString m_storedTitle;
};
