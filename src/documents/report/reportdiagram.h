#pragma once

#include <QString>
#include <QStringList>

// The data of one report diagram, collected from the rows of the data file, in the order of the rows.
struct ReportDiagram
{
    enum class Kind { None, Bar, Pie };

    Kind kind = Kind::None;
    // Bar: one text per row, the two series values joined by "|"; a category label per row; the series
    // names (the first two name the two bar series).
    QStringList rows;
    QStringList categories;
    QStringList seriesNames;
    // Pie: a label and a value text in the German number notation per slice.
    QStringList sliceLabels;
    QStringList sliceValues;
};

// Draws a report diagram and saves it as documentFolder/Pictures/pictureName (JPEG). Implemented in the
// widget layers; called from the report job's thread, it returns when the picture is written or has
// failed.
class IDiagramRenderer
{
public:
    virtual ~IDiagramRenderer() = default;
    virtual bool render(const ReportDiagram &diagram, const QString &documentFolder,
                        const QString &pictureName) = 0;
};

// The process-wide link to the diagram renderer, registered at start-up. Callable from any thread.
class DiagramRendererLink
{
public:
    static void set(IDiagramRenderer *renderer);
    static IDiagramRenderer *get();

    // False, with a failure line, while no renderer is registered.
    static bool render(const ReportDiagram &diagram, const QString &documentFolder,
                       const QString &pictureName);

    DiagramRendererLink() = delete;
};
