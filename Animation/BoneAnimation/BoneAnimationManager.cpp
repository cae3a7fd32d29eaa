/*
 * Keeps one animation object per name and decides when its data is read and when it goes. A
 * request enters a new name, marks the entry used and makes it active; with deferred loading the
 * data stays unread until the load step, which erases unmarked entries, loads the others and
 * clears the marks. Callers get plain pointers to objects the map owns, so a pointer to an entry
 * left unmarked is dead after that step.
 */
#include "Animation/BoneAnimation/BoneAnimationManager.h"

#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"

namespace anim {

BoneAnimationManager* g_boneAnimationManager = nullptr;

bool BoneAnimationManager::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return core::compareNoCase(a, b) < 0;
}

BoneAnimationManager::BoneAnimationManager() = default;

BoneAnimationManager::~BoneAnimationManager()
{
    if (io::g_fileChangeManager)
        io::g_fileChangeManager->unregisterClient(this);
    m_active = nullptr;
    m_animations.clear();
    m_names.clear();
}

void* BoneAnimationManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted)
        return static_cast<core::IRefCounted*>(this);
    return nullptr;
}

void BoneAnimationManager::onFileChanged(const std::string&, std::int32_t) {}

BoneAnimation* BoneAnimationManager::getOrCreateAnimation(const std::string& name)
{
    auto found = m_animations.find(name);
    if (found == m_animations.end()) {
        // The name must fit the text budget before an entry exists. A non-empty answer is the
        // reason for refusal, and then neither the map nor the active animation changes.
        const std::string refusal = m_names.change(0, name.size(), true);
        if (!refusal.empty()) {
            QV_LOG << "Animation " << name.substr(0, 64) << " refused: " << refusal;
            return nullptr;
        }
        Entry entry;
        entry.animation = std::make_unique<BoneAnimation>();
        if (!m_deferredLoading)
            entry.animation->load(name);
        found = m_animations.emplace(name, std::move(entry)).first;
    }
    // Set for found entries too: the last load step cleared the marks, and without a new one the
    // next step would erase the entry.
    found->second.used = true;
    m_active = found->second.animation.get();
    return m_active;
}

void BoneAnimationManager::setActiveAnimation(const std::string& name)
{
    const auto found = m_animations.find(name);
    // An unknown name leaves the current active animation in place.
    if (found != m_animations.end())
        m_active = found->second.animation.get();
}

BoneAnimationManager::Map::const_iterator BoneAnimationManager::findAnimation(const BoneAnimation* animation) const
{
    for (auto it = m_animations.begin(); it != m_animations.end(); ++it)
        if (animation && it->second.animation.get() == animation)
            return it;
    return m_animations.end();
}

std::string BoneAnimationManager::getActiveAnimationName() const
{
    const auto found = findAnimation(m_active);
    return found == m_animations.end() ? "no active animation" : found->first;
}

std::string BoneAnimationManager::getAnimationName(const BoneAnimation* animation) const
{
    const auto found = findAnimation(animation);
    return found == m_animations.end() ? "no animation" : found->first;
}

std::string BoneAnimationManager::getShortName(const BoneAnimation* animation) const
{
    // Cuts up to the last slash and from the first ".baf" on: "animations/Walk.baf" gives "Walk".
    // A name with neither, such as the "no animation" fallback, comes back whole.
    std::string name = getAnimationName(animation);
    const auto slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto ending = name.find(".baf");
    if (ending != std::string::npos)
        name.erase(ending);
    return name;
}

std::string BoneAnimationManager::listAnimations() const
{
    std::string list;
    for (const auto& [name, entry] : m_animations)
        list += name + "\n";
    return list;
}

int BoneAnimationManager::countUsedAnimations() const
{
    if (!m_deferredLoading)
        return 0;
    int count = 0;
    for (const auto& [name, entry] : m_animations)
        if (entry.used)
            ++count;
    return count;
}

void BoneAnimationManager::loadUsedAnimations()
{
    if (!m_deferredLoading)
        return;
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        if (it->second.used) {
            ++it;
            continue;
        }
        // The active pointer must not outlive the object that the erase below destroys.
        if (m_active == it->second.animation.get())
            m_active = nullptr;
        it->second.animation->free();
        // Gives back the characters charged at creation, while the key still exists to be
        // measured.
        m_names.release(it->first.size());
        it = m_animations.erase(it);
    }
    for (auto& [name, entry] : m_animations) {
        // An animation that is already loaded returns at once, so only the others read their file.
        entry.animation->load(name);
        entry.used = false;
    }
}

void BoneAnimationManager::markUsed(const BoneAnimation* animation)
{
    for (auto& [name, entry] : m_animations)
        if (animation && entry.animation.get() == animation)
            entry.used = true;
}

int BoneAnimationManager::releaseAnimation(BoneAnimation*)
{
    return 0;
}

} // namespace anim
