#include "resources/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace
{

// Far beyond any texture; a header that claims more is not believed, rather
// than reserving gigabytes for it.
constexpr unsigned long MaxPixels = 1ul << 24;

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOut(j_common_ptr info)
{
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->jump, 1);
}

// libjpeg only warns about a cut-off or corrupt scan and fills the rest
// with grey; a picture patched like that is as damaged as one it rejects.
void FailOnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        JumpOut(info);
}

// Everything between setjmp and a possible longjmp is plain C data, so
// jumping out skips no destructor.
bool DecodeInto(const QByteArray& bytes, QImage& image, ErrorTrap& trap)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = JumpOut;
    trap.manager.emit_message = FailOnWarning;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const unsigned long pixels = static_cast<unsigned long>(info.output_width) * info.output_height;
    if (pixels <= MaxPixels)
        image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                       QImage::Format_RGB888);
    if (image.isNull()) {
        std::snprintf(trap.message, sizeof trap.message, "picture of %lu pixels is too large",
                      pixels);
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& bytes, QString* error)
{
    if (bytes.isEmpty()) {
        *error = QStringLiteral("no data");
        return {};
    }
    QImage image;
    ErrorTrap trap;
    if (!DecodeInto(bytes, image, trap)) {
        *error = QString::fromLocal8Bit(trap.message);
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}
