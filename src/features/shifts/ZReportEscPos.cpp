#include "ZReportEscPos.h"

namespace ZReportEscPos {
QByteArray render(const ZReport &report, const EscPos::Format &format)
{
    EscPos::Document doc(format);
    doc.heading(report.title);
    for (const QString &line : report.header)
        doc.text(line, {.align = EscPos::Align::Centre});
    for (const ZReport::Section &section : report.sections) {
        doc.rule();
        doc.text(section.title, {.bold = true});
        for (const ZReport::Row &row : section.rows)
            doc.row(row.label, row.value, {.bold = row.strong});
    }
    doc.rule().feed().cut();
    return doc.bytes();
}
} // namespace ZReportEscPos
