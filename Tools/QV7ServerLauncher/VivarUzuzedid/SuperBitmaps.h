#pragma once
// The process-wide table of the controls' bitmaps by key. Keys 0 to 34 start
// empty; key 35 means "no bitmap".

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmap.h"

#include <map>
#include <memory>

namespace VivarUzuzedid {

class SuperBitmaps {
public:
    static constexpr int NoBitmap = 35;

    // The table, made on first use; with checkForChanges the colour scheme's
    // change check runs too.
    static SuperBitmaps& instance(bool checkForChanges = true);

    // Loads the picture and mask of two resource ids (0, 0: their own size)
    // and stores them under the key, replacing what was there.
    bool registerBitmap(int key, int imageId, int maskId, int width, int height);
    // The same with pictures already loaded.
    bool registerBitmap(int key, const QImage& image, const QImage& mask);
    // The bitmap of a key, or null.
    const CSuperBitmap* bitmap(int key) const;

private:
    SuperBitmaps();

    std::map<int, std::unique_ptr<CSuperBitmap>> m_bitmaps;
};

} // namespace VivarUzuzedid
