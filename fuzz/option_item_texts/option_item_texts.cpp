// The option items' value texts: the input goes to every kind's setValue
// and what getValue gives is checked: bounded in length, numbers finite
// where the kind writes numbers, and a second round with that text gives
// the same text (for envelopes whose ranges span at least 1). The curve's
// envelope reader and writer get the input too.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperCurve.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemCurve.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace VivarUzuzedid;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Probe {
    ISuperTreeItem* item;
    bool numeric;
};

struct World {
    World()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "option_item_texts";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        registerOptionItemKinds();
        tree = new CSuperTree();
        tree->create(0, QRect(0, 0, 400, 300), nullptr, 0, 7);
        const auto add = [&](int kind, unsigned flags, bool numeric) {
            ISuperTreeItem* item = tree->createItem(kind, nullptr, flags);
            check(item != nullptr);
            probes.push_back({item, numeric});
            return item;
        };
        add(KindEdit, 0, false);
        ISuperTreeItem* combo = add(KindCombo, 0x800, false);
        for (const char* c : {"one", "Two", "three"})
            combo->addChoice(c);
        add(KindCheck, 0, true);
        add(KindBundle, 0x40, false);
        add(KindBundle, 0x80, false);
        add(KindBundle, 0x8000, false);
        for (unsigned form : {0x4u, 0x8u, 0x10u, 0x20u, 0u})
            add(KindColor, form, true);
        add(KindCurve, 0, true);
        add(KindSlider, 0, true)->setRange("-50 50");
        add(KindSpinner, 0, true);
        add(KindSpinner, 0x200, true);
        add(KindSpinner, 0x10000, true);
        add(KindIP, 0, true);
        curve = new CSuperCurve();
        curve->resize(398, 398);
    }
    QApplication* app;
    CSuperTree* tree;
    CSuperCurve* curve;
    std::vector<Probe> probes;
};

// Three written decimals pin a pixel of the 398-pixel client only when a
// range spans at least 1; narrower ranges may move a point by a pixel on
// each round, so their texts are checked for bounds alone.
bool pinsPixels(const CSuperCurve& curve)
{
    return std::fabs(curve.xMax() - curve.xMin()) >= 1.0 && std::fabs(curve.yMax() - curve.yMin()) >= 1.0;
}

// Equal envelope texts, except that a deviation written as 0 reads back as
// its point's y + 0.1 (the text has no other way to say "no deviation").
bool sameEnvelope(const QString& a, const QString& b)
{
    const QStringList x = a.split(QLatin1Char('/')), y = b.split(QLatin1Char('/'));
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const bool deviation = i >= 6 && (i - 6) % 3 == 2;
        if (x[i] != y[i] && !(deviation && std::strtod(x[i].toUtf8().constData(), nullptr) == 0.0))
            return false;
    }
    return true;
}

bool finiteText(const QString& text)
{
    const QString lower = text.toLower();
    return !lower.contains(QLatin1String("nan")) && !lower.contains(QLatin1String("inf"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    static World world;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const Probe& probe : world.probes) {
        probe.item->setValue(text);
        const QString first = probe.item->getValue();
        // A refused text keeps the previous value, which may be a colour at
        // the largest float intensity: three 47-character numbers.
        check(first.size() <= std::max<qsizetype>(256, 64 * (static_cast<qsizetype>(size) + 1)));
        if (probe.numeric)
            check(finiteText(first));
        probe.item->setValue(first);
        const auto* curveItem = dynamic_cast<const SuperOptionTreeItemCurve*>(probe.item);
        if (!curveItem)
            check(probe.item->getValue() == first);
        else if (pinsPixels(*curveItem->curve()))
            check(sameEnvelope(first, probe.item->getValue()));
    }

    loadEnvelope(*world.curve, text);
    QString first;
    check(saveEnvelope(*world.curve, first));
    check(first.size() <= 64 + 3 * 64 * static_cast<qsizetype>(size + 1));
    check(finiteText(first));
    loadEnvelope(*world.curve, first);
    QString second;
    check(saveEnvelope(*world.curve, second));
    if (pinsPixels(*world.curve))
        check(sameEnvelope(first, second));
    return 0;
}

// The font library keeps caches for the life of the process that are never
// handed back; the leak check at exit leaves them out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
