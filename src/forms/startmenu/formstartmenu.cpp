#include "forms/startmenu/formstartmenu.h"

#include "forms/fglform.h"
#include "forms/startmenu/xml2menu.h"

#include <QDomDocument>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QSplitter>
#include <QTreeWidget>

FormStartMenu::FormStartMenu(FglForm &form)
    : m_form(form)
{
}

void FormStartMenu::show(const QDomDocument &doc, const QString &position, QWidget *frame,
                         QHBoxLayout *contentRow)
{
    if (!doc.hasChildNodes())
        return;
    // A new catalogue replaces the one shown.
    if (m_pane)
        m_pane->deleteLater();
    if (m_menu)
        m_menu->deleteLater();
    auto *builder = new XML2Menu(position, m_form.formName());
    builder->setParent(&m_form);
    builder->hide();
    m_menu = builder;
    builder->setForm(&m_form);
    builder->readXML(doc);
    QObject::connect(builder, &XML2Menu::sendMenuCommand, &m_form, &FglForm::sendMenuCommand);
    if (builder->position() == QLatin1String("tree") && builder->tree()) {
        auto *splitter = new QSplitter(frame);
        splitter->setChildrenCollapsible(false);
        QTreeWidget *tree = builder->tree();
        splitter->addWidget(tree);
        // In this order: the tree's own minimum of 250 x 200 gives way to 224 x 200.
        tree->setMinimumWidth(minWidth);
        tree->setMaximumWidth(maxWidth);
        // The tree's style sheet names the font, which wins over this one.
        tree->setFont(QFont(QStringLiteral("Open Sans Semibold"), fontPoints));
        splitter->setContentsMargins(0, 0, 0, 0);
        contentRow->addWidget(splitter, 0);
        m_pane = splitter;
        builder->restoreExpanded();
    } else if (builder->position() == QLatin1String("menu") && builder->menuBar()) {
        m_form.setMenuBar(builder->menuBar());
        m_pane = builder->menuBar();
    }
}
