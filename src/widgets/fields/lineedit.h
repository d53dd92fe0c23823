#pragma once

#include "widgets/events/fglevent.h"

#include <QLineEdit>

class QValidator;

// A one-line text field of a form (and the input of PROMPT): the field's identity, its SQL type and the
// 4GL attributes that shape input. Values go in and out through the field value functions
// (fieldvalues.h). The dynamic property "touched" turns true when the text changes.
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

    // The byte limit of a CHAR field on a UTF-8 server: the larger of the CHAR length and the byte length
    // of the value last set; 0 (none) for other servers, fields without CHAR length and password fields.
    int utf8ByteLimit() const;

    int charLengthLimit() const { return m_charLengthLimit; }
    void setCharLengthLimit(int limit) { m_charLengthLimit = limit; }
    int serverValueLength() const { return m_serverValueLength; }
    void setServerValueLength(int bytes) { m_serverValueLength = bytes; }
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

private:
    QValidator *m_validator = nullptr;
    int m_sqlTypeCode = 0;
    QString m_previousSqlType;
    int m_charLengthLimit = 0;
    int m_serverValueLength = 0;
};
