#include "resources/Pictures.h"

#include "IconSizes.h"
#include "resources/PictureFilesIconEngine.h"
#include "resources/TextureLoader.h"

// A static library's resources are only linked in when asked for by name;
// outside any namespace, as the resource's init function is global.
static void EnsureResources()
{
    static bool registered = false;
    if (!registered) {
        Q_INIT_RESOURCE(resources);
        registered = true;
    }
}

// Decoded once, so a damaged texture is reported once.
QImage PaperTexture()
{
    EnsureResources();
    static const QImage texture = LoadTexture(QStringLiteral(":/pictures/paper.jpg"));
    return texture;
}

QImage GlyphStrip(Glyph glyph)
{
    EnsureResources();
    switch (glyph) {
    case Glyph::PointLeft:
        return QImage(QStringLiteral(":/pictures/pointleft.bmp"));
    case Glyph::PointUp:
        return QImage(QStringLiteral(":/pictures/pointup.bmp"));
    case Glyph::PointRight:
        return QImage(QStringLiteral(":/pictures/pointright.bmp"));
    case Glyph::Question:
        return QImage(QStringLiteral(":/pictures/question.bmp"));
    }
    return {};
}

QIcon ProgramIcon(int largestSide)
{
    EnsureResources();
    QIcon icon(new PictureFilesIconEngine);
    for (int side : IconSides)
        if (side <= largestSide)
            icon.addFile(QStringLiteral(":/icons/%1.png").arg(side), QSize(side, side));
    return icon;
}
