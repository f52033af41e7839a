#pragma once
// The sizes of a two-part splitter's parts as the settings keep them: the
// info panel beside the list, the notes panel under the info pages.
#include <QList>
#include <QSplitter>

// The part's size; fallback while the splitter has none to give.
inline int SplitterPartSize(const QSplitter* splitter, int index, int fallback)
{
    const QList<int> sizes = splitter ? splitter->sizes() : QList<int>();
    return index < sizes.size() && sizes[index] > 0 ? sizes[index] : fallback;
}

// The part gets size, the other part the rest of what the two hold.
inline void SetSplitterPartSize(QSplitter* splitter, int index, int size)
{
    if (!splitter || splitter->count() < 2)
        return;
    QList<int> sizes = splitter->sizes();
    if (sizes.size() < 2)
        return;
    const int available = sizes[0] + sizes[1];
    sizes[index] = size;
    sizes[1 - index] = qMax(1, available - size);
    splitter->setSizes(sizes);
}
