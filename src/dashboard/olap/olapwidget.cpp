/*
 * Shows the result table as a pivot in an embedded web page and carries clicks in it back to the
 * form. Changes of the array start a timer, whose timeout reads the axes afresh, builds a script
 * and runs it in the page. Until the page has loaded, the newest script is only stored, and
 * onLoadFinished runs it later. In the other direction the page sets its title to a command, which
 * is split into form fields and an action. The axes of the latest rebuild are shared by both
 * directions.
 */
#include "dashboard/olap/olapwidget.h"

#include "dashboard/chart/arraymodel.h"
#include "dashboard/chart/chartseriesbuilder.h"
#include "dashboard/chart/chartsurface.h"
#include "dashboard/olap/olappage.h"
#include "forms/fglform.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/table/tableview.h"

#include <QSortFilterProxyModel>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <cstdio>

namespace {

const QLatin1String kTitlePrefix("nyxolap:");

} // namespace

OlapWidget::OlapWidget(TableView *table, QWidget *parent)
    : QWidget(parent)
    , m_tableView(table)
{
    m_model = arraySourceModel(table);
    setObjectName(QStringLiteral("OlapWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(420, 260);
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new QWebEngineView(this);
    m_webView->setPage(new OlapPage(m_webView));
    m_webView->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_webView);
    connect(m_webView, &QWebEngineView::loadFinished, this, &OlapWidget::onLoadFinished);
    connect(m_webView, &QWebEngineView::titleChanged, this, &OlapWidget::onTitleChanged);
    m_webView->load(QUrl(QStringLiteral("qrc:/web/nyx_olap.html")));

    m_rebuildTimer = new QTimer(this);
    m_rebuildTimer->setSingleShot(true);
    // Interval 0 with a single shot gathers a burst of model changes: each start() restarts the
    // timer, so one rebuild runs once control is back in the event loop.
    m_rebuildTimer->setInterval(0);
    connect(m_rebuildTimer, &QTimer::timeout, this, &OlapWidget::rebuildFromModel);
    connectArrayChanges(m_model.data(), this, &OlapWidget::scheduleRebuild);
}

// Walks up the parents on each call instead of storing the form, so the result follows the widget
// if it is moved to another parent. Null when no ancestor is a form.
FglForm *OlapWidget::form() const
{
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *fglForm = qobject_cast<FglForm *>(widget))
            return fglForm;
    }
    return nullptr;
}

// A missing form or field reads as an empty text, which OlapAxes::read takes as an axis or total
// not given.
QString OlapWidget::fieldValue(const QString &name) const
{
    FglForm *fglForm = form();
    QObject *field = fglForm ? fglForm->findFieldByName(name) : nullptr;
    return field ? fieldText(field) : QString();
}

void OlapWidget::setFieldValue(const QString &name, const QString &value)
{
    FglForm *fglForm = form();
    if (QObject *field = fglForm ? fglForm->findFieldByName(name) : nullptr)
        setFieldText(field, value);
}

void OlapWidget::scheduleRebuild()
{
    m_rebuildTimer->start();
}

// Refreshes m_axes from the form's fields and the dimension table. A table with a model but no
// rows still counts as present, so OlapAxes::read then runs its loop over nothing and finds no
// names to fill blank axes.
void OlapWidget::readMeta()
{
    QList<OlapAxes::MetaRow> meta;
    FglForm *fglForm = form();
    auto *metaTable = fglForm ? fglForm->findChild<TableView *>(QStringLiteral("s_olap_meta")) : nullptr;
    QAbstractItemModel *metaModel = metaTable ? metaTable->model() : nullptr;
    if (metaModel) {
        int kind = -1;
        int name = -1;
        int levels = -1;
        for (int column = 0; column < metaModel->columnCount(); ++column) {
            const QString field = metaTable->getColumnName(column).toLower();
            if (field.endsWith(QLatin1String("art")))
                kind = column;
            else if (field.endsWith(QLatin1String("name")))
                name = column;
            else if (field.endsWith(QLatin1String("ebenen")))
                levels = column;
        }
        for (int row = 0; row < metaModel->rowCount(); ++row) {
            meta.append({ChartSeriesBuilder::cellText(metaModel, row, kind),
                         ChartSeriesBuilder::cellText(metaModel, row, name),
                         ChartSeriesBuilder::cellText(metaModel, row, levels)});
        }
    }
    m_axes = OlapAxes::read(fieldValue(QStringLiteral("os_akt_zeilen")),
                            fieldValue(QStringLiteral("os_akt_spalten")),
                            fieldValue(QStringLiteral("os_total1")), meta, metaModel != nullptr);
}

void OlapWidget::rebuildFromModel()
{
    // The column positions are looked up once and then kept. While the table or its model is
    // missing the flag stays false, so a later rebuild tries again.
    if (!m_columnsDetected && m_tableView && m_model) {
        QStringList names;
        for (int column = 0; column < m_model->columnCount(); ++column)
            names.append(m_tableView->getColumnName(column));
        m_columns = OlapColumns::detect(names);
        m_columnsDetected = true;
        std::fprintf(stderr, ">>> Olap columns: dim1=%d dim2=%d wert1=%d (of %d)\n", m_columns.dim1,
                     m_columns.dim2, m_columns.wert1, m_model->columnCount());
        std::fflush(stderr);
    }
    readMeta();
    const QString script = buildOlapScript(m_model, m_columns, m_axes);
    // With nothing to show, the page and the stored script stay as they were, though m_axes has
    // already been refreshed.
    if (script.isEmpty())
        return;
    // Stored before the load check, so that a script built too early is run when loading ends; a
    // newer one simply replaces it.
    m_lastScript = script;
    if (m_pageLoaded)
        m_webView->page()->runJavaScript(script);
}

void OlapWidget::onLoadFinished(bool ok)
{
    if (!ok) {
        std::fprintf(stderr, ">>> Olap: nyx_olap.html failed to load\n");
        std::fflush(stderr);
        return;
    }
    m_pageLoaded = true;
    // The surface colour is sent before the slice, so the page has it when the stored data
    // arrives.
    m_webView->page()->runJavaScript(QStringLiteral("setSurface('%1')").arg(chartSurfaceColour().name()));
    if (!m_lastScript.isEmpty())
        m_webView->page()->runJavaScript(m_lastScript);
}

// Takes a title such as "nyxolap:drill?dim=A&level=b&member=c": the part before the question mark
// is the command, the rest a URL query. Titles without the prefix are ignored, and so is an
// unknown command.
void OlapWidget::onTitleChanged(const QString &title)
{
    FglForm *fglForm = form();
    if (!title.startsWith(kTitlePrefix) || !fglForm)
        return;
    const QString rest = title.mid(kTitlePrefix.size());
    const qsizetype mark = rest.indexOf(QLatin1Char('?'));
    const QString command = mark < 0 ? rest : rest.left(mark);
    const QUrlQuery query(mark < 0 ? QString() : rest.mid(mark + 1));
    const auto item = [&query](const char *key) {
        // Full decoding turns percent escapes back into characters, so a member name may contain
        // "&" or "=" if the page escaped it.
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    if (command == QLatin1String("drill")) {
        // The fields are filled before the action is sent, so that they already hold the clicked
        // member when the form handles it.
        setFieldValue(QStringLiteral("od_dim"), item("dim"));
        setFieldValue(QStringLiteral("od_ebene"), item("level"));
        setFieldValue(QStringLiteral("od_member"), item("member"));
        fglForm->sendOnAction(QStringLiteral("olap_drill"));
    } else if (command == QLatin1String("drillup")) {
        // The page names only the axis, and the dimension comes from the axes last read. A value
        // other than "row" means the column axis.
        setFieldValue(QStringLiteral("od_dim"),
                      item("axis") == QLatin1String("row") ? m_axes.rowDim : m_axes.colDim);
        fglForm->sendOnAction(QStringLiteral("olap_drillup"));
    } else if (command == QLatin1String("reset")) {
        fglForm->sendOnAction(QStringLiteral("olap_reset"));
    }
}
