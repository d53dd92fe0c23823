#include "forms/navigation/fieldwalk.h"

namespace FieldWalk {

namespace {

// Fields first..last ascending: BEFORE of each (of first only when asked), then its AFTER (of last only
// when asked).
void forward(QList<Step> &steps, int first, int last, bool firstBefore, bool lastAfter)
{
    for (int field = first; field <= last; ++field) {
        if (field != first || firstBefore)
            steps.append({field, Fgl::BeforeField});
        if (field != last || lastAfter)
            steps.append({field, Fgl::AfterField});
    }
}

// Fields first..last descending: the AFTER of the field being left (current), the BEFORE of each other
// field (of first only when asked).
void backward(QList<Step> &steps, int first, int last, int current, bool firstBefore)
{
    for (int field = first; field >= last; --field) {
        if (field != first || firstBefore)
            steps.append({field, Fgl::BeforeField});
        if (field == current)
            steps.append({field, Fgl::AfterField});
    }
}

} // namespace

QList<Step> jump(int from, int to, int count, bool wrap)
{
    QList<Step> steps;
    if (from < 0 || to < 0 || from >= count || to >= count)
        return steps;
    const double half = count / 2.0;
    if (from < to) {
        if (half > to - from || !wrap) {
            forward(steps, from, to, false, false);
        } else {
            backward(steps, from, 0, from, false);
            backward(steps, count - 1, to, from, true);
        }
    } else if (half >= from - to || !wrap) {
        backward(steps, from, to, from, false);
    } else {
        forward(steps, from, count - 1, false, true);
        forward(steps, 0, to, true, false);
    }
    return steps;
}

} // namespace FieldWalk
