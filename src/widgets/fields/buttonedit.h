#pragma once

#include "widgets/fields/lineedit.h"

class QPushButton;

// The form element "ButtonEdit": a LineEdit with a push button at its right edge that raises the
// field's action. The form routes clicks on the button to buttonClicked(). An SVG icon is tinted for
// the field's focus state.
class ButtonEdit : public LineEdit
{
    Q_OBJECT

public:
    // An empty image gives no button.
    explicit ButtonEdit(const QString &image, QWidget *parent = nullptr);

    QPushButton *getButtonObj() const;
    QString image() const { return m_image; }
    QString iconName() const { return m_iconName; }
    QString action() const { return m_action; }
    void setButtonKey(const QString &action) { m_action = action; }

public Q_SLOTS:
    // ON ACTION of the field's action (a key name as its key code), for this field; nothing without an
    // action.
    void buttonClicked();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *m_button = nullptr;
    QString m_image;
    QString m_iconName;
    QString m_action;
};
