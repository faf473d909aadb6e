/*
 * Checks trimmed text against a strict pattern before converting it, so the pattern decides which
 * spellings count and the conversion only has to report values out of range.
 */
#include "format/NumberText.h"
#include <QRegularExpression>
#include <cmath>

namespace NumberText {

std::optional<double> decimal(const QString &text, Form form)
{
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    static const QRegularExpression scientific(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!(form == Form::Plain ? plain : scientific).match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> integer(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    // Twenty nines pass the pattern but not the conversion, which clears ok.
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace NumberText
