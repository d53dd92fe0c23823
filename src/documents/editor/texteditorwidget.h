#pragma once

#include "widgets/controllerpointer.h"

#include <QMainWindow>
#include <QPointer>

class QToolBar;
class DocumentController;
class TextEditor;

// The plain-text editor window a 4GL program opens on a file it placed in the exchange folder. The user
// edits, saves back into the same file and closes; every completed close answers the program once with
// "-123". For servers without UTF-8 the file is read as Latin-1 and repaired from DOS code pages on load;
// with a column width the text is held to it while the user types and when it is saved.
class TextEditorWidget : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int defaultWindowHeight = 600;
    static constexpr int widthRuleDigits = 3;
    static constexpr int focusDelayMs = 10;
    static constexpr int repaintDelayMs = 50;

    explicit TextEditorWidget(DocumentController *screenHandler, QWidget *parent = nullptr);

    // The close reply of the window.
    static QString closeReply();
    // The settings group of the window's size.
    static QString geometryGroup();

    void loadServerFile();
    void useFixedFont();
    void setColumnWidth(int columns);
    bool restoreWindowGeometry();

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    void setConvertCodePage(bool convert) { m_convertCodePage = convert; }
    bool convertCodePage() const { return m_convertCodePage; }
    bool isModified() const { return m_modified; }
    int columnWidth() const { return m_columnWidth; }
    int preferredWidth() const { return m_preferredWidth; }
    TextEditor *editor() const { return m_editor; }
    QToolBar *searchBar() const { return m_searchBar; }

    // The local file the server file stands for: the exchange folder and the bare file name; empty when
    // the name leaves nothing usable.
    QString serverFilePath() const;

public Q_SLOTS:
    void textIsChanged();
    void saveAsFile();
    // True when the text reached the server file. The file is replaced as a whole or not at all; on
    // failure the user is told and the window stays modified.
    bool saveFile();
    void openFileFromLocal();
    void openSearch();
    void searchTextChanged(const QString &text);
    void forwardBackwardSearch(const QString &direction);
    void closeEditor();
    void closeOnAccept();
    void insertDate();

Q_SIGNALS:
    // The close question is up (tests and the controller look at it).
    void closeQuestionShown(QWidget *dialog);
    // Saving the server file failed; the message telling the user so is up.
    void saveFailed(QWidget *message);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBar();
    void saveWindowGeometry();
    void sendCloseReply();
    void showCloseQuestion();
    bool dosConversionOn() const;
    void setCleanTitle();
    void showSaveFailure();

    TextEditor *m_editor = nullptr;
    bool m_modified = false;
    QToolBar *m_searchBar = nullptr;
    QString m_fileName;
    int m_columnWidth = 0;
    bool m_reflowing = false;
    int m_preferredWidth = 0;
    QString m_searchText;
    int m_discardChanges = 0;
    bool m_convertCodePage = false;
    ControllerPointer<DocumentController> m_screenHandler;
};
