#pragma once
// A file that is not text: a 64x64 picture as the bytes of a PNG file, for the readers that must
// refuse it whatever its name says.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

inline QByteArray pngPictureBytes() {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
