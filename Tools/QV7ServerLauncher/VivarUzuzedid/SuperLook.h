#pragma once
// A look object: named bitmaps, a font and access to the scheme colours.
// While one exists it is the process's current look. The controls use the
// scheme, font and bitmap tables directly; this is for code that wants one
// object to hand around.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmap.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace VivarUzuzedid {

class SuperLook {
public:
    SuperLook();
    virtual ~SuperLook();
    SuperLook(const SuperLook&) = delete;
    SuperLook& operator=(const SuperLook&) = delete;

    // The look that exists now, or null.
    static SuperLook* current();

    // Loads a picture and mask pair from resources under the name.
    virtual void loadBitmap(const QString& name, int imageId, int maskId, int width, int height);
    // Stores the bitmap under the name when the name is new (true); an
    // existing entry stays (false, the bitmap is dropped).
    virtual bool addBitmap(const QString& name, std::unique_ptr<CSuperBitmap> bitmap);
    virtual const CSuperBitmap* bitmap(const QString& name) const;
    // The named bitmap's picture in a new image of the given size.
    virtual std::optional<QImage> copyBitmap(const QString& name, int width, int height) const;
    virtual const QFont& font() const;
    // Scheme colours in memory only (unshaded).
    virtual void setColor(int index, ColorRef color);
    virtual ColorRef color(int index) const;
    // A font from a size in tenths of a point and a face name.
    virtual void createFont(int tenthsOfPoint, const QString& face);

    virtual void setButtonColor(ColorRef c);
    virtual ColorRef buttonColor() const;
    virtual void setDetailColor(ColorRef c);
    virtual ColorRef detailColor() const;
    virtual void setItemColor(ColorRef c);
    virtual ColorRef itemColor() const;
    virtual void setBlackTextColor(ColorRef c);
    virtual ColorRef blackTextColor() const;

private:
    std::map<QString, std::unique_ptr<CSuperBitmap>> m_bitmaps;
    QFont m_font;
};

} // namespace VivarUzuzedid
