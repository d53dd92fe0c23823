#pragma once

#include "widgets/fields/lineedit.h"

#include <QPointer>

class PopupCalendar;
class QPushButton;

// The form element "DateEdit": a LineEdit with a calendar button at its right edge. The form routes
// clicks on the button to buttonClicked(), which opens the date picker under the field. An SVG icon is
// tinted for the field's focus state.
class DateEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    QString iconName() const { return m_iconName; }
    // The date picker of this field while it is open, else null.
    PopupCalendar *openPicker() const;

public Q_SLOTS:
    // Opens the date picker on the field's date (today when the text is no date); a picked day is
    // written into the field in the DBDATE layout. Nothing while the field's picker is open already.
    void buttonClicked();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *m_button = nullptr;
    QString m_iconName;
    QPointer<PopupCalendar> m_picker;
};
