#pragma once
#include "lists/SectionRowsModel.h"
#include <QList>
#include <QString>
#include <QStringList>

// Figures of the till's layout: where it switches to the narrow form, how many cards a grid
// row holds, and where each category's section begins.
namespace TillLayout {

inline constexpr double kWideAbove = 900;      // window width
inline constexpr double kSectionTitle = 40;
inline constexpr double kSpacing = 6;          // between rows and between columns
inline constexpr double kSideMargins = 16;     // left and right together
inline constexpr double kSectionBottom = 16;
inline constexpr double kTail = 300;           // room to scroll the last cards clear of the cart sheet
inline constexpr double kCardAspect = 0.72;    // width / height
inline constexpr double kHighlightLead = 50;   // a section is current this far before it reaches the top

bool isWide(double windowWidth);
int columns(double gridWidth);
double cardWidth(double gridWidth);
double cardHeight(double gridWidth);
// Height of a section of `count` products (title, rows, bottom margin).
double sectionHeight(double gridWidth, int count);
// Scroll offset at which each section begins, in order.
QList<double> sectionOffsets(double gridWidth, const QList<int> &sectionSizes);
// The section to highlight at scroll offset y: the one with o(c) − 50 ≤ y < o(next) − 50;
// -1 when there is none.
int sectionAt(const QList<double> &offsets, double y);
// The same figures for the rows the grid's list view draws.
SectionRowsModel::Layout drawnRows();

} // namespace TillLayout
