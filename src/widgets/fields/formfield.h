#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The descriptor of one form field (or screen-array column), kept by the form in field order. It points
// to the field's widget without owning it; the widget may go first.
class FormField : public QObject
{
    Q_OBJECT

public:
    explicit FormField(QObject *parent = nullptr);

    void setName(const QString &name);
    void setColName(const QString &colName);
    void setSqlTabName(const QString &tabName);
    void setSqlType(const QString &sqlType);
    void setHidden(bool hidden);
    void setNoEntry(bool noEntry);
    void setNotNull(bool notNull);
    void setRequired(bool req);
    void setFieldId(int id);
    void setTabIndex(int ti);
    void setDefaultValue(const QString &val);
    void setNoshow(bool noshow) { m_noshow = noshow; }
    void addField(QWidget *widget);

    QString name() const { return m_name; }
    QString colName() const;
    QString sqlTabName() const { return m_sqlTabName; }
    QString sqlType() const { return m_sqlType; }
    QString defaultValue() const { return m_defaultValue; }
    bool noshow() const { return m_noshow; }
    bool hidden() const { return m_hidden; }
    bool noEntry() const { return m_noEntry; }
    bool notNull() const { return m_notNull; }
    bool required() const { return m_required; }
    int fieldId() const { return m_fieldId; }
    int tabIndex() const;
    // Null until addField, and again once the widget is gone.
    QWidget *widget() const { return m_widget; }

private:
    QString m_name;
    QString m_colName;
    QString m_sqlTabName;
    QString m_sqlType;
    QString m_defaultValue;
    bool m_noshow = false;
    bool m_hidden = false;
    bool m_noEntry = false;
    bool m_notNull = false;
    bool m_required = false;
    int m_fieldId = -1;
    int m_tabIndex = -1;
    QPointer<QWidget> m_widget;
};
