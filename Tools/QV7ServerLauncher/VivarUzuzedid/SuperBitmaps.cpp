/*
 * Keeps one bitmap per integer key in a single process-wide table that is never freed. Both ways
 * of registering end in the overload taking images, which builds a new bitmap and destroys the one
 * stored before, so a pointer from bitmap() holds only until its key is registered again.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

namespace VivarUzuzedid {

SuperBitmaps::SuperBitmaps()
{
    for (int key = 0; key < NoBitmap; ++key)
        m_bitmaps[key] = nullptr;
}

SuperBitmaps& SuperBitmaps::instance(bool checkForChanges)
{
    static SuperBitmaps* table = new SuperBitmaps();
    if (checkForChanges)
        SuperColors::instance(true);
    return *table;
}

bool SuperBitmaps::registerBitmap(int key, int imageId, int maskId, int width, int height)
{
    return registerBitmap(key, loadResourceBitmap(imageId, width, height),
                          loadResourceBitmap(maskId, width, height));
}

bool SuperBitmaps::registerBitmap(int key, const QImage& image, const QImage& mask)
{
    auto bitmap = std::make_unique<CSuperBitmap>();
    // The picture goes first, since setImage drops the mask.
    bitmap->setImage(image);
    bitmap->setMask(mask);
    m_bitmaps[key] = std::move(bitmap);
    return true;
}

const CSuperBitmap* SuperBitmaps::bitmap(int key) const
{
    const auto it = m_bitmaps.find(key);
    return it == m_bitmaps.end() ? nullptr : it->second.get();
}

} // namespace VivarUzuzedid
