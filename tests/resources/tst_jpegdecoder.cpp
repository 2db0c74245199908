/*
 * Encodes a small striped picture with libjpeg in memory, passes the bytes to DecodeJpeg and
 * checks the result. Intact data must come back with the same size and nearly the same colours.
 * Damaged data, mostly made by cutting or patching one good file, must give a null image and a
 * message. Each test function takes its rows from the _data function of the same name.
 */
#include "resources/JpegDecoder.h"

#include <QTest>
#include <vector>

#include <jpeglib.h>

namespace
{

// Encodes with libjpeg at full quality, so flat blocks keep their colours.
QByteArray Encode(const QImage& image, bool grey)
{
    const QImage source = grey ? image.convertToFormat(QImage::Format_Grayscale8)
                               : image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager goes in before jpeg_create_compress, which may already report through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates the memory itself and sets address and length on
    // finishing; the caller has to free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(source.width());
    info.image_height = static_cast<JDIMENSION>(source.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that field must be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row =
            const_cast<JSAMPROW>(source.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // This copies the bytes, so libjpeg's buffer can be freed afterwards.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    free(buffer);
    return bytes;
}

// Three 8 x 8 blocks side by side, over two rows of blocks.
QImage Blocks(const QVector<QRgb>& colours)
{
    QImage image(8 * colours.size(), 16, QImage::Format_RGB32);
    for (int i = 0; i < colours.size(); ++i)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixel(8 * i + x, y, colours[i]);
    return image;
}

// Lossy coding shifts values a little: in each channel 220 against 226 passes and 220 against 227
// does not.
bool Near(QRgb a, QRgb b)
{
    constexpr int Slack = 6;
    return qAbs(qRed(a) - qRed(b)) <= Slack && qAbs(qGreen(a) - qGreen(b)) <= Slack &&
           qAbs(qBlue(a) - qBlue(b)) <= Slack;
}

const QVector<QRgb> Colours{qRgb(220, 40, 40), qRgb(240, 230, 200), qRgb(30, 60, 160)};

} // namespace

class TestJpegDecoder : public QObject
{
    Q_OBJECT
private slots:
    void decodesSizeAndColours_data();
    void decodesSizeAndColours();
    void damagedDataGivesANullImage_data();
    void damagedDataGivesANullImage();
};

void TestJpegDecoder::decodesSizeAndColours_data()
{
    QTest::addColumn<bool>("grey");

    QTest::newRow("three components") << false;
    QTest::newRow("one grey component") << true;
}

void TestJpegDecoder::decodesSizeAndColours()
{
    QFETCH(bool, grey);

    const QImage original =
        grey ? Blocks(Colours).convertToFormat(QImage::Format_Grayscale8) : Blocks(Colours);
    QString error;
    const QImage decoded = DecodeJpeg(Encode(original, grey), &error);
    QVERIFY2(!decoded.isNull(), qPrintable(error));
    QCOMPARE(decoded.size(), original.size());
    for (int i = 0; i < Colours.size(); ++i) {
        // For i = 1 this is (12, 8), four pixels in from the block's left edge and clear of any
        // blending where two colours meet.
        const QPoint centre(8 * i + 4, 8);
        const QRgb got = decoded.pixel(centre);
        QVERIFY2(Near(got, original.pixel(centre)),
                 qPrintable(QStringLiteral("block %1 is %2").arg(i).arg(QColor(got).name())));
    }
}

void TestJpegDecoder::damagedDataGivesANullImage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QByteArray good = Encode(Blocks(Colours), false);
    QTest::newRow("empty") << QByteArray() << "no data";
    QTest::newRow("not a picture") << QByteArray("Mib ID needed!!!") << "Not a JPEG";
    // The start marker and the JFIF segment take 20 bytes, so 40 bytes end inside the segment
    // after them.
    QTest::newRow("cut in the header") << good.left(40) << "Premature end";
    QTest::newRow("cut in the scan") << good.left(good.size() - 60) << "";
    // The two bytes dropped are the end marker, FF D9.
    QTest::newRow("no end marker") << good.left(good.size() - 2) << "Premature end";
    QByteArray noFrame = good;
    // Both markers are followed by a length, so the decoder skips the frame header as a comment
    // and reaches the scan without a frame. Scan data cannot hold this pair, as a data byte FF is
    // followed by 00 there.
    noFrame.replace(QByteArray("\xff\xc0", 2), QByteArray("\xff\xfe", 2));
    QTest::newRow("frame header made a comment") << noFrame << "";
    // Height and width follow the precision byte of the frame header.
    QByteArray huge = good;
    // Marker (2 bytes), length (2) and precision (1) come before the height, hence frame + 5; EA60
    // is 60000.
    const int frame = huge.indexOf(QByteArray("\xff\xc0", 2));
    huge.replace(frame + 5, 4, QByteArray("\xea\x60\xea\x60", 4));
    QTest::newRow("claims 60000 x 60000 pixels") << huge << "too large";
}

void TestJpegDecoder::damagedDataGivesANullImage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    QString error;
    const QImage decoded = DecodeJpeg(bytes, &error);
    QVERIFY(decoded.isNull());
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_MAIN(TestJpegDecoder)
#include "tst_jpegdecoder.moc"
