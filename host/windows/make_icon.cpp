// Renders the logo into a Windows icon file with the sizes Windows asks for: 32-bit bitmaps up
// to 64 pixels (every Windows reads those) and a PNG for 256 (Explorer's large views).
//   quivo_make_icon logo.svg quivo.ico
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

namespace {
constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

template <typename T> void put(QByteArray &out, T value)
{
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof(little));
}

QByteArray bitmapEntry(const QImage &image) // straight (not premultiplied) ARGB32
{
    const int size = image.width();
    const int maskStride = ((size + 31) / 32) * 4;
    QByteArray out;
    put<quint32>(out, 40);       // header size
    put<qint32>(out, size);
    put<qint32>(out, size * 2);  // colour rows plus mask rows
    put<quint16>(out, 1);        // planes
    put<quint16>(out, 32);       // bits per pixel
    put<quint32>(out, 0);        // uncompressed
    put<quint32>(out, quint32(size * size * 4 + maskStride * size));
    for (int i = 0; i < 4; ++i)
        put<quint32>(out, 0);
    for (int y = size - 1; y >= 0; --y) { // bottom-up
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            put<quint32>(out, line[x]); // 0xAARRGGBB: B, G, R, A in the file
    }
    // The AND mask, for renderers that ignore alpha: 1 where fully transparent.
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s logo.svg out.ico\n", argv[0]);
        return 2;
    }
    QSvgRenderer logo(QString::fromLocal8Bit(argv[1]));
    if (!logo.isValid()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    QList<QByteArray> images;
    for (int size : kSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        logo.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        if (size >= 256) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            images << png;
        } else {
            images << bitmapEntry(image.convertToFormat(QImage::Format_ARGB32));
        }
    }
    QByteArray ico;
    put<quint16>(ico, 0);
    put<quint16>(ico, 1); // icon
    put<quint16>(ico, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        ico.append(char(size >= 256 ? 0 : size)); // 0 stands for 256
        ico.append(char(size >= 256 ? 0 : size));
        ico.append(char(0)); // no palette
        ico.append(char(0));
        put<quint16>(ico, 1);  // planes
        put<quint16>(ico, 32); // bits per pixel
        put<quint32>(ico, quint32(images[i].size()));
        put<quint32>(ico, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        ico.append(image);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
