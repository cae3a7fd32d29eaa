#pragma once
// BundleTemplate ("Bundle") and DynamicBundleTemplate ("DynamicBundle"): a
// simple object template that holds child templates by name, each with a
// transform, and builds whole object trees from them; it also names the
// bundle's skeleton and animation system and whether a part flies off when
// the bundle is destroyed. The dynamic bundle's objects get mobile and
// collision physics and a respawn delay.

#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"

#include <memory>
#include <string>
#include <vector>

namespace world {

constexpr int kClassIdBundleTemplate = 38001;
constexpr int kClassIdDynamicBundleTemplate = 40001;
constexpr int kIdBundleTemplate = 50021;
constexpr int kClassIdDecalTemplate = 38023;
constexpr int kClassIdLandingGearTemplate = 38062;

// One child of a bundle template.
struct BundleChildEntry {
    explicit BundleChildEntry(const std::string& name) : templateName(name) {}
    virtual ~BundleChildEntry() = default;

    std::string templateName;
    // The resolved child template and its id (checked against the template
    // manager before each use, so a deleted template is never reached);
    // notFound marks a name that did not resolve, which is not looked up
    // again.
    IObjectTemplate* resolved = nullptr;
    int resolvedId = -1;
    bool notFound = false;
    int tag = -1;
    math::Mat4 transform;
    bool offsetApplied = false;
};

// The current child index the child commands use when no id is given; one
// for the whole program.
int getCurrentBundleChildIndex();
void setCurrentBundleChildIndex(int index);

class BundleTemplate : public SimpleObjectTemplate {
public:
    BundleTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    bool write(io::IStream& stream) override;
    // Reads what write writes. Lengths and counts are checked against the
    // bytes that remain; false for a record that ends early.
    bool read(io::IStream& stream) override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    IObjectTemplate* createSubTemplate(const std::string& soundName) override;

    virtual void createChildren(IObject* object);
    virtual void attachDecalChildren(IObject* object);
    virtual void writeChildEntry(const BundleChildEntry& entry, std::string& text);
    virtual BundleChildEntry* createChildEntry(const std::string& name);

    // The bundle interface (50021).
    // False (with an error) when the child would lead back to this bundle.
    bool addTemplate(const std::string& name);
    void removeTemplate(int id);
    int getTemplateCount() const { return static_cast<int>(m_children.size()); }
    void setChildMatrix(int id, const math::Mat4& matrix);
    std::string getTemplateName(int id) const;
    // The entry's transform; the identity (after an assertion report) for an
    // id out of range.
    const math::Mat4& getChildMatrix(int id) const;
    void renameTemplateReferences(const std::string& oldName, const std::string& newName);
    // The entry; null (after an assertion report) for an id out of range.
    const BundleChildEntry* getChildEntry(int id) const;

    void clearTemplateList();
    bool getExplodePartAtDestroy() const { return m_explodePartAtDestroy; }
    void setExplodePartAtDestroy(bool value) { m_explodePartAtDestroy = value; }
    const std::string& getBundleSkeletonName() const { return m_bundleSkeleton; }
    // Stores the name and reloads the skeleton at once.
    void setBundleSkeletonName(const std::string& name);
    // The loaded skeleton (loaded on first request); null without one.
    void* getBundleSkeleton(bool reload);
    const std::string& getBundleAnimationSystem() const { return m_bundleAnimationSystem; }
    void setBundleAnimationSystem(const std::string& name);

    // The child's template, resolved as objects are built; null when it is
    // missing, was not found before, or is this bundle.
    IObjectTemplate* resolveChild(BundleChildEntry& entry);

    bool saveConsoleLines(std::ostream& stream) override;

    // The deepest tree of objects a template may build (the bundle counts as
    // level 1) and the most objects one creation may make.
    static constexpr int kMaxTreeDepth = 64;
    static constexpr std::size_t kMaxObjectsPerCreation = 65536;
    // The objects the tree of this template would hold (counted up to one
    // past kMaxObjectsPerCreation) and its depth (up to one past
    // kMaxTreeDepth).
    void measureTree(std::size_t& objects, int& depth);

protected:
    ~BundleTemplate() override;

    // Asked by every bundle kind before it makes an object. A tree made as
    // the child of another was measured with it. Otherwise a tree deeper than
    // kMaxTreeDepth, larger than kMaxObjectsPerCreation or than the object
    // manager still has room for is refused with a message naming the
    // template, before anything is made.
    bool admitTree();

    // True when the template of that name leads back to this bundle through
    // its own children.
    bool leadsBackHere(const std::string& name) const;

    std::vector<std::unique_ptr<BundleChildEntry>> m_children;
    bool m_explodePartAtDestroy = false;
    std::string m_bundleSkeleton;
    std::string m_bundleAnimationSystem;
};

// The object limit of the object manager: the tweak variable
// "world-maxObjects" (default 1,000,000).
std::size_t getMaxWorldObjects();

class DynamicBundleTemplate : public BundleTemplate {
public:
    DynamicBundleTemplate();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint8_t getDefaultPhysicsFlags() const override { return PFHasMobilePhysics | PFHasCollisionPhysics; }

    float getRespawnDelay() const { return m_respawnDelay; }
    void setRespawnDelay(float value) { m_respawnDelay = value; }

protected:
    ~DynamicBundleTemplate() override = default;

    float m_respawnDelay = -1.0f;
};

} // namespace world
