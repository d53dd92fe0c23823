#pragma once

#include "widgets/context/arraycolumndelegate.h"
#include "widgets/events/fglevent.h"

#include <QDomElement>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

// The item delegate of one screen-array column. Its cell editors are ordinary field widgets made by the
// field widget factory from the column's form-field element, so a cell edits like a form field of the
// same kind, type, picture, format and items; each editor reports to the form like a field of the form.
// During INPUT ARRAY every keystroke goes into the model at once. The delegate also paints the column's
// background colour and the text colour of selected coloured cells. Its parent is the table.
class LineEditDelegate : public QStyledItemDelegate, public ArrayColumnDelegate
{
    Q_OBJECT

public:
    explicit LineEditDelegate(QObject *parent = nullptr);
    LineEditDelegate(const QDomElement &element, QObject *parent);
    ~LineEditDelegate() override;

    void setForm(QWidget *form);
    QWidget *form() const { return m_form; }

    QDomElement fieldElement() const { return m_fieldElement; }
    // The editor made once from the element: the column's widget kind, SQL type, format, picture,
    // noEntry flag and combo box items. Null without element.
    QWidget *templateEditor() const override { return m_templateEditor.get(); }

    // The column takes no input (the column attribute "noentry").
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The column's background colour name (the column attribute "setcolor"), stored in lower case.
    QString columnBackground() const { return m_columnBackground; }
    void setColumnBackground(const QString &name) { m_columnBackground = name.toLower(); }

    int column() const { return m_column; }
    void setColumn(int column) { m_column = column; }

    bool eventFilter(QObject *object, QEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

public Q_SLOTS:
    // The open editor's text as the user types it: stored in the table's current cell, cut to the byte
    // limit, while the form runs an INPUT ARRAY.
    void textChanged(QString text);

Q_SIGNALS:
    // Declared for the form's connections; the delegate emits none of them itself.
    void fieldEvent(Fgl::Event event, QWidget *widget);
    void nextfield();
    void prevfield();

private:
    void connectToForm(QWidget *editor) const;

    QDomElement m_fieldElement;
    std::unique_ptr<QWidget> m_templateEditor;
    bool m_readOnly = false;
    QPointer<QWidget> m_form;
    QString m_columnBackground;
    int m_column = -1;
};
