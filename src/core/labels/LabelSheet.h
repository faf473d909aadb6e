#pragma once
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// A4 sheets of self-adhesive labels: the grids sold for shelf and barcode labels, and where
// each label of a print run falls.
struct LabelSheet {
    QString id;   // kept in preferences
    QString name; // as the user picks it
    int columns = 0;
    int rows = 0;
    double labelWidth = 0; // millimetres
    double labelHeight = 0;
    double left = 0; // from the paper's edges to the first label
    double top = 0;
    double pitchX = 0; // from one label's left edge to the next one's
    double pitchY = 0;

    static constexpr double kPaperWidth = 210;
    static constexpr double kPaperHeight = 297;

    int perPage() const { return columns * rows; }
    // Slot 0 is the top left label, then along the row.
    QRectF slotRect(int slot) const;

    // The grids offered, in the order offered.
    static const QList<LabelSheet> &all();
    static std::optional<LabelSheet> byId(const QString &id);
};

namespace LabelPlacement {

struct Place {
    int page = 0;
    int slot = 0;
    QRectF rect; // millimetres from the paper's top left corner
};
// Where `count` labels go, the first `skip` slots of the first sheet left empty (a sheet
// already partly used); skip is taken modulo the sheet's labels.
QList<Place> places(const LabelSheet &sheet, int count, int skip = 0);
int pageCount(const LabelSheet &sheet, int count, int skip = 0);

} // namespace LabelPlacement
