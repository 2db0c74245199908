/*
 * Serves an icon from a list of picture files, each registered with its size. The calls for a
 * size, a pixmap or a painting all choose their file through the same search, so they agree on
 * which picture is used. A file is read the first time a pixmap needs it, and its pixels stay in
 * the list entry, so later requests only scale them.
 */
#include "resources/PictureFilesIconEngine.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

void PictureFilesIconEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode,
                                     QIcon::State)
{
    pictures_.push_back({size, fileName, {}});
}

PictureFilesIconEngine::Picture* PictureFilesIconEngine::bestFor(const QSize& size)
{
    // With squares of 16, 32 and 48, a request for 24 takes 16 first for want of another, then 32
    // because it covers, and passes over 48 for its larger area; a request for 64 ends at 48. The
    // pointer leads into the vector, so it holds only until the next addFile.
    Picture* best = nullptr;
    for (Picture& picture : pictures_) {
        const bool covers =
            picture.size.width() >= size.width() && picture.size.height() >= size.height();
        const bool bestCovers = best != nullptr && best->size.width() >= size.width() &&
                                best->size.height() >= size.height();
        const qint64 area = qint64(picture.size.width()) * picture.size.height();
        const qint64 bestArea =
            best == nullptr ? 0 : qint64(best->size.width()) * best->size.height();
        if (best == nullptr || (covers && (!bestCovers || area < bestArea)) ||
            (!covers && !bestCovers && area > bestArea))
            best = &picture;
    }
    return best;
}

QSize PictureFilesIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    const Picture* best = bestFor(size);
    if (best == nullptr)
        return {};
    // Never larger than asked for, as a picture is scaled down to fit.
    return best->size.width() > size.width() || best->size.height() > size.height()
               ? best->size.scaled(size, Qt::KeepAspectRatio)
               : best->size;
}

QPixmap PictureFilesIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    Picture* best = bestFor(size);
    if (best == nullptr)
        return {};
    // A read that fails leaves the pixmap null, so the next request tries the file again.
    if (best->decoded.isNull()) {
        // WORKAROUND: a reader left to find the format itself loads every
        // image plugin installed to ask it first, even for a format Qt
        // reads itself; the file's suffix names the format.
        QImageReader reader(best->fileName, QFileInfo(best->fileName).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        best->decoded = QPixmap::fromImage(reader.read());
    }
    // The fitting size already keeps the aspect ratio, so the scaling below may ignore it and hit
    // that size exactly. The full-size picture stays stored, and each scaling starts from it.
    const QSize fitting = actualSize(size, mode, state);
    return best->decoded.size() == fitting
               ? best->decoded
               : best->decoded.scaled(fitting, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PictureFilesIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                   QIcon::State state)
{
    // The pixmap is asked for in device pixels: a 16 x 16 rectangle at ratio 2 gets 32 x 32
    // pixels, drawn into the same rectangle.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

QList<QSize> PictureFilesIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const Picture& picture : pictures_)
        sizes.append(picture.size);
    return sizes;
}

QIconEngine* PictureFilesIconEngine::clone() const
{
    // The copy takes along the pictures decoded so far; QPixmap shares its data, so no pixels are
    // duplicated.
    return new PictureFilesIconEngine(*this);
}

QString PictureFilesIconEngine::key() const
{
    return QStringLiteral("PictureFilesIconEngine");
}
