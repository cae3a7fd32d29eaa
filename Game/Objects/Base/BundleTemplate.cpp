/*
 * Keeps a list of named, placed child templates, turns it into trees of objects, and saves and
 * loads it in a binary and a console text form. createObject asks admitTree, which measures the
 * whole tree before the root exists; the root's initialize then calls createChildren, and child
 * bundles do the same on the way down. Names become templates only when objects are built. Two
 * globals are shared by the bundle templates: the current child index, which addTemplate sets and
 * read uses right after, and a counter that keeps admitTree from measuring again below the root.
 * Loops are refused in addTemplate and skipped in measureTree and createChildren.
 */
#include "Game/Objects/Base/BundleTemplate.h"

#include "Core/DebugMessage.h"
#include "Core/Vars.h"
#include "Game/Objects/Base/Bundle.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/File/Stream.h"
#include "IO/File/StreamReading.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldAssert.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <map>
#include <set>

namespace world {

namespace {

// Set by a successful addTemplate and by setCurrentBundleChildIndex. It belongs to no particular
// bundle, so adding a child to another bundle moves it too.
int g_currentChildIndex = 0;

// Above 0 while the children of a measured tree are being made.
int g_buildingTree = 0;

// Holds the counter up for one scope, also when that scope is left early by a continue. It counts
// instead of setting a flag because createChildren nests: the end of an inner scope must leave the
// outer one marked. A copy would count down twice for one count up, so copying is deleted.
struct BuildingTree {
    BuildingTree() { ++g_buildingTree; }
    ~BuildingTree() { --g_buildingTree; }
    BuildingTree(const BuildingTree&) = delete;
    BuildingTree& operator=(const BuildingTree&) = delete;
};

// Bytes of one child record after its name: tag and transform.
constexpr std::uint32_t kChildTailBytes = 4 + 64;

// Lowest byte first whatever the machine's own order: 0x01020304 is appended as 04 03 02 01.
// readU32 puts it together the same way.
void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(v >> (8 * i));
}

bool readU32(io::IStream& stream, std::uint32_t& value)
{
    std::uint8_t b[4];
    // A short read leaves value untouched; callers have to look at the result.
    if (stream.read(b, 4) != 4)
        return false;
    value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    return true;
}

// True when at least one axis lies beyond the limit in either direction; a component exactly at
// the limit does not count.
bool outside(const math::Vec3& v, float limit)
{
    return std::fabs(v.x) > limit || std::fabs(v.y) > limit || std::fabs(v.z) > limit;
}

void appendVec3(std::string& text, const math::Vec3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    io::appendConsoleFloats(text, values, 3);
}

} // namespace

int getCurrentBundleChildIndex()
{
    return g_currentChildIndex;
}

void setCurrentBundleChildIndex(int index)
{
    g_currentChildIndex = index;
}

BundleTemplate::BundleTemplate() = default;
BundleTemplate::~BundleTemplate() = default;

void* BundleTemplate::queryInterface(int interfaceId)
{
    // The result travels as void*, and callers such as Bundle::getBundleTemplate cast it straight
    // back to BundleTemplate*, so the pointer handed out has to be of exactly that type.
    if (interfaceId == kIdBundleTemplate)
        return static_cast<BundleTemplate*>(this);
    return SimpleObjectTemplate::queryInterface(interfaceId);
}

int BundleTemplate::getClassId()
{
    return kClassIdBundleTemplate;
}

IObjectTemplate* BundleTemplate::castToClass(int classId)
{
    if (classId == kClassIdBundleTemplate)
        return this;
    return SimpleObjectTemplate::castToClass(classId);
}

std::size_t getMaxWorldObjects()
{
    // The variable is looked up once and its address kept, but the number is read at each call.
    // Zero or a negative value gives 0, and then admitTree refuses every new tree, as even a lone
    // bundle counts as one object.
    static int* value = core::Vars::getInt("world-maxObjects", 1000000);
    return *value > 0 ? static_cast<std::size_t>(*value) : 0;
}

void BundleTemplate::measureTree(std::size_t& objects, int& depth)
{
    // Templates shared below several parents are measured once: the size and
    // height of each, or "on the way" while it is being measured (a child on
    // the way up makes no object, as when the tree is built).
    struct Measure {
        // Both numbers include the bundle itself: a bundle with three plain children has 4 objects
        // and height 2.
        std::size_t objects;
        int height;
    };
    std::map<const BundleTemplate*, Measure> known;
    std::set<const BundleTemplate*> onTheWay;
    // One more than allowed is enough to tell "too many". Capping each sum at 65537 also keeps it
    // from overflowing when shared templates multiply the count.
    const std::size_t objectCap = kMaxObjectsPerCreation + 1;
    auto measure = [&](auto& self, BundleTemplate* bundle, int level) -> Measure {
        // A template seen again costs only this lookup, yet its objects are added for each
        // reference. Without the table, a chain of bundles that each name the next one twice would
        // double the work at every level.
        auto it = known.find(bundle);
        if (it != known.end())
            return it->second;
        // The parent on level 64 gets height 2 from this answer, so its own test sees 64 + 2 - 1 =
        // 65 and stops; the root ends up with a height above 64.
        if (level > kMaxTreeDepth)
            return {1, 1}; // deep enough to be refused: no need to look further
        onTheWay.insert(bundle);
        Measure m{1, 1};
        for (const auto& entry : bundle->m_children) {
            IObjectTemplate* t = g_objectTemplateManager ? g_objectTemplateManager->findTemplate(entry->templateName)
                                                         : nullptr;
            // The same two cases in which resolveChild gives no template, so the measure counts no
            // object that createChildren would not make.
            if (!t || t == bundle)
                continue;
            auto* child = static_cast<BundleTemplate*>(t->queryInterface(kIdBundleTemplate));
            Measure below{1, 1};
            // A child that is not a bundle counts as one object of height 1.
            if (child) {
                if (onTheWay.count(child))
                    continue;
                below = self(self, child, level + 1);
            }
            m.objects = std::min(objectCap, m.objects + below.objects);
            m.height = std::max(m.height, below.height + 1);
            // Past a bound the tree is refused: stop at once, on every level.
            if (level + m.height - 1 > kMaxTreeDepth || m.objects >= objectCap)
                break;
        }
        onTheWay.erase(bundle);
        // Only a complete measure is kept: a cut one depends on the level.
        if (level + m.height - 1 <= kMaxTreeDepth && m.objects < objectCap)
            known.emplace(bundle, m);
        return m;
    };
    const Measure m = measure(measure, this, 1);
    objects = m.objects;
    // The root is on level 1: its height is the tree's depth.
    depth = std::min(m.height, kMaxTreeDepth + 1);
}

bool BundleTemplate::admitTree()
{
    // A child's createObject comes through here while its parent's createChildren holds a
    // BuildingTree. Measuring again at each level would only repeat the work done for the root.
    if (g_buildingTree > 0)
        return true;
    std::size_t objects = 0;
    int depth = 0;
    measureTree(objects, depth);
    if (depth > kMaxTreeDepth) {
        QV_LOG << "Error: bundle " << m_name << ": its tree of templates is deeper than " << kMaxTreeDepth
               << " levels; no object is made";
        return false;
    }
    if (objects > kMaxObjectsPerCreation) {
        QV_LOG << "Error: bundle " << m_name << ": its tree would make more than " << kMaxObjectsPerCreation
               << " objects; no object is made";
        return false;
    }
    // Without an object manager nothing counts as held, and only the size of the new tree is
    // compared with the limit.
    const std::size_t held = g_objectManager ? g_objectManager->getRegisteredObjects().size() : 0;
    const std::size_t limit = getMaxWorldObjects();
    // Reaching the limit exactly is allowed: with 1,000,000 allowed and 999,990 held, a tree of 10
    // objects passes and one of 11 is refused.
    if (held + objects > limit) {
        QV_LOG << "Error: bundle " << m_name << ": " << objects << " objects would pass the world's limit of "
               << limit << " (world-maxObjects); no object is made";
        return false;
    }
    return true;
}

IObject* BundleTemplate::createObject()
{
    // The null reaches the caller before any object exists. The bundle returned below has no parts
    // yet; they are made when its initialize calls createChildren.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new Bundle(this);
}

IObjectTemplate* BundleTemplate::createSubTemplate(const std::string& soundName)
{
    IObjectTemplate* sub = SimpleObjectTemplate::createSubTemplate(soundName);
    // The sub-template is held by name like any other child, and the add makes it the current
    // child.
    if (sub)
        addTemplate(sub->getName());
    return sub;
}

// --- binary form -------------------------------------------------------------------

bool BundleTemplate::write(io::IStream& stream)
{
    // The base part comes first, and read follows the same order. Then come one flag byte, the
    // child count and, for each child, the name length, name, tag and 16 floats. A child named
    // "Wing" takes 4 + 4 + 4 + 64 = 76 bytes.
    if (!SimpleObjectTemplate::write(stream))
        return false;
    std::string bytes;
    bytes += static_cast<char>(m_explodePartAtDestroy ? 1 : 0);
    putU32(bytes, static_cast<std::uint32_t>(m_children.size()));
    for (const auto& entry : m_children) {
        putU32(bytes, static_cast<std::uint32_t>(entry->templateName.size()));
        bytes += entry->templateName;
        // The default tag -1 goes out as 0xFFFFFFFF and becomes -1 again in read.
        putU32(bytes, static_cast<std::uint32_t>(entry->tag));
        for (float f : entry->transform.m) {
            std::uint32_t u;
            // The bit pattern is copied, not the number converted, so each float comes back
            // exactly as it was.
            std::memcpy(&u, &f, 4);
            putU32(bytes, u);
        }
    }
    return stream.write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == bytes.size();
}

bool BundleTemplate::read(io::IStream& stream)
{
    if (!SimpleObjectTemplate::read(stream))
        return false;
    std::uint8_t explode = 0;
    if (stream.read(&explode, 1) != 1)
        return false;
    m_explodePartAtDestroy = explode != 0;
    std::uint32_t count = 0;
    if (!readU32(stream, count))
        return false;
    // Each child takes at least its length word, tag and transform.
    if (static_cast<std::int32_t>(count) < 0 ||
        static_cast<std::uint64_t>(count) * (4 + kChildTailBytes) > stream.getAvailableBytes()) {
        // A count that cannot fit is refused before the loop: 1000 children need at least 72,000
        // remaining bytes. The product is taken in 64 bits so that a huge count cannot wrap to a
        // small one. The rest of the stream is consumed before failing.
        stream.skip(stream.getAvailableBytes());
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        if (!readU32(stream, length))
            return false;
        if (static_cast<std::int32_t>(length) < 0 ||
            static_cast<std::uint64_t>(length) + kChildTailBytes > stream.getAvailableBytes()) {
            stream.skip(stream.getAvailableBytes());
            return false;
        }
        // The length is only as good as the stream's declared size.
        std::string name;
        if (!io::readExactly(stream, length, name))
            return false;
        std::uint32_t tag = 0;
        if (!readU32(stream, tag))
            return false;
        // The whole record is read before the child is added, so a child that addTemplate refuses
        // still leaves the stream at the start of the next one.
        math::Mat4 transform;
        for (float& f : transform.m) {
            std::uint32_t u = 0;
            if (!readU32(stream, u))
                return false;
            std::memcpy(&f, &u, 4);
        }
        if (!addTemplate(name))
            continue;
        // addTemplate has just pointed the current index at the entry it added or found again. For
        // a repeated "S_" name that is the earlier entry, whose tag and transform are then
        // replaced by those of the later record.
        if (BundleChildEntry* entry = g_currentChildIndex >= 0 && g_currentChildIndex < getTemplateCount()
                                          ? m_children[static_cast<std::size_t>(g_currentChildIndex)].get()
                                          : nullptr) {
            entry->tag = static_cast<int>(tag);
            entry->transform = transform;
        }
    }
    return true;
}

// --- children ----------------------------------------------------------------------

BundleChildEntry* BundleTemplate::createChildEntry(const std::string& name)
{
    // The caller takes ownership: addTemplate puts the pointer into m_children. Being virtual,
    // this lets a derived template supply a larger entry type, which the entry's virtual
    // destructor then frees properly.
    return new BundleChildEntry(name);
}

bool BundleTemplate::leadsBackHere(const std::string& name) const
{
    // Comparing names first catches a bundle that names itself even when the manager is absent or
    // does not find it.
    if (io::equalsNoCase(name, m_name))
        return true;
    if (!g_objectTemplateManager)
        return false;
    // Walks the bundles below the name with a list of its own instead of recursion. Each bundle
    // enters the list once, so shared children are not walked twice and a loop that does not
    // contain this bundle still ends. If A holds B and B holds C, adding A to C visits A, B and
    // then C, which is this bundle.
    std::set<const BundleTemplate*> seen;
    std::vector<const BundleTemplate*> pending;
    auto visit = [&](const std::string& childName) {
        if (io::equalsNoCase(childName, m_name))
            return true;
        // A name without a template leads nowhere for now and is accepted. The loop may close once
        // that template exists, which is why measureTree and createChildren test again.
        IObjectTemplate* t = g_objectTemplateManager->findTemplate(childName);
        auto* bundle = t ? static_cast<BundleTemplate*>(t->queryInterface(kIdBundleTemplate)) : nullptr;
        if (bundle == this)
            return true;
        if (bundle && seen.insert(bundle).second)
            pending.push_back(bundle);
        return false;
    };
    if (visit(name))
        return true;
    while (!pending.empty()) {
        const BundleTemplate* bundle = pending.back();
        pending.pop_back();
        for (const auto& entry : bundle->m_children)
            if (visit(entry->templateName))
                return true;
    }
    return false;
}

bool BundleTemplate::addTemplate(const std::string& name)
{
    // Adding such a name twice selects the existing entry instead of making a second one. The
    // prefix must be a capital S, but the names are compared without case: "S_HORN" finds
    // "S_Horn". Other names may repeat, and each repeat is a further child.
    if (name.size() >= 2 && name[0] == 'S' && name[1] == '_') {
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            if (io::equalsNoCase(m_children[i]->templateName, name)) {
                g_currentChildIndex = static_cast<int>(i);
                return true;
            }
        }
    }
    // A refused child leaves both the list and the current child index as they were.
    if (leadsBackHere(name)) {
        QV_LOG << "Error: bundle " << m_name << ": the child " << name
                 << " leads back to the bundle itself; the child is not added";
        return false;
    }
    m_children.emplace_back(createChildEntry(name));
    g_currentChildIndex = static_cast<int>(m_children.size()) - 1;
    return true;
}

void BundleTemplate::removeTemplate(int id)
{
    if (id < 0 || id >= getTemplateCount())
        return;
    // Later children move down by one: after removing id 1 of four, the former ids 2 and 3 are 1
    // and 2.
    m_children.erase(m_children.begin() + id);
}

void BundleTemplate::clearTemplateList()
{
    m_children.clear();
}

void BundleTemplate::setChildMatrix(int id, const math::Mat4& matrix)
{
    if (id < 0 || id >= getTemplateCount())
        return;
    m_children[static_cast<std::size_t>(id)]->transform = matrix;
}

std::string BundleTemplate::getTemplateName(int id) const
{
    if (id < 0 || id >= getTemplateCount())
        return std::string();
    return m_children[static_cast<std::size_t>(id)]->templateName;
}

const math::Mat4& BundleTemplate::getChildMatrix(int id) const
{
    const bool inRange = id >= 0 && id < getTemplateCount();
    WORLD_ASSERT(inRange, "id >= 0 && id < (signed)mObjectTemplateVec.size()")
        << "Child id out of range, " << m_name;
    if (!inRange)
        return math::Mat4::identity();
    // Bundle::initialize keeps the address of this matrix. Each entry is allocated on its own, so
    // the address survives growth of m_children, but it ends with the entry.
    return m_children[static_cast<std::size_t>(id)]->transform;
}

const BundleChildEntry* BundleTemplate::getChildEntry(int id) const
{
    const bool inRange = id >= 0 && id < getTemplateCount();
    WORLD_ASSERT(inRange, "id >= 0 && id < (signed)mObjectTemplateVec.size()")
        << "Child id out of range, " << m_name;
    if (!inRange)
        return nullptr;
    return m_children[static_cast<std::size_t>(id)].get();
}

void BundleTemplate::renameTemplateReferences(const std::string& oldName, const std::string& newName)
{
    for (auto& entry : m_children) {
        if (io::equalsNoCase(entry->templateName, oldName)) {
            entry->templateName = newName;
            // The cached result belongs to the old name. Left in place, resolveChild would go on
            // returning the old template, or nothing if the old name had failed.
            entry->resolved = nullptr;
            entry->resolvedId = -1;
            entry->notFound = false;
        }
    }
}

IObjectTemplate* BundleTemplate::resolveChild(BundleChildEntry& entry)
{
    // Without a manager the entry is not marked, so a later call can still resolve it.
    if (entry.notFound || !g_objectTemplateManager)
        return nullptr;
    // The stored pointer is only compared here, not followed, as its template may be gone. If the
    // id now gives nothing or another template, the name is looked up afresh.
    if (entry.resolved && g_objectTemplateManager->findTemplateById(entry.resolvedId) != entry.resolved)
        entry.resolved = nullptr;
    if (!entry.resolved) {
        IObjectTemplate* t = g_objectTemplateManager->findTemplate(entry.templateName);
        if (!t || t == this) {
            entry.notFound = true;
            return nullptr;
        }
        entry.resolved = t;
        entry.resolvedId = t->getTemplateId();
    }
    return entry.resolved;
}

void BundleTemplate::createChildren(IObject* object)
{
    if (!object)
        return;
    for (std::size_t k = 0; k < m_children.size(); ++k) {
        BundleChildEntry& entry = *m_children[k];
        IObjectTemplate* childTemplate = resolveChild(entry);
        if (!childTemplate)
            continue;
        // A child whose template is already on the way up would build the
        // tree for ever.
        bool loop = false;
        // Compares templates, not objects, from the new parent up to the root. measureTree leaves
        // out the same children through its onTheWay set.
        for (IObject* up = object; up; up = up->getParent())
            if (up->getTemplate() == childTemplate)
                loop = true;
        if (loop)
            continue;
        // Sound children take their transform (interface 9986002) once the
        // sound templates exist; no such template is created here. The tree
        // was measured when its top was made.
        BuildingTree building;
        // The BuildingTree above lasts to the end of this pass, so it also covers
        // child->initialize(), where a child bundle makes its own children.
        IObject* child = childTemplate->createObject();
        if (!child)
            continue;
        // The index is the entry's position, not a count of children made: if entry 1 of three
        // does not resolve, the children get 0 and 2, and their lookups still meet the right
        // entries. The index is one byte, so it stops at 255; entry 256 would otherwise wrap to 0.
        child->setChildIndex(static_cast<std::uint8_t>(k < 255 ? k : 255));
        object->addChild(child);
        auto* simple = static_cast<SimpleObjectTemplate*>(childTemplate->queryInterface(kIdGeometryTemplate));
        if (simple && (childTemplate->getFlags() & TFHasRelativeOffset) && !entry.offsetApplied) {
            const math::Vec3 p = entry.transform.getTranslation();
            const math::Vec3 o = simple->getRelativePositionOffset();
            // This changes the template's entry, which all objects of the bundle share, so
            // offsetApplied lets it happen once. With position y 1 and offset y 2 every object
            // gets 3; without the flag the second would get 5.
            entry.transform.setTranslation(math::Vec3(p.x + o.x, p.y + o.y, p.z + o.z));
            entry.offsetApplied = true;
        }
        child->setTransformation(entry.transform);
        // Comes last because a child bundle's initialize uses its parent and child index to find
        // its matrix, and builds its own parts below itself.
        child->initialize();
        // Parts with armor join the root's armored-part list with the armor
        // components. The tree holds the child's first reference.
    }
}

// Makes no objects: a decal child becomes a request with the entry's transform on the controlling
// object. The class id must match exactly, so other kinds of children are passed over.
void BundleTemplate::attachDecalChildren(IObject* object)
{
    if (!object)
        return;
    for (auto& child : m_children) {
        BundleChildEntry& entry = *child;
        IObjectTemplate* childTemplate = resolveChild(entry);
        if (!childTemplate || childTemplate->getClassId() != kClassIdDecalTemplate)
            continue;
        // The nearest player-controlled object from this one upward holds
        // the decals; without one the entry is skipped.
        IPlayerControlObject* control = nullptr;
        if (!findPlayerControlAncestor(object, &control) || !control)
            continue;
        control->setDecalHolder(object);
        control->addDecalRequest(entry.transform);
    }
}

// --- skeleton and animation --------------------------------------------------------

void BundleTemplate::setBundleSkeletonName(const std::string& name)
{
    m_bundleSkeleton = name;
    getBundleSkeleton(true);
}

void* BundleTemplate::getBundleSkeleton(bool)
{
    // Skeleton files are loaded by the animation subsystem's skeleton loader,
    // which this program does not register yet: no skeleton.
    return nullptr;
}

void BundleTemplate::setBundleAnimationSystem(const std::string& name)
{
    m_bundleAnimationSystem = name;
}

// --- text --------------------------------------------------------------------------

void BundleTemplate::writeChildEntry(const BundleChildEntry& entry, std::string& text)
{
    // Children whose templates are saved on their own (their own file, the
    // editor's save, or with their owner as a sub-template) are written.
    IObjectTemplate* t = g_objectTemplateManager ? g_objectTemplateManager->findTemplate(entry.templateName) : nullptr;
    if (!t || !(t->getFlags() & (TFSaveInSeparateFile | TFCreatedInEditor | TFSubTemplate)))
        return;
    text += "ObjectTemplate.addTemplate ";
    text += entry.templateName;
    text += '\n';
    const math::Vec3 position = entry.transform.getTranslation();
    // addTemplate's line has to come first, as it makes the child current for the lines that
    // follow. A position within 0.001 of zero on every axis is left out: (0, 0.0005, 0) writes no
    // line.
    if (outside(position, 0.001f)) {
        text += "ObjectTemplate.setPosition ";
        appendVec3(text, position);
        text += '\n';
    }
    math::Vec3 rotation;
    entry.transform.getRotation(rotation);
    if (outside(rotation, 0.01f)) {
        text += "ObjectTemplate.setRotation ";
        appendVec3(text, rotation);
        text += '\n';
    }
}

bool BundleTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    if (!m_bundleSkeleton.empty())
        text += "ObjectTemplate.bundleSkeleton " + m_bundleSkeleton + "\n";
    if (!m_bundleAnimationSystem.empty())
        text += "ObjectTemplate.bundleAnimationSystem " + m_bundleAnimationSystem + "\n";
    // The rem lines frame the child block whenever there are children, even if writeChildEntry
    // leaves all of them out.
    if (!m_children.empty()) {
        text += "rem -------------------------------------\n";
        for (const auto& entry : m_children)
            writeChildEntry(*entry, text);
        text += "rem -------------------------------------\n";
    }
    return writeConsoleText(stream, text);
}

// --- dynamic bundle ----------------------------------------------------------------

DynamicBundleTemplate::DynamicBundleTemplate()
{
    setHasMobilePhysics(true);
    setHasCollisionPhysics(true);
}

int DynamicBundleTemplate::getClassId()
{
    return kClassIdDynamicBundleTemplate;
}

IObjectTemplate* DynamicBundleTemplate::castToClass(int classId)
{
    if (classId == kClassIdDynamicBundleTemplate)
        return this;
    // A dynamic bundle thus answers to its own class id and to the plain bundle's, although
    // getClassId reports only its own.
    return BundleTemplate::castToClass(classId);
}

IObject* DynamicBundleTemplate::createObject()
{
    // Repeats the steps of BundleTemplate::createObject rather than calling it, because the object
    // made has to be a DynamicBundle.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new DynamicBundle(this);
}

bool DynamicBundleTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    // -1 is the member's initial value and stands for "not set", so no line is written. The exact
    // comparison works because -1 has an exact float form.
    if (m_respawnDelay == -1.0f)
        return true;
    std::string text = "ObjectTemplate.respawnDelay ";
    io::appendConsoleFloat(text, m_respawnDelay);
    text += '\n';
    return writeConsoleText(stream, text);
}

} // namespace world
