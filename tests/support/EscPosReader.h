#pragma once
// Reads ESC/POS bytes back as a printer would print them: lines with their style, QR codes,
// barcodes, cuts and drawer pulses. Anything it does not know is an error, so a test that
// checks `errors` is empty also checks the stream is well formed.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct EscPosPrint {
    struct Line {
        QString text;
        bool bold = false;  // its first character was bold
        bool large = false; // double width and height
        int align = 0;      // 0 left, 1 centre, 2 right
        // Columns the line takes on the paper.
        int width() const { return int(text.size()) * (large ? 2 : 1); }
    };
    struct Qr {
        QString payload;
        int moduleSize = 0;
        int correction = 0; // 48 L, 49 M, 50 Q, 51 H
    };
    struct Barcode {
        QString data;       // decoded: code set C pairs as digits; an EAN-13 with its check digit
        int moduleWidth = 0;
        QString symbology;  // "CODE128" or "EAN13"
    };

    QList<Line> lines;
    QList<Qr> qrCodes;      // stored and printed
    QList<Barcode> barcodes;
    QList<QImage> images;   // raster images (GS v 0), black on white, one pixel a dot
    int initialisations = 0;
    int codePage = 0;
    int cuts = 0;
    int drawerPulses = 0;
    int fedLines = 0;
    // What happened in order: "text", "qr", "barcode", "image", "cut", "drawer", "feed".
    QStringList events;
    QStringList errors;

    QStringList texts() const;
    // The first line holding `part`; null when none does.
    const Line *find(const QString &part) const;
    int widest() const;
};

// `rupee`: the code page and byte that stand for "₹"; other bytes above 0x7f read as U+FFFD.
EscPosPrint readEscPos(const QByteArray &bytes, std::optional<std::pair<int, int>> rupee = std::nullopt);
