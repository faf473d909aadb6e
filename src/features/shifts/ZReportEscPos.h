#pragma once
#include "models/ZReport.h"
#include "print/EscPos.h"
#include <QByteArray>

// A shift's report as a thermal printer prints it: the same sections and rows as the screen
// and the PDF, fitted to the paper's columns, then fed and cut.
namespace ZReportEscPos {
QByteArray render(const ZReport &report, const EscPos::Format &format);
}
