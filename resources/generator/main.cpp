// Draws every picture of the program into the folder given as its argument
// (the resources folder). The same program always draws the same bytes.
#include "IconSizes.h"
#include "resources/generator/BmpWriter.h"
#include "resources/generator/Glyphs.h"
#include "resources/generator/Icon.h"
#include "resources/generator/JpegWriter.h"
#include "resources/generator/Paper.h"

#include <QDir>
#include <cstdio>

namespace
{

constexpr int PaperQuality = 90;

// Hands its argument back, so a call can report a failure and feed the overall result at once.
bool Check(bool written, const QString& path)
{
    if (!written)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCES_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder is already there, so the program can be run again over
    // its earlier output.
    if (!root.mkpath(QStringLiteral("pictures")) || !root.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "cannot make the picture folders in %s\n", argv[1]);
        return 1;
    }
    const auto picture = [&](const char* name) {
        return root.filePath(QStringLiteral("pictures/") + QLatin1String(name));
    };

    bool ok =
        Check(WriteJpeg(PaperGrain(), picture("paper.jpg"), PaperQuality), picture("paper.jpg"));
    // The names must match those GlyphStrip opens in resources/Pictures.cpp.
    const struct {
        const char* name;
        QImage (*draw)();
    } glyphs[] = {
        {"pointleft.bmp", PointLeftStrip},
        {"pointup.bmp", PointUpStrip},
        {"pointright.bmp", PointRightStrip},
        {"question.bmp", QuestionStrip},
    };
    // Check stands to the left of &&, so each picture is still written after an earlier failure;
    // the other way round, a false ok would skip the rest.
    for (const auto& glyph : glyphs)
        ok = Check(WriteBmp16(glyph.draw(), picture(glyph.name)), picture(glyph.name)) && ok;
    // ProgramIcon goes through the same IconSides and builds the same names, such as icons/16.png,
    // so a side added there is both drawn here and looked up by the program.
    for (int side : IconSides) {
        const QString path = root.filePath(QStringLiteral("icons/%1.png").arg(side));
        ok = Check(ProgramIconAt(side).save(path, "PNG"), path) && ok;
    }
    return ok ? 0 : 1;
}
