/*
 * Keeps bitmaps by name and one font per object, while colours are passed straight through to the
 * shared SuperColors scheme. Setting a colour on one look therefore shows in every other. The
 * newest look constructed is the current one, tracked by a plain pointer that does not own it.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperLook.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"

#include <QPainter>

namespace VivarUzuzedid {

namespace {
SuperLook* g_current = nullptr;
}

SuperLook::SuperLook()
{
    createFont(80, QStringLiteral("MS Shell Dlg"));
    g_current = this;
}

SuperLook::~SuperLook()
{
    // A newer look may have replaced this one, and its registration must survive. An older look
    // that still exists is not put back.
    if (g_current == this)
        g_current = nullptr;
}

SuperLook* SuperLook::current()
{
    return g_current;
}

void SuperLook::loadBitmap(const QString& name, int imageId, int maskId, int width, int height)
{
    auto bitmap = std::make_unique<CSuperBitmap>();
    bitmap->setImage(loadResourceBitmap(imageId, width, height));
    bitmap->setMask(loadResourceBitmap(maskId, width, height));
    addBitmap(name, std::move(bitmap));
}

bool SuperLook::addBitmap(const QString& name, std::unique_ptr<CSuperBitmap> bitmap)
{
    // The first bitmap under a name wins, so pointers already returned by bitmap() stay valid for
    // the life of the look.
    return m_bitmaps.try_emplace(name, std::move(bitmap)).second;
}

const CSuperBitmap* SuperLook::bitmap(const QString& name) const
{
    const auto it = m_bitmaps.find(name);
    return it == m_bitmaps.end() ? nullptr : it->second.get();
}

std::optional<QImage> SuperLook::copyBitmap(const QString& name, int width, int height) const
{
    const CSuperBitmap* source = bitmap(name);
    if (!source || !source->hasImage() || width <= 0 || height <= 0)
        return std::nullopt;
    QImage copy(width, height, QImage::Format_RGB32);
    // A new QImage starts with undefined pixels, so it is filled before drawing.
    copy.fill(Qt::black);
    QPainter painter(&copy);
    source->drawStretched(painter, 0, 0, width, height);
    return copy;
}

const QFont& SuperLook::font() const
{
    return m_font;
}

void SuperLook::setColor(int index, ColorRef color)
{
    SuperColors::instance(false).setColor(index, color);
}

ColorRef SuperLook::color(int index) const
{
    return SuperColors::instance(true).color(index);
}

// Rounds to the nearest pixel: 720 is 72 points per inch times ten, and 360 is half of that. The
// constructor's 80 gives (7680 + 360) / 720 = 11 pixels.
void SuperLook::createFont(int tenthsOfPoint, const QString&)
{
    // Every face of the look is the library's family; 96 dots per inch.
    m_font = makeFont((tenthsOfPoint * 96 + 360) / 720, false);
}

// These pairs go through the virtual setColor and color, so overriding those two changes them as
// well.
void SuperLook::setButtonColor(ColorRef c) { setColor(ButtonColor, c); }
ColorRef SuperLook::buttonColor() const { return color(ButtonColor); }
void SuperLook::setDetailColor(ColorRef c) { setColor(DetailColor, c); }
ColorRef SuperLook::detailColor() const { return color(DetailColor); }
void SuperLook::setItemColor(ColorRef c) { setColor(ItemColor, c); }
ColorRef SuperLook::itemColor() const { return color(ItemColor); }
void SuperLook::setBlackTextColor(ColorRef c) { setColor(BlackTextColor, c); }
ColorRef SuperLook::blackTextColor() const { return color(BlackTextColor); }

} // namespace VivarUzuzedid
