#include "pos/TillLayout.h"
#include <cmath>

namespace TillLayout {

bool isWide(double windowWidth)
{
    return windowWidth > kWideAbove;
}

int columns(double gridWidth)
{
    if (gridWidth < 360)
        return 3;
    if (gridWidth < 600)
        return 4;
    if (gridWidth < 900)
        return 5;
    return 6;
}

double cardWidth(double gridWidth)
{
    const int c = columns(gridWidth);
    return std::max(0.0, (gridWidth - kSideMargins - (c - 1) * kSpacing) / c);
}

double cardHeight(double gridWidth)
{
    return cardWidth(gridWidth) / kCardAspect;
}

double sectionHeight(double gridWidth, int count)
{
    const int c = columns(gridWidth);
    const int rows = (count + c - 1) / c;
    const double cards = rows > 0 ? cardHeight(gridWidth) * rows + (rows - 1) * kSpacing : 0;
    return kSectionTitle + cards + kSectionBottom;
}

QList<double> sectionOffsets(double gridWidth, const QList<int> &sectionSizes)
{
    QList<double> out;
    out.reserve(sectionSizes.size());
    double sum = 0;
    for (int count : sectionSizes) {
        out.append(sum);
        sum += sectionHeight(gridWidth, count);
    }
    return out;
}

int sectionAt(const QList<double> &offsets, double y)
{
    for (int i = 0; i < offsets.size(); ++i) {
        const double next = i + 1 < offsets.size() ? offsets[i + 1] : INFINITY;
        if (offsets[i] - kHighlightLead <= y && y < next - kHighlightLead)
            return i;
    }
    return -1;
}

SectionRowsModel::Layout drawnRows()
{
    return {&columns, &cardWidth, &cardHeight, kSectionTitle, kSpacing, kSectionBottom, kTail};
}

} // namespace TillLayout
