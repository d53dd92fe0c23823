#pragma once

#include "widgets/events/fglevent.h"

#include <QClipboard>
#include <QLineEdit>

class QValidator;

// A one-line text field of a form (and the input of PROMPT): the field's identity, its SQL type and the
// 4GL attributes that shape input. Values go in and out through the field value functions
// (fieldvalues.h). The dynamic property "touched" turns true when the text changes.
//
// Editing: paste and drop clean the text for the server's character set and cut it to the byte limit;
// a field that is the open cell editor of a screen-array table offers pasted text to the table first
// (its invokable "bool pasteText(QString)"). The form's key routing asks isFullAfterKey for auto-next
// and sends keys through overwriteKey in 4GL overwrite mode. Under NYX_CURSORTRACE focus changes and
// paints that move the selection or the focus are traced.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEdit(QWidget *parent = nullptr);

    // Type code, alignment and the type rules (maximum length, byte limit, validator) of an SQL type.
    void setSqlType(const QString &sqlType);
    int sqlTypeCode() const { return m_sqlTypeCode; }
    QString previousSqlType() const { return m_previousSqlType; }

    // No entry: no focus, read-only.
    void setNoEntry(bool ro);

    // Whether one more typed character fills the field: in overwrite mode a key that replaces the last
    // character of a field at its byte limit, or any key at the maximum length; in insert mode a text one
    // short of the maximum length, or one byte short of the byte limit.
    bool isFullAfterKey(bool overwrite) const;

    // 4GL overwrite mode: a typed character replaces the one after the cursor; a key that neither types
    // nor moves leaves the cursor where it was.
    void overwriteKey(QKeyEvent *keyEvent);

    // The byte limit of a CHAR field on a UTF-8 server: the larger of the CHAR length and the byte length
    // of the value last set; 0 (none) for other servers, fields without CHAR length and password fields.
    int utf8ByteLimit() const;

    int charLengthLimit() const { return m_charLengthLimit; }
    void setCharLengthLimit(int limit) { m_charLengthLimit = limit; }
    int serverValueLength() const { return m_serverValueLength; }
    void setServerValueLength(int bytes) { m_serverValueLength = bytes; }
    // Whether the user edited the text since the cursor entered the field (or the program last put a
    // value in): the entry's markup then leaves that text alone, so that no typed key is replaced.
    bool editedSinceEntry() const { return m_editedSinceEntry; }
    // The cursor enters the field, or the program puts a value in: what is there now is no typing.
    void startEntry() { m_editedSinceEntry = false; }
    QValidator *installedValidator() const { return m_validator; }
    void setInstalledValidator(QValidator *validator) { m_validator = validator; }

    QString sqlTabName;
    QString name;
    QString colName;
    int width = 0;
    bool scroll = false;
    int tracedSelectionStart = -2;
    bool tracedFocus = false;
    QString sqlType;
    bool noEntry = false;
    bool autoNext = false;
    bool noshow = false;
    QString shift;
    QString defaultValue;
    QString picture;
    QString format;

Q_SIGNALS:
    void widgetOpen();
    void nextField();
    void fieldEvent(Fgl::Event event);
    void error(QString text);
    void dropSuccess();

public Q_SLOTS:
    void isTouched();
    // Asks to move on when the text reached the maximum length while the field has the focus.
    void checkNext(QString text);
    // Selects all when nothing is selected, then copies.
    void copyText();
    // Marks the whole text, the cursor at the start, on a focused field that takes input, unless the user
    // typed into it since the cursor entered it.
    void markup();
    // Pastes the clipboard of the mode, cleaned for the server and cut to the room the byte limit leaves.
    void paste(QClipboard::Mode mode);
    void paste();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Hands the clipboard text of the mode to the table whose open cell editor this field is; true when
    // the table took it.
    bool pasteIntoTable(QClipboard::Mode mode);
    // The raw text cleaned for the server and cut to the room left when the selection is replaced.
    QString pasteableText(const QString &raw) const;
    // A drag from a form's screen-array table: the form hears of a successful drop.
    void connectDropToForm(QObject *dragSource);
    void traceCursor(const char *event) const;

    QValidator *m_validator = nullptr;
    int m_sqlTypeCode = 0;
    QString m_previousSqlType;
    int m_charLengthLimit = 0;
    int m_serverValueLength = 0;
    bool m_editedSinceEntry = false;
};
