#pragma once
// The owner of every bone animation, by name (the file path, compared
// without regard to case). Scripts ask for animations while a level's
// animation systems load; the animations asked for are read together at the
// level's post-load, and those no longer asked for are deleted then.

#include "Core/TextStoreBudget.h"
#include "IO/File/IFileChangeManager.h"

#include <map>
#include <memory>
#include <string>

namespace anim {

class BoneAnimation;

class BoneAnimationManager : public io::IFileChangeClient {
public:
    BoneAnimationManager();
    ~BoneAnimationManager() override;
    BoneAnimationManager(const BoneAnimationManager&) = delete;
    BoneAnimationManager& operator=(const BoneAnimationManager&) = delete;

    // The manager is owned by the animation module, not counted.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int interfaceId) override;
    void onFileChanged(const std::string& path, std::int32_t value) override;

    // Marks the entry used and makes it active; a new name gets an unloaded
    // animation (read at once only without deferred loading).
    BoneAnimation* getOrCreateAnimation(const std::string& name);
    void setActiveAnimation(const std::string& name);
    std::string getActiveAnimationName() const;
    std::string getAnimationName(const BoneAnimation* animation) const;
    std::string getShortName(const BoneAnimation* animation) const;
    std::string listAnimations() const;
    int countUsedAnimations() const;
    // The post-load step: drops what was not asked for since the previous
    // one, reads the rest and clears the used marks.
    void loadUsedAnimations();
    int releaseAnimation(BoneAnimation* animation);
    BoneAnimation* getActiveAnimation() const { return m_active; }
    void clearActiveAnimation() { m_active = nullptr; }
    // Keeps an animation that a loaded animation system still holds through
    // the next purge.
    void markUsed(const BoneAnimation* animation);

    bool getDeferredLoading() const { return m_deferredLoading; }
    void setDeferredLoading(bool deferred) { m_deferredLoading = deferred; }

private:
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Entry {
        bool used = false;
        std::unique_ptr<BoneAnimation> animation;
    };
    using Map = std::map<std::string, Entry, NoCaseLess>;

    Map::const_iterator findAnimation(const BoneAnimation* animation) const;

    Map m_animations;
    // Scripts name animations: their names are bounded.
    core::TextStoreBudget m_names{"animation names"};
    BoneAnimation* m_active = nullptr;
    bool m_deferredLoading = true;
};

// The animation module's bone animation manager (null outside its lifetime).
extern BoneAnimationManager* g_boneAnimationManager;

} // namespace anim
