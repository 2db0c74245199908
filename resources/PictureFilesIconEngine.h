#pragma once

#include <QIconEngine>
#include <QPixmap>

#include <vector>

// An icon made of picture files, one per size, each decoded the first time a
// size it serves is asked for. The program icon comes in sizes up to 256
// pixels that a start-up never draws, and decoding them all would cost more
// than the rest of the start-up together.
class PictureFilesIconEngine final : public QIconEngine
{
public:
    // Modes and states are not told apart: the program icon has one look.
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    struct Picture {
        QSize size;
        QString fileName;
        QPixmap decoded;
    };
    // The smallest picture that covers size, or the largest when none does.
    Picture* bestFor(const QSize& size);

    std::vector<Picture> pictures_;
};
