#pragma once

#include <QHash>
#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

class FglForm;
class QAction;
class QDomDocument;
class QDomNode;
class QMenu;

// The builder of a form's start menu: it turns the program catalogue (groups of StartMenuGroup and
// commands of StartMenuCommand, nested at will) into a tree beside the form ("tree") or into the form's
// menu bar ("menu"), maps a chosen command back to its exec text and emits sendMenuCommand with it. In
// the tree the expanded groups of the first three levels are remembered per company and form (unless
// the local setting "rememberMainMenu" is 2). A command outside every group stands at the top level.
// Never shown itself. GUI thread.
class XML2Menu : public QWidget
{
    Q_OBJECT

public:
    // The position as the form holds it: empty or "-1" means "tree".
    XML2Menu(const QString &position, const QString &formName);
    ~XML2Menu() override;

    QString position() const { return m_position; }
    void setForm(FglForm *form);
    // Builds the presentation that the local setting "startMenuPosition" names now from the document.
    void readXML(const QDomDocument &document);
    // The tree ("tree"), the menu bar ("menu"), else null. Made without parent: the form takes it.
    QWidget *widget() const;
    QTreeWidget *tree() const { return m_tree; }
    QMenuBar *menuBar() const { return m_menuBar; }
    // "<company, A-Z a-z 0-9 _ only>--<form name>"; empty without company.
    QString settingsGroup() const;
    // The exec texts of the commands, in document order.
    QStringList execTexts() const { return m_execs; }
    void restoreExpanded();

public Q_SLOTS:
    void execAction();
    void saveExpanded();

Q_SIGNALS:
    void sendMenuCommand(const QString &exec);

private:
    void buildNode(const QDomNode &node, QTreeWidgetItem *treeGroup, QMenu *menuGroup);
    static bool rememberingOff();

    QString m_position;
    QString m_formName;
    QPointer<FglForm> m_form;
    QPointer<QTreeWidget> m_tree;
    QPointer<QMenuBar> m_menuBar;
    QList<QTreeWidgetItem *> m_commandItems;
    QList<QAction *> m_commandActions;
    QStringList m_execs;
    bool m_restoring = false;
};
