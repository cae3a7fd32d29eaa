#pragma once
// A picture with an optional mask (black where the picture shows, white
// where the background shows through), kept as one image with alpha, and
// its drawing operations.

#include <QImage>
#include <QRect>

class QPainter;

namespace VivarUzuzedid {

class CSuperBitmap {
public:
    // Replaces the picture; the bitmap has no mask afterwards.
    void setImage(const QImage& image);
    void setMask(const QImage& mask);
    bool hasImage() const { return !m_image.isNull(); }
    bool hasMask() const { return !m_mask.isNull(); }
    const QImage& image() const { return m_image; }

    // The whole picture scaled into the rectangle, opaque (nearest pixel).
    // 0 without a picture.
    int drawStretched(QPainter& painter, int x, int y, int width, int height) const;
    // The picture in its own size through its mask. 0 without picture or
    // mask.
    int drawTransparent(QPainter& painter, int x, int y) const;
    // Smaller rectangle: stretched into it; otherwise transparent, centred.
    void drawInRect(QPainter& painter, const QRect& rect) const;
    // Takes percent off the saturation of every pixel.
    void desaturate(int percent);

private:
    void compose();

    QImage m_image;  // opaque RGB32
    QImage m_mask;
    QImage m_masked; // the picture with the mask as alpha
};

// Where registerBitmap finds a resource id's picture: ":/bitmaps/<id>".
QImage loadResourceBitmap(int resourceId, int width, int height);

} // namespace VivarUzuzedid
