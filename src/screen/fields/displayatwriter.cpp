/*
 * Writes a text over the labels of one line of a form, from a given column on. write selects the
 * labels by their line property and hands the text to writeLabel by reference, so a label can
 * shorten what the next one receives. With clearLine the label texts are cut off instead, and
 * labels further right leave the grid and are remembered in m_cleared.
 */
#include "screen/fields/displayatwriter.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace {

constexpr const char *lineProperty = "fieldId";
constexpr const char *columnProperty = "posX";
constexpr int noLine = -1;
// A label holding this text ends a DISPLAY AT at once.
constexpr QLatin1StringView overwriteMark("OVR");

// A label without the property yields noLine, which never matches because write refuses negative
// lines.
int labelLine(const QLabel *label)
{
    const QVariant value = label->property(lineProperty);
    return value.isValid() ? value.toInt() : noLine;
}

QGridLayout *gridOf(const QWidget *widget)
{
    return widget && widget->parentWidget() ? qobject_cast<QGridLayout *>(widget->parentWidget()->layout())
                                            : nullptr;
}

} // namespace

DisplayAtWriter::DisplayAtWriter(QWidget *form)
    : m_form(form)
{
}

void DisplayAtWriter::write(int line, int column, bool clearLine, const QString &text)
{
    if (!m_form || line < 0)
        return;
    QString remaining = text;
    const QList<QLabel *> labels = m_form->findChildren<QLabel *>();
    // The list is taken before the loop, so labels created during it are not visited; a destroyed
    // label reads as null.
    QList<QPointer<QLabel>> guarded(labels.cbegin(), labels.cend());
    for (const QPointer<QLabel> &label : std::as_const(guarded)) {
        if (!label || m_cleared.contains(label) || labelLine(label) != line)
            continue;
        if (writeLabel(label, line, column, clearLine, remaining) == Outcome::Stop)
            return;
    }
}

DisplayAtWriter::Outcome DisplayAtWriter::writeLabel(QLabel *label, int line, int column, bool clearLine,
                                                     QString &text)
{
    const int p = label->property(columnProperty).toInt();
    if (column < p) {
        QGridLayout *grid = gridOf(label);
        if (!grid)
            return Outcome::Next;
        if (QLayoutItem *item = grid->itemAtPosition(line, column)) {
            // The cell's own text starts at its first column; a cleared line gets no text.
            auto *cell = qobject_cast<QLabel *>(item->widget());
            if (cell && !clearLine) {
                QString cellText = cell->text();
                // Column 4 in a cell starting at 2 gives 2, so XY turns "abcde" into "abXYe".
                const qsizetype from = column - cell->property(columnProperty).toInt();
                cellText.replace(qBound(qsizetype(0), from, cellText.size()), text.size(), text);
                cell->setText(cellText);
            }
            return Outcome::Next;
        }
        if (p > 1) {
            auto *lead = new QLabel(text.left(p - 1), label->parentWidget());
            grid->addWidget(lead, line, 1, 1, p - 1);
        }
        column = p;
    }

    QString t = label->text();
    if (t == overwriteMark)
        return Outcome::Stop;
    const qsizetype tc = t.size();
    const qsizetype dc = text.size();
    // The column's offset within the label, limited to its text: column 5 in a label starting at 3
    // gives 2, a column past the end gives the text's length.
    const qsizetype o = qBound(qsizetype(0), qsizetype(column - p), tc);

    if (clearLine) {
        if (!t.isEmpty())
            t.truncate(o);
        removeClearedLabels(label, line, column);
    } else if (tc <= 1) {
        // An empty or one-character label takes the whole text, whatever the column.
        t = text;
    } else if (tc < dc) {
        t.replace(o, tc, text.left(tc));
        text.remove(0, tc);
        t.append(text);
    } else {
        // At offset 2, XY turns "abcdef" into "abXYef"; the length stays unless the text runs past
        // the end.
        t.replace(o, dc, text);
    }
    qDebug() << "text after: " << t;
    label->setText(t);
    qDebug() << "column: " << column << " - widget->text(): " << label->text() << " - textCount: " << tc
             << " - displayCount: " << dc;
    return Outcome::Next;
}

void DisplayAtWriter::removeClearedLabels(QLabel *kept, int line, int column)
{
    QGridLayout *grid = gridOf(kept);
    if (!grid)
        return;
    for (int k = qMax(0, column); k < grid->columnCount(); ++k) {
        QLayoutItem *item = grid->itemAtPosition(line, k);
        auto *cleared = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        if (!cleared || cleared == kept)
            continue;
        // Leaving the layout does not detach the label from its parent, so findChildren still
        // returns it. Hiding takes it off the screen, and the entry in m_cleared makes write skip
        // it.
        grid->removeWidget(cleared);
        cleared->hide();
        m_cleared.insert(cleared);
    }
}
