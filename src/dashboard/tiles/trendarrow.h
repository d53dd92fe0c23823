#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A coloured triangle with the trend in percent: up and green when rising, down and red when falling,
// a dash in the muted colour within half a percent of zero.
class TrendArrow : public QWidget
{
    Q_OBJECT

public:
    explicit TrendArrow(QWidget *parent = nullptr);

    void setValue(double percent);
    double value() const { return m_value; }
    QString text() const { return m_text; }
    QColor currentColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void takeFont();

    double m_value = 0;
    QString m_text = QStringLiteral("0%");
    QColor m_rising{QStringLiteral("#2ecc71")};
    QColor m_falling{QStringLiteral("#e74c3c")};
    QColor m_level;
    QFont m_font;
};
