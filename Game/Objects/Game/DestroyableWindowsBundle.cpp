/*
 * Keeps the windows of a bundle in step with a 32-bit mask and restores them by time. A hit window
 * goes to breakWindow, which clears its bit and passes the mask to setBrokenWindows; that function
 * tells the child windows their state and may arm a timed restore. The restore event returns
 * through handleEvent, which applies the full mask again. The template supplies the delay and
 * finds break effects by size class. m_appliedMask holds the last mask applied, and a call that
 * repeats it is skipped, so it must differ from the new mask for anything to happen.
 */
#include "Game/Objects/Game/DestroyableWindowsBundle.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "Game/Objects/Game/DestroyableWindow.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace game {

namespace {

constexpr int kWindowsBundleNetworkable = 39031;
// The game server's services, asked under the name "Game": only the server
// restores its windows by time.
constexpr int kWindowsBundleIdGameServerServices = 120001;
constexpr char kWindowsBundleDefaultBase[] = "e_destroyableWindow_";

void windowsBundleLine(std::string& text, const char* name, const std::string& value)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
    text += value;
    text += '\n';
}

bool windowsBundleOnServer()
{
    return core::g_classManager &&
           core::g_classManager->getSingletonInterface("Game", kWindowsBundleIdGameServerServices);
}

} // namespace

DestroyableWindowsBundleTemplate::DestroyableWindowsBundleTemplate()
{
    // A virtual call inside a constructor reaches this class's own version, so a derived
    // template's override of getDefaultFlags has no part here.
    m_flags |= getDefaultFlags();
    m_networkableInfo = "DestroyableObjectInfo";
}

DestroyableWindowsBundleTemplate::~DestroyableWindowsBundleTemplate() = default;

void* DestroyableWindowsBundleTemplate::queryInterface(int interfaceId)
{
    // The cast must come before the conversion to void*: the access interface is a second base
    // with its own place in the object, and the caller turns the raw pointer straight back into
    // that interface.
    if (interfaceId == kIdDestroyableWindowsBundleTemplateAccess)
        return static_cast<IDestroyableWindowsBundleTemplateAccess*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int DestroyableWindowsBundleTemplate::getClassId()
{
    return kClassIdDestroyableWindowsBundleTemplate;
}

world::IObjectTemplate* DestroyableWindowsBundleTemplate::castToClass(int classId)
{
    if (classId == kClassIdDestroyableWindowsBundleTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* DestroyableWindowsBundleTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new DestroyableWindowsBundle(this);
}

void DestroyableWindowsBundleTemplate::setRespawnDelay(float value)
{
    // Zero and negative delays are accepted; they switch the timed restore off, because armRestore
    // wants a delay above 0.
    if (std::isfinite(value)) {
        m_respawnDelay = value;
        return;
    }
    QV_LOG << "Error: ObjectTemplate.respawnDelay: " << m_name
           << ": a value that is not a finite number is refused; the template keeps " << m_respawnDelay;
}

void DestroyableWindowsBundleTemplate::setEffectTemplateBaseName(const std::string& value)
{
    m_effectTemplateBaseName = value;
    // The cached ids were found under the old base name, so they are dropped and the next lookup
    // goes by the new name.
    for (int& id : m_breakEffectIds)
        id = -1;
}

void DestroyableWindowsBundleTemplate::setWindowSizeVector(const math::Vec3& value)
{
    if (math::isFiniteVector(value)) {
        m_windowSizeVector = value;
        return;
    }
    QV_LOG << "Error: ObjectTemplate.setWindowSizeVector: " << m_name
           << ": a value that is not a finite number is refused";
}

void DestroyableWindowsBundleTemplate::sizeClassOf(const math::Vec3& size, int& horizontal, int& vertical) const
{
    // Tested from the largest threshold down, with a strict comparison. With the defaults 0.2, 1.0
    // and 1.8, a box of x 1.5, y 2.0, z 0.1 has horizontal size 1.5, class 1, and height 2.0,
    // class 2; a size of exactly 1.8 is still class 1, and anything up to 1.0 is class 0.
    const float thresholds[3] = {m_windowSizeVector.x, m_windowSizeVector.y, m_windowSizeVector.z};
    const auto classOf = [&thresholds](float value) {
        for (int k = 2; k >= 0; --k)
            if (thresholds[k] < value)
                return k;
        return 0;
    };
    horizontal = classOf(std::max(size.x, size.z));
    vertical = classOf(size.y);
}

std::string DestroyableWindowsBundleTemplate::breakEffectName(int horizontal, int vertical) const
{
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "%dX%d", horizontal, vertical);
    return m_effectTemplateBaseName + suffix;
}

world::IObjectTemplate* DestroyableWindowsBundleTemplate::getBreakEffectTemplate(const math::Vec3& size)
{
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    if (!templates)
        return nullptr;
    int i = 0, j = 0;
    sizeClassOf(size, i, j);
    // Classes 1 and 2 use slot 3 * 1 + 2 = 5 and the default name e_destroyableWindow_1X2. An id
    // that no longer resolves falls through to the search by name, and a failed search stores -1,
    // so an effect template created later is still found.
    int& id = m_breakEffectIds[3 * i + j];
    if (id >= 0)
        if (world::IObjectTemplate* cached = templates->findTemplateById(id))
            return cached;
    world::IObjectTemplate* found = templates->findTemplate(breakEffectName(i, j));
    id = found ? found->getTemplateId() : -1;
    return found;
}

bool DestroyableWindowsBundleTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    std::string value;
    io::appendConsoleFloat(value, m_respawnDelay);
    windowsBundleLine(text, "respawnDelay", value);
    windowsBundleLine(text, "clientHitDetection", m_clientHitDetection ? "1" : "0");
    windowsBundleLine(text, "setNumWindows", std::to_string(m_numWindows));
    // The base name and the size vector are written only when they differ from the defaults, so
    // these defaults must match the member initialisers in the class.
    if (!core::equalsNoCase(m_effectTemplateBaseName, kWindowsBundleDefaultBase))
        windowsBundleLine(text, "effectTemplateBaseName", m_effectTemplateBaseName);
    const math::Vec3 defaults(0.2f, 1.0f, 1.8f);
    const float epsilon = 1.1920929e-7f;
    if (std::fabs(m_windowSizeVector.x - defaults.x) > epsilon || std::fabs(m_windowSizeVector.y - defaults.y) > epsilon ||
        std::fabs(m_windowSizeVector.z - defaults.z) > epsilon) {
        const float v[3] = {m_windowSizeVector.x, m_windowSizeVector.y, m_windowSizeVector.z};
        // The string still holds the respawn delay's text, and the float writers append.
        value.clear();
        io::appendConsoleFloats(value, v, 3);
        windowsBundleLine(text, "setWindowSizeVector", value);
    }
    return world::writeConsoleText(stream, text);
}

DestroyableWindowsBundle::DestroyableWindowsBundle(DestroyableWindowsBundleTemplate* objectTemplate)
    : Bundle(objectTemplate)
{
}

DestroyableWindowsBundleTemplate* DestroyableWindowsBundle::windowsTemplate() const
{
    world::IObjectTemplate* t = getTemplate();
    return t && t->castToClass(kClassIdDestroyableWindowsBundleTemplate)
               ? static_cast<DestroyableWindowsBundleTemplate*>(t)
               : nullptr;
}

DestroyableWindowsBundle* asWindowsBundle(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    // The class id must match exactly here, whereas windowsTemplate accepts whatever casts to the
    // kind.
    return t && t->getClassId() == kClassIdDestroyableWindowsBundleTemplate
               ? dynamic_cast<DestroyableWindowsBundle*>(object)
               : nullptr;
}

void DestroyableWindowsBundle::initialize()
{
    Bundle::initialize();
    setBrokenWindows(0xFFFFFFFFu);
}

void DestroyableWindowsBundle::restoreFromObjectCache()
{
    Bundle::restoreFromObjectCache();
    // Both resets come before the full mask is applied: a pending flag left set would stop
    // armRestore, and an applied mask already full would make setBrokenWindows return at once.
    m_restorePending = false;
    m_appliedMask = 0;
    setBrokenWindows(0xFFFFFFFFu);
}

void DestroyableWindowsBundle::onInitialize()
{
    DestroyableWindowsBundleTemplate* t = windowsTemplate();
    if (t && !t->getNetworkableInfo().empty())
        world::ObjectUtils::createNetworkable(this, kWindowsBundleNetworkable);
}

bool DestroyableWindowsBundle::onHit(world::IObject*, const math::Vec3&, const math::Vec3&, const math::Vec3&, int,
                                     int, const world::CollisionHit*, const world::CollisionHit*)
{
    return false;
}

void DestroyableWindowsBundle::handleEvent(int event, int a, int b)
{
    if (event == DestroyableWindowsBundleTemplate::kEventRestore) {
        // Cleared first, since setBrokenWindows may arm the next restore and armRestore does
        // nothing while one is pending.
        m_restorePending = false;
        setBrokenWindows(0xFFFFFFFFu);
    }
    Bundle::handleEvent(event, a, b);
}

int DestroyableWindowsBundle::getNumWindows()
{
    DestroyableWindowsBundleTemplate* t = windowsTemplate();
    return t ? t->getNumWindows() : 0;
}

void DestroyableWindowsBundle::armRestore()
{
    DestroyableWindowsBundleTemplate* t = windowsTemplate();
    // At most one restore is pending at a time. The default delay of -1 never arms one, and
    // neither does a machine without the game server's services.
    if (m_restorePending || !t || !(t->getRespawnDelay() > 0.0f) || !world::g_objectManager ||
        !windowsBundleOnServer())
        return;
    world::g_objectManager->addTimedCallback(this, DestroyableWindowsBundleTemplate::kEventRestore,
                                             t->getRespawnDelay());
    m_restorePending = true;
}

void DestroyableWindowsBundle::setBrokenWindows(std::uint32_t mask)
{
    // A second hit on a broken window or a restore event on a whole bundle ends here, with no
    // window touched and no restore armed.
    if (mask == m_appliedMask) {
        m_appliedMask = m_windowMask;
        return;
    }
    // Every window back arms the next restore; so does a window breaking
    // while none is pending, or a bundle left whole through its first
    // interval would never restore again.
    if (mask == 0xFFFFFFFFu || (m_appliedMask & ~mask) != 0)
        armRestore();
    m_windowMask = mask;
    // The drawn parts follow the mask on a machine that draws; this one only
    // keeps each window's state.
    for (world::IObject* child = getFirstChild(); child; child = child->getNextSibling()) {
        world::IObjectTemplate* t = child->getTemplate();
        // The class id is checked before the static_cast, which does no check of its own; other
        // children of the bundle are passed over.
        if (!t || t->getClassId() != kClassIdDestroyableWindowTemplate)
            continue;
        auto* window = static_cast<DestroyableWindow*>(child);
        const int index = window->getWindowIndex();
        if (index == -1)
            continue;
        // A set bit means intact, hence the negation. Indices wrap at 32, so windows 1 and 33
        // share bit 1 and break together.
        window->setBroken(!(m_windowMask & (1u << (static_cast<unsigned>(index) & 31u))));
    }
    m_appliedMask = m_windowMask;
}

void DestroyableWindowsBundle::breakWindow(DestroyableWindow* window)
{
    // Breaking window 3 of a whole bundle turns 0xFFFFFFFF into 0xFFFFFFF7; bit 3 is then in the
    // applied mask but not in the new one, which arms a restore. A null window or index -1 clears
    // no bit.
    const int index = window ? window->getWindowIndex() : -1;
    if (index != -1)
        m_windowMask &= ~(1u << (static_cast<unsigned>(index) & 31u));
    setBrokenWindows(m_windowMask);
}

} // namespace game
