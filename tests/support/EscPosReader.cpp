#include "EscPosReader.h"

#include <algorithm>

QStringList EscPosPrint::texts() const
{
    QStringList out;
    for (const Line &l : lines)
        out << l.text;
    return out;
}

const EscPosPrint::Line *EscPosPrint::find(const QString &part) const
{
    for (const Line &l : lines)
        if (l.text.contains(part))
            return &l;
    return nullptr;
}

int EscPosPrint::widest() const
{
    int w = 0;
    for (const Line &l : lines)
        w = std::max(w, l.width());
    return w;
}

namespace {
QString decodeCode128(const QByteArray &data, QStringList &errors)
{
    QString out;
    char set = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c == '{' && i + 1 < data.size()) {
            const char next = data.at(++i);
            if (next == 'A' || next == 'B' || next == 'C')
                set = next;
            else if (next == '{' && set == 'B')
                out += u'{';
            else
                errors << QStringLiteral("CODE128 special {%1").arg(QLatin1Char(next));
            continue;
        }
        if (set == 0) {
            errors << QStringLiteral("CODE128 data without a code set");
            return out;
        }
        if (set == 'C') {
            if (uchar(c) > 99)
                errors << QStringLiteral("CODE128 C value %1").arg(int(uchar(c)));
            out += QStringLiteral("%1").arg(int(uchar(c)), 2, 10, QLatin1Char('0'));
        } else {
            out += QLatin1Char(c);
        }
    }
    return out;
}
} // namespace

EscPosPrint readEscPos(const QByteArray &bytes, std::optional<std::pair<int, int>> rupee)
{
    EscPosPrint p;
    bool bold = false, large = false;
    int align = 0;
    int qrModule = 0, qrCorrection = 0;
    int barcodeWidth = 2;
    QString stored;
    bool haveStored = false;
    EscPosPrint::Line line;
    bool lineStarted = false;

    const auto endLine = [&] {
        if (!lineStarted) {
            line = {};
            line.bold = bold;
            line.large = large;
            line.align = align;
        }
        p.lines << line;
        p.events << QStringLiteral("text");
        line = {};
        lineStarted = false;
    };
    const qsizetype n = bytes.size();
    const auto byteAt = [&](qsizetype i) { return i < n ? int(uchar(bytes.at(i))) : -1; };

    for (qsizetype i = 0; i < n; ++i) {
        const int c = byteAt(i);
        if (c == 0x0a) {
            endLine();
        } else if (c == 0x1b) {
            const int cmd = byteAt(i + 1);
            switch (cmd) {
            case '@':
                ++p.initialisations;
                bold = large = false;
                align = 0;
                p.codePage = 0;
                i += 1;
                break;
            case 'E': bold = byteAt(i + 2) & 1; i += 2; break;
            case 'a': align = byteAt(i + 2) % 48; i += 2; break;
            case 't': p.codePage = byteAt(i + 2); i += 2; break;
            case 'd':
                if (lineStarted)
                    endLine();
                p.fedLines += byteAt(i + 2);
                p.events << QStringLiteral("feed");
                i += 2;
                break;
            case 'p':
                ++p.drawerPulses;
                p.events << QStringLiteral("drawer");
                if (byteAt(i + 2) != 0 && byteAt(i + 2) != 48 && byteAt(i + 2) != 1 && byteAt(i + 2) != 49)
                    p.errors << QStringLiteral("ESC p pin %1").arg(byteAt(i + 2));
                i += 4;
                break;
            default:
                p.errors << QStringLiteral("ESC %1 at %2").arg(cmd).arg(i);
                i += 1;
            }
        } else if (c == 0x1d) {
            const int cmd = byteAt(i + 1);
            if (cmd == '!') {
                large = byteAt(i + 2) == 0x11;
                if (byteAt(i + 2) != 0 && byteAt(i + 2) != 0x11)
                    p.errors << QStringLiteral("GS ! %1").arg(byteAt(i + 2));
                i += 2;
            } else if (cmd == 'V') {
                const int m = byteAt(i + 2);
                if (lineStarted)
                    endLine();
                ++p.cuts;
                p.events << QStringLiteral("cut");
                i += (m == 65 || m == 66) ? 3 : 2;
            } else if (cmd == 'h' || cmd == 'H' || cmd == 'f') {
                i += 2;
            } else if (cmd == 'w') {
                barcodeWidth = byteAt(i + 2);
                if (barcodeWidth < 2 || barcodeWidth > 6)
                    p.errors << QStringLiteral("GS w %1").arg(barcodeWidth);
                i += 2;
            } else if (cmd == 'k') {
                const int m = byteAt(i + 2);
                if (m != 73 && m != 67) {
                    p.errors << QStringLiteral("GS k system %1").arg(m);
                    break;
                }
                const int len = byteAt(i + 3);
                const QByteArray data = bytes.mid(i + 4, len);
                if (data.size() != len)
                    p.errors << QStringLiteral("GS k cut short");
                if (m == 73) {
                    p.barcodes << EscPosPrint::Barcode{decodeCode128(data, p.errors), barcodeWidth, QStringLiteral("CODE128")};
                } else {
                    // The printer adds the check digit to twelve.
                    QString digits = QString::fromLatin1(data);
                    bool numeric = !digits.isEmpty();
                    for (QChar c : digits)
                        numeric = numeric && c.isDigit();
                    if (!numeric || (len != 12 && len != 13))
                        p.errors << QStringLiteral("EAN-13 data %1").arg(digits);
                    if (len == 12) {
                        int sum = 0;
                        for (int k = 0; k < 12; ++k)
                            sum += (digits.at(k).unicode() - u'0') * (k % 2 ? 3 : 1);
                        digits += QChar(u'0' + (10 - sum % 10) % 10);
                    }
                    p.barcodes << EscPosPrint::Barcode{digits, barcodeWidth, QStringLiteral("EAN13")};
                }
                p.events << QStringLiteral("barcode");
                i += 3 + len;
            } else if (cmd == 'v' && byteAt(i + 2) == '0') {
                // GS v 0 m xL xH yL yH: x bytes a row (8 dots each), y rows, the top row first.
                const int m = byteAt(i + 3);
                const int x = byteAt(i + 4) + 256 * byteAt(i + 5);
                const int y = byteAt(i + 6) + 256 * byteAt(i + 7);
                const QByteArray data = bytes.mid(i + 8, qsizetype(x) * y);
                if (m != 0 && m != 48)
                    p.errors << QStringLiteral("GS v 0 mode %1").arg(m);
                if (lineStarted)
                    p.errors << QStringLiteral("raster image inside a line");
                if (x <= 0 || y <= 0 || data.size() != qsizetype(x) * y) {
                    p.errors << QStringLiteral("GS v 0 cut short at %1").arg(i);
                } else {
                    QImage image(x * 8, y, QImage::Format_Grayscale8);
                    for (int r = 0; r < y; ++r)
                        for (int c = 0; c < x * 8; ++c)
                            image.scanLine(r)[c] = (uchar(data.at(r * x + c / 8)) >> (7 - c % 8)) & 1 ? 0 : 255;
                    p.images << image;
                    p.events << QStringLiteral("image");
                }
                i += 7 + qsizetype(x) * y;
            } else if (cmd == '(' && byteAt(i + 2) == 'k') {
                const int len = byteAt(i + 3) + 256 * byteAt(i + 4);
                const QByteArray body = bytes.mid(i + 5, len);
                if (body.size() != len || len < 3 || body.at(0) != 49) {
                    p.errors << QStringLiteral("GS ( k malformed at %1").arg(i);
                    i += 4 + len;
                    continue;
                }
                const int fn = uchar(body.at(1));
                if (fn == 65) {
                    if (uchar(body.at(2)) != 50)
                        p.errors << QStringLiteral("QR model %1").arg(int(uchar(body.at(2))));
                } else if (fn == 67) {
                    qrModule = uchar(body.at(2));
                } else if (fn == 69) {
                    qrCorrection = uchar(body.at(2));
                } else if (fn == 80) {
                    stored = QString::fromUtf8(body.mid(3));
                    haveStored = true;
                } else if (fn == 81) {
                    if (!haveStored)
                        p.errors << QStringLiteral("QR printed with nothing stored");
                    p.qrCodes << EscPosPrint::Qr{stored, qrModule, qrCorrection};
                    p.events << QStringLiteral("qr");
                } else {
                    p.errors << QStringLiteral("GS ( k function %1").arg(fn);
                }
                i += 4 + len;
            } else {
                p.errors << QStringLiteral("GS %1 at %2").arg(cmd).arg(i);
                i += 1;
            }
        } else if (c < 0x20 || c == 0x7f) {
            p.errors << QStringLiteral("control byte %1 at %2").arg(c).arg(i);
        } else {
            if (!lineStarted) {
                line.bold = bold;
                line.large = large;
                line.align = align;
                lineStarted = true;
            }
            if (c < 0x80)
                line.text += QLatin1Char(char(c));
            else if (rupee && rupee->first == p.codePage && rupee->second == c)
                line.text += u'₹';
            else
                line.text += QChar(0xfffd);
        }
    }
    if (lineStarted)
        p.errors << QStringLiteral("text left without a line feed: %1").arg(line.text);
    return p;
}
