/*
 * Stores materials by id and cells by ordered pair of ids, and answers gameplay questions about
 * them with fallbacks. Editing goes through two shared ids: setActiveMaterial moves the first,
 * setActiveSecondId the second and getOrCreateCell both, and the active getters resolve them. Pair
 * lookups try (first, second), then (first, 0), then a neutral result or default; getMaterialPtr
 * falls back to material 0. Returned materials and cells stay owned by the maps, so such pointers
 * end with deleteMaterial, deleteCell or clear.
 */
#include "Game/Objects/MaterialSystem/MaterialManager.h"

#include "Core/DebugMessage.h"

namespace game {

MaterialManager* g_materialManager = nullptr;

// A negative id turns into a huge unsigned one, which getCell refuses, so the result is then the
// manager's default modifier.
float materialDamageFactor(int first, int second)
{
    return g_materialManager
               ? g_materialManager->getDamageMod(static_cast<unsigned>(first), static_cast<unsigned>(second))
               : 1.0f;
}

namespace {

constexpr unsigned kCreatedIdLimit = 255;

// Script-reachable checks report at the log level and go on.
void reportId(const char* expression, unsigned id, int line)
{
    // The line comes from the caller, so the report points at the check that failed and not at
    // this helper.
    core::DebugMessage(core::DLLog, __FILE__, line, expression).stream() << "mat:" << id;
}

// Merges the chosen kinds of content into target. Without replace, a key that only target has
// survives and a key in both takes the source's value; with replace, target's entries of that kind
// are cleared first.
void copyContents(MaterialCell& target, const MaterialCell& source, bool replace, bool damageMod, bool effects,
                  bool decals, bool sounds, bool radio)
{
    // A negative modifier counts as unset: a source of -1 leaves a target of 0.5 alone, unless
    // replace is on, when -1 is written too.
    if (damageMod && (source.getDamageMod() >= 0.0f || replace))
        target.setDamageMod(source.getDamageMod());
    if (effects) {
        if (replace)
            target.clearEffects();
        for (const auto& [key, t] : source.effectTemplates())
            if (t)
                target.setEffectTemplate(key, t);
    }
    if (decals) {
        if (replace)
            target.clearDecals();
        for (const auto& [key, t] : source.decalTemplates())
            if (t)
                target.setDecalTemplate(key, t);
    }
    if (sounds) {
        if (replace)
            target.clearSounds();
        for (const auto& [key, entry] : source.soundTemplates())
            if (entry.soundTemplate)
                target.setSoundTemplate(key, entry.soundTemplate);
    }
    if (radio) {
        if (replace)
            target.clearRadioMessages();
        for (const auto& [key, entry] : source.radioMessages())
            if (!entry.text.empty())
                target.setRadioMessage(key, entry.text, entry.interval);
    }
}

} // namespace

MaterialManager::MaterialManager() = default;

MaterialManager::~MaterialManager()
{
    clear();
}

int MaterialManager::addRef()
{
    return ++m_refCount;
}

int MaterialManager::getRefCount()
{
    return m_refCount;
}

int MaterialManager::release()
{
    // The count is kept in a local because the member is gone after delete this. A new object
    // starts at 1, so its creator's release balances the construction.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* MaterialManager::queryInterface(int interfaceId)
{
    // The pointer is handed out without raising the reference count.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdMaterialManager)
        return this;
    return nullptr;
}

void MaterialManager::setActiveMaterial(unsigned id)
{
    if (id >= kMaterialIdLimit) {
        reportId("materialId < 10000", id, __LINE__);
        // No material is active: the script's following property lines find
        // nothing to write into.
        m_activeId = kNoMaterial;
        return;
    }
    // operator[] adds an empty slot for an unknown id, and the next step fills it, so stored
    // pointers are never null and loops over m_materials need no check.
    auto& slot = m_materials[id];
    if (!slot)
        slot = std::make_unique<Material>();
    m_activeId = id;
}

Material* MaterialManager::createMaterial(const std::string& name, Material* templateMaterial)
{
    // Takes the lowest gap: with ids 0, 1 and 3 in use the new material gets 2. The active id does
    // not change.
    for (unsigned id = 0; id < kCreatedIdLimit; ++id) {
        if (m_materials.count(id))
            continue;
        auto material = templateMaterial ? std::make_unique<Material>(*templateMaterial) : std::make_unique<Material>();
        material->setName(name);
        Material* result = material.get();
        m_materials[id] = std::move(material);
        return result;
    }
    return nullptr;
}

void MaterialManager::deleteMaterial(unsigned id)
{
    // A bad id is reported, and the erase then finds nothing, as no material is stored under such
    // an id. Cells that use the deleted id stay in m_cells.
    if (id >= kMaterialIdLimit)
        reportId("materialId < 10000", id, __LINE__);
    m_materials.erase(id);
}

// Both ids must have materials of their own; getMaterialById is used so that a missing id is not
// taken for material 0.
void MaterialManager::copyCells(unsigned source, unsigned target, bool firstId, bool secondId, bool replace,
                                bool damageMod, bool effects, bool decals, bool sounds, bool radio)
{
    // A cell copied onto itself with replace would empty its own source.
    if (source == target || !getMaterialById(source) || !getMaterialById(target))
        return;
    // With source 3, target 7 and x = 5, firstId copies (3, 5) to (7, 5) and secondId copies (5,
    // 3) to (5, 7). With replace, a missing source cell deletes the target cell. The from pointer
    // survives the insertion in fetchOrCreate because the map holds cells through unique_ptr, so a
    // rehash does not move them.
    auto copyPair = [&](unsigned sf, unsigned ss, unsigned tf, unsigned ts) {
        if (MaterialCell* from = getCell(sf, ss)) {
            if (MaterialCell* to = fetchOrCreate(tf, ts))
                copyContents(*to, *from, replace, damageMod, effects, decals, sounds, radio);
        } else if (replace) {
            deleteCell(tf, ts);
        }
    };
    for (const auto& entry : m_materials) {
        const unsigned x = entry.first;
        if (firstId)
            copyPair(source, x, target, x);
        if (secondId)
            copyPair(x, source, x, target);
    }
    if (!firstId && !secondId)
        return;
    // Pairs made up of just these two ids are settled last, from (source, source). For 3 and 7 the
    // cells (7, 7), (3, 7) and (7, 3) all take from (3, 3), so the target meets itself and the
    // source as the source meets itself. The loop above also touches these cells, so this step has
    // to follow it.
    const unsigned pairs[3][2] = {{target, target}, {source, target}, {target, source}};
    if (MaterialCell* from = getCell(source, source)) {
        for (const auto& p : pairs)
            if (MaterialCell* to = fetchOrCreate(p[0], p[1]))
                copyContents(*to, *from, replace, damageMod, effects, decals, sounds, radio);
    } else if (replace) {
        for (const auto& p : pairs)
            deleteCell(p[0], p[1]);
    }
}

void MaterialManager::copyCells(unsigned source, unsigned target)
{
    copyCells(source, target, true, true, true, true, true, true, true, true);
}

// The lowest matching id wins, as the map is ordered. A result of 0 can mean material 0 or no
// match; findMaterialByName tells these apart.
unsigned MaterialManager::findMaterialIdByName(const std::string& name)
{
    for (const auto& [id, material] : m_materials)
        if (material->getName() == name)
            return id;
    return 0;
}

Material* MaterialManager::getActiveMaterial()
{
    if (m_activeId >= kMaterialIdLimit)
        return nullptr;
    // getOrCreateCell sets the active id without creating a material, so this lookup can end at
    // material 0.
    return getMaterialPtr(m_activeId);
}

Material* MaterialManager::getMaterialPtr(unsigned id)
{
    auto it = m_materials.find(id);
    if (it != m_materials.end())
        return it->second.get();
    if (id == 0)
        return nullptr;
    it = m_materials.find(0);
    return it != m_materials.end() ? it->second.get() : nullptr;
}

void MaterialManager::setActiveSecondId(unsigned id)
{
    if (id >= kMaterialIdLimit)
        reportId("defMaterial < 10000", id, __LINE__);
    // A bad id is stored all the same, and the active cell functions then return null until a
    // valid one is set.
    m_activeSecondId = id;
}

MaterialCell* MaterialManager::getOrCreateActiveCell()
{
    if (m_activeId >= kMaterialIdLimit || m_activeSecondId >= kMaterialIdLimit)
        return nullptr;
    return getOrCreateCell(m_activeId, m_activeSecondId);
}

MaterialCell* MaterialManager::fetchOrCreate(unsigned first, unsigned second)
{
    if (first >= kMaterialIdLimit || second >= kMaterialIdLimit)
        return nullptr;
    // The key is first * limit + second, so with a limit of 10000 the pair (1, 2) gives 10002 and
    // (2, 1) gives 20001. It is unique only while both ids are below the limit, hence the check
    // above.
    auto& slot = m_cells[cellKey(first, second)];
    if (!slot)
        slot = std::make_unique<MaterialCell>();
    return slot.get();
}

MaterialCell* MaterialManager::getOrCreateCell(unsigned first, unsigned second)
{
    if (first >= kMaterialIdLimit || second >= kMaterialIdLimit)
        return nullptr;
    // Set after the range check, so a refused pair leaves the previous active pair in place.
    m_activeId = first;
    m_activeSecondId = second;
    return fetchOrCreate(first, second);
}

MaterialCell* MaterialManager::getActiveCell()
{
    if (m_activeId >= kMaterialIdLimit || m_activeSecondId >= kMaterialIdLimit)
        return nullptr;
    return getCell(m_activeId, m_activeSecondId);
}

MaterialCell* MaterialManager::getCell(unsigned first, unsigned second)
{
    if (first >= kMaterialIdLimit || second >= kMaterialIdLimit)
        return nullptr;
    auto it = m_cells.find(cellKey(first, second));
    return it != m_cells.end() ? it->second.get() : nullptr;
}

void MaterialManager::deleteCell(unsigned first, unsigned second)
{
    if (first >= kMaterialIdLimit || second >= kMaterialIdLimit)
        return;
    m_cells.erase(cellKey(first, second));
}

float MaterialManager::getDamageMod(unsigned first, unsigned second)
{
    // For (3, 7) the order is cell (3, 7), cell (3, 0), then the default. A modifier of exactly -1
    // means unset and passes the question on; 0 is a real answer.
    for (unsigned s : {second, 0u}) {
        const MaterialCell* cell = getCell(first, s);
        if (cell && cell->getDamageMod() != -1.0f)
            return cell->getDamageMod();
    }
    return m_defaultDamageMod;
}

// The cell (first, second) asked with fallback, else the cell (first, 0).
world::IObjectTemplate* MaterialManager::pairTemplate(unsigned first, unsigned second, unsigned key,
                                                      CellTemplateGetter get)
{
    for (unsigned s : {second, 0u})
        if (const MaterialCell* cell = getCell(first, s))
            if (world::IObjectTemplate* t = (cell->*get)(key, true))
                return t;
    return nullptr;
}

world::IObjectTemplate* MaterialManager::getEffectTemplate(unsigned first, unsigned second, unsigned key)
{
    return pairTemplate(first, second, key, &MaterialCell::getEffectTemplate);
}

world::IObjectTemplate* MaterialManager::getDecalTemplate(unsigned first, unsigned second, unsigned key)
{
    return pairTemplate(first, second, key, &MaterialCell::getDecalTemplate);
}

world::IObjectTemplate* MaterialManager::getSoundTemplate(unsigned first, unsigned second, unsigned key)
{
    return pairTemplate(first, second, key, &MaterialCell::getSoundTemplate);
}

core::IRefCounted* MaterialManager::getSound(unsigned first, unsigned second, unsigned key, bool fallback)
{
    // The cell's own fallback, if asked for, is used up in (first, second) before (first, 0) is
    // tried.
    for (unsigned s : {second, 0u})
        if (MaterialCell* cell = getCell(first, s))
            if (core::IRefCounted* sound = cell->getSound(key, fallback))
                return sound;
    return nullptr;
}

std::string MaterialManager::getRadioMessage(unsigned first, unsigned second, unsigned key, bool fallback)
{
    for (unsigned s : {second, 0u})
        if (MaterialCell* cell = getCell(first, s)) {
            std::string text = cell->getRadioMessage(key, fallback);
            if (!text.empty())
                return text;
        }
    return std::string();
}

float MaterialManager::getFriction(unsigned id)
{
    const Material* m = getMaterialPtr(id);
    return m ? m->getFriction() : 1.0f;
}

float MaterialManager::getElasticity(unsigned id)
{
    const Material* m = getMaterialPtr(id);
    return m ? m->getElasticity() : 1.0f;
}

float MaterialManager::getResistance(unsigned id)
{
    const Material* m = getMaterialPtr(id);
    return m ? m->getResistance() : 1.0f;
}

float MaterialManager::getPairFriction(unsigned first, unsigned second)
{
    const Material* a = getMaterialPtr(first);
    const Material* b = getMaterialPtr(second);
    const float fa = a ? a->getFriction() : 1.0f;
    const float fb = b ? b->getFriction() : 1.0f;
    // One material with the flag is enough to multiply: frictions 0.5 and 0.8 give 0.4 with it and
    // the mean 0.65 without. A material that cannot be found counts as 1.
    const bool multiply = (a && a->getMultiplyFriction()) || (b && b->getMultiplyFriction());
    return multiply ? fa * fb : (fa + fb) / 2.0f;
}

// The active ids and the default modifier keep their values; only the stored materials and cells
// go.
void MaterialManager::clear()
{
    m_cells.clear();
    m_materials.clear();
}

Material* MaterialManager::findMaterialByName(const std::string& name)
{
    for (const auto& entry : m_materials)
        if (entry.second->getName() == name)
            return entry.second.get();
    return nullptr;
}

Material* MaterialManager::getMaterialById(unsigned id)
{
    auto it = m_materials.find(id);
    return it != m_materials.end() ? it->second.get() : nullptr;
}

} // namespace game
