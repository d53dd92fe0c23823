#pragma once

#include <QWidget>

// The thin strip under a form's content that shows the colour the program's form-colour document gives
// the form. Built hidden, fixed height, with an auto-filled background.
class FormColorStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stripHeight = 3;

    explicit FormColorStrip(QWidget *parent = nullptr);

    // Paints the strip in the colour named by the text (a name or "#rrggbb") and shows it.
    void showColor(const QString &color);
};
