/*
 * Builds the whole BMP in memory, headers, palette and pixel rows in turn, and writes it in one
 * go. The rows are packed first because the headers record their size. Numbers of more than one
 * byte go through the little-endian helpers, so the host's byte order does not matter.
 */
#include "resources/generator/BmpWriter.h"

#include <QFile>
#include <QtEndian>

namespace
{

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int PaletteEntries = 16;

void PutLe16(QByteArray& bytes, int value)
{
    char le[2];
    qToLittleEndian<quint16>(static_cast<quint16>(value), le);
    bytes.append(le, 2);
}

void PutLe32(QByteArray& bytes, qint64 value)
{
    char le[4];
    qToLittleEndian<quint32>(static_cast<quint32>(value), le);
    bytes.append(le, 4);
}

// Rows are stored bottom-up, two pixels a byte, padded to four bytes.
QByteArray PixelRows(const QImage& image)
{
    // A width of 32 gives 16 bytes, already a multiple of four; a width of 5 needs 3 bytes and is
    // padded to 4.
    const int rowBytes = ((image.width() + 1) / 2 + 3) / 4 * 4;
    QByteArray rows;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        const uchar* indexes = image.constScanLine(y);
        // The even pixel takes the high half of its byte and the odd one the low half, so indexes
        // 1 and 2 make 0x12.
        for (int x = 0; x < image.width(); ++x)
            row[x / 2] = static_cast<char>(row[x / 2] | (indexes[x] & 0x0f) << (x % 2 ? 0 : 4));
        rows.append(row);
    }
    return rows;
}

} // namespace

bool WriteBmp16(const QImage& image, const QString& path)
{
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() > PaletteEntries)
        return false;
    const QByteArray rows = PixelRows(image);
    // The palette is written with sixteen entries whatever the image uses, so the pixels start at
    // 14 + 40 + 64 = 118.
    const int dataOffset = FileHeaderSize + InfoHeaderSize + PaletteEntries * 4;

    QByteArray bytes("BM");
    PutLe32(bytes, dataOffset + rows.size());
    PutLe32(bytes, 0);
    PutLe32(bytes, dataOffset);
    PutLe32(bytes, InfoHeaderSize);
    PutLe32(bytes, image.width());
    PutLe32(bytes, image.height());
    PutLe16(bytes, 1);
    PutLe16(bytes, 4);
    PutLe32(bytes, 0);
    PutLe32(bytes, rows.size());
    PutLe32(bytes, 2835);
    PutLe32(bytes, 2835);
    PutLe32(bytes, PaletteEntries);
    PutLe32(bytes, 0);
    for (int i = 0; i < PaletteEntries; ++i) {
        // Entries past the image's own colours become zeros, which keeps the offset above true.
        const QRgb colour = i < image.colorCount() ? image.color(i) : 0;
        const char quad[4] = {static_cast<char>(qBlue(colour)), static_cast<char>(qGreen(colour)),
                              static_cast<char>(qRed(colour)), 0};
        bytes.append(quad, 4);
    }
    bytes.append(rows);

    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
