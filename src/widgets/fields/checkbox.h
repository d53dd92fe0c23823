#pragma once

#include "widgets/events/fglevent.h"

#include <QCheckBox>

// The form element "CheckBox": checked and unchecked stand for two server values; the partial state is
// the 4GL null (a not-null field has two states only).
class CheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CheckBox(QWidget *parent = nullptr);
    explicit CheckBox(const QString &text, QWidget *parent = nullptr);

    QString checkedValue() const { return m_checkedValue; }
    void setCheckedValue(const QString &value) { m_checkedValue = value; }
    QString uncheckedValue() const { return m_uncheckedValue; }
    void setUncheckedValue(const QString &value) { m_uncheckedValue = value; }

    QString defaultValue;

Q_SIGNALS:
    void fieldEvent(Fgl::Event event);

protected:
    // A click toggles between checked and unchecked; only the server sets the partial state.
    void nextCheckState() override;

private:
    void init();

    QString m_checkedValue = QStringLiteral("1");
    QString m_uncheckedValue = QStringLiteral("0");
};
