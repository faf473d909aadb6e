#include "labels/LabelSheet.h"

QRectF LabelSheet::slotRect(int slot) const
{
    if (columns <= 0 || slot < 0)
        return {};
    const int row = slot / columns;
    const int column = slot % columns;
    return {left + column * pitchX, top + row * pitchY, labelWidth, labelHeight};
}

const QList<LabelSheet> &LabelSheet::all()
{
    // The figures the makers print on the packs (Avery's and the many compatible sheets);
    // margins centre the grid on the paper.
    static const QList<LabelSheet> sheets{
        {QStringLiteral("L7160"), QStringLiteral("21 per sheet · 63.5 × 38.1 mm (3 × 7, L7160)"), 3, 7, 63.5, 38.1,
         7.25, 15.15, 66.0, 38.1},
        {QStringLiteral("3474"), QStringLiteral("24 per sheet · 70 × 37 mm (3 × 8, 3474)"), 3, 8, 70, 37, 0, 0.5, 70,
         37},
        {QStringLiteral("L7654"), QStringLiteral("40 per sheet · 45.7 × 25.4 mm (4 × 10, L7654)"), 4, 10, 45.7, 25.4,
         9.7, 21.5, 48.3, 25.4},
        {QStringLiteral("L7651"), QStringLiteral("65 per sheet · 38.1 × 21.2 mm (5 × 13, L7651)"), 5, 13, 38.1, 21.2,
         4.75, 10.7, 40.6, 21.2},
    };
    return sheets;
}

std::optional<LabelSheet> LabelSheet::byId(const QString &id)
{
    for (const LabelSheet &s : all())
        if (s.id.compare(id, Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

namespace LabelPlacement {

QList<Place> places(const LabelSheet &sheet, int count, int skip)
{
    QList<Place> out;
    const int per = sheet.perPage();
    if (per <= 0 || count <= 0)
        return out;
    skip = ((skip % per) + per) % per;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int n = skip + i;
        out.append({n / per, n % per, sheet.slotRect(n % per)});
    }
    return out;
}

int pageCount(const LabelSheet &sheet, int count, int skip)
{
    const int per = sheet.perPage();
    if (per <= 0 || count <= 0)
        return 0;
    skip = ((skip % per) + per) % per;
    return (skip + count + per - 1) / per;
}

} // namespace LabelPlacement
