/*
 * Converts the image to packed RGB and feeds it to libjpeg row by row, writing through a C file
 * stream.
 */
#include "resources/generator/JpegWriter.h"

#include <QFile>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

bool WriteJpeg(const QImage& image, const QString& path, int quality)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;

    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be set before the struct is created, as creating it can already
    // report an error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above and would overwrite a quality set earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closing flushes the buffered bytes, so a full disk may show only here.
    return std::fclose(out) == 0;
}
