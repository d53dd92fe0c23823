#pragma once

#include "widgets/events/fglevent.h"

#include <QTextEdit>

// The form element "TextEdit": a multi-line text field. A CHAR(n) type keeps it at n characters and, on
// a UTF-8 server, within its byte limit. The dynamic property "touched" turns true on a change. Pasted
// and dropped text is cleaned for the server and cut to the room the byte limit leaves; a disabled
// field still scrolls with the wheel. Under NYX_CURSORTRACE focus changes and clicks are traced.
class TextEdit : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString style READ style WRITE setStyle)

public:
    explicit TextEdit(QWidget *parent = nullptr);

    QString style() const { return m_style; }
    void setStyle(const QString &style) { m_style = style; }

    // Stores the type and applies the type rules (validator).
    void setSqlType(const QString &sqlType);
    void setNoEntry(bool ro);
    // Tab moves the focus unless tabs are wanted.
    void setWantTabs(bool wt);
    void setWantReturns(bool wr);

    // The larger of the CHAR length and the byte length of the value last set, on a UTF-8 server; else 0.
    int utf8ByteLimit() const;
    int serverValueLength() const { return m_serverValueLength; }
    void setServerValueLength(int bytes) { m_serverValueLength = bytes; }

    // Whether the field holds its CHAR length in characters, or its byte limit in bytes; a field with
    // neither is never full.
    bool isFullAfterKey() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    QString sqlType;
    QString sqlTabName;
    QString name;
    QString colName;
    bool stretchFlag = false;
    QString stretch;
    bool noEntry = false;
    bool autoNext = false;
    QString shift;
    bool wantTabs = false;
    bool wantReturns = true;
    QString defaultValue;

Q_SIGNALS:
    void returnPressed();
    void fieldEvent(QString text);
    void fieldEvent(Fgl::Event event);

public Q_SLOTS:
    // Copies the selection, or the whole text without leaving a selection behind.
    void copyText();
    // Removes, in one edit, the characters before the cursor that make the text longer than the field
    // allows.
    void checkLength();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QString m_style;
    int m_serverValueLength = 0;
};
