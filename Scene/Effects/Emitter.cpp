/*
 * Keeps an emitter's values, writes them as console lines and pre-caches the templates it names.
 * Emitters can name each other in a circle, so both jobs run as a pass: the outermost call
 * publishes a list of the templates met through a global pointer, nested calls share that list,
 * and a template already on it is not followed again. Names are kept as text and looked up in the
 * template manager only when a pass needs them. Many save lines are left out at their default
 * value, so the defaults tested here and those in the class have to agree.
 */
#include "Scene/Effects/Emitter.h"

#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/SaveRefusal.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace world {

namespace {

// The templates one save or pre-cache pass has met. The outermost emitter
// call of a pass owns the list; nested calls add to it.
class PassScope {
public:
    // m_current refers to the global pointer itself, so setting it here is what lets nested calls
    // find the list. Only the scope that finds it null becomes the owner.
    explicit PassScope(std::vector<IObjectTemplate*>*& current) : m_current(current)
    {
        if (!m_current) {
            m_current = &m_own;
            m_owner = true;
        }
    }
    ~PassScope()
    {
        // The list lives inside the owning scope, so the pointer must be cleared before that scope
        // goes away. A nested scope leaves it alone, or the pass would end too early. As a
        // destructor this also covers the early returns.
        if (m_owner)
            m_current = nullptr;
    }
    // A copy of an owner would also count as owner and clear the pointer while the first scope
    // still needs it.
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

    // False when the template was met before in this pass.
    bool visit(IObjectTemplate* t)
    {
        if (std::find(m_current->begin(), m_current->end(), t) != m_current->end())
            return false;
        m_current->push_back(t);
        return true;
    }

private:
    std::vector<IObjectTemplate*>*& m_current;
    std::vector<IObjectTemplate*> m_own;
    bool m_owner = false;
};

// Null while no pass runs. Saving and pre-caching have a pointer each, so a template met by one is
// still handled by the other.
std::vector<IObjectTemplate*>* g_savePass = nullptr;
std::vector<IObjectTemplate*>* g_preCachePass = nullptr;

// Compares as the save text would show it: an intensity of 11.000001 prints as 11 in six digits,
// so it counts as the default 11 and gets no line.
bool isDefault(const math::RandomDistribution& d, float a)
{
    return d.type == math::RandomDistribution::CRD_NONE && !effectsave::differsInText(d.a, a) &&
           !effectsave::differsInText(d.b, 0.0f);
}

} // namespace

Emitter::Emitter() = default;
Emitter::~Emitter() = default;

int Emitter::addRef()
{
    return ++m_ownRefCount;
}

int Emitter::getRefCount()
{
    return m_ownRefCount;
}

int Emitter::release()
{
    // The count is copied first because the member is gone after the delete, while the return
    // still needs the value.
    const int count = --m_ownRefCount;
    if (count == 0)
        delete this;
    return count;
}

int Emitter::getClassId()
{
    return kClassIdEmitter;
}

IObjectTemplate* Emitter::castToClass(int classId)
{
    if (classId == kClassIdEmitter || classId == kClassIdSimpleObjectTemplate || classId == kClassIdObjectTemplate)
        return this;
    return nullptr;
}

IObject* Emitter::createObject()
{
    // An emitter makes no object, so preCacheNamed stops after the template's own pre-cache when
    // the named template is an emitter.
    return nullptr;
}

void Emitter::countAlternateTemplates()
{
    // Counted afresh each time, so replacing a name or clearing one cannot leave the number wrong.
    m_alternateTemplateCount = 0;
    for (const std::string& name : m_alternateTemplates)
        if (!name.empty())
            ++m_alternateTemplateCount;
}

void Emitter::setZRotationSnap(float value)
{
    // 0.5 stores 1 and 15 stores 15. A NaN fails the comparison and also stores 1.
    m_zRotationSnap = value > 1.0f ? value : 1.0f;
}

void Emitter::setAlternateTemplate(int index, const std::string& name)
{
    // The valid indices are 0 to 4; any other is ignored. The getter has no such check, so its
    // callers must keep to that range.
    if (index < 0 || index >= kEmitterAlternateCount)
        return;
    m_alternateTemplates[index] = name;
    // saveConsoleLines relies on this count to decide whether the alternates are written.
    countAlternateTemplates();
}

// --- pre-cache -------------------------------------------------------------------------

void Emitter::preCache()
{
    // Must be open before the names are followed, since preCacheNamed does nothing outside a pass.
    PassScope pass(g_preCachePass);
    // Puts this emitter on the list so that a chain leading back to it stops. The result is
    // ignored: when preCacheNamed made the call, the emitter is already listed and its names must
    // still be followed.
    pass.visit(this);
    preCacheNamed(m_template);
    for (const std::string& name : m_alternateTemplates)
        preCacheNamed(name);
}

void Emitter::preCacheNamed(const std::string& name)
{
    if (name.empty() || !g_objectTemplateManager || !g_preCachePass)
        return;
    IObjectTemplate* t = g_objectTemplateManager->findTemplate(name);
    if (!t)
        return;
    PassScope pass(g_preCachePass);
    // Listed before its own pre-cache runs. If A names B and B names A, then A and B are listed in
    // turn and B's look at A ends here.
    if (!pass.visit(t))
        return;
    t->preCache();
    if (IObject* object = t->createObject()) {
        object->initialize();
        object->destroyQuietly();
    }
}

// --- save ------------------------------------------------------------------------------

bool Emitter::saveConsoleLines(std::ostream& stream)
{
    // Stays open to the end of the function, so it also covers the save of the emitted template
    // below.
    PassScope pass(g_savePass);
    pass.visit(this);
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    std::string text;
    textLine(text, "template", m_template);
    // One name is enough to write all five lines, so the unused slots are saved along with it.
    if (m_alternateTemplateCount > 0) {
        static const char* const kAlternates[kEmitterAlternateCount] = {
            "alternateTemplate0", "alternateTemplate1", "alternateTemplate2", "alternateTemplate3",
            "alternateTemplate4"};
        for (int i = 0; i < kEmitterAlternateCount; ++i)
            textLine(text, kAlternates[i], m_alternateTemplates[i]);
    }
    if (m_randomizeGeomPart)
        boolLine(text, "randomizeGeomPart", true);
    if (m_useGeomPart != -1)
        intLine(text, "useGeomPart", m_useGeomPart);
    if (m_looping)
        boolLine(text, "looping", true);
    if (m_startAtCreation)
        boolLine(text, "startAtCreation", true);
    if (m_addEmitterSpeed) {
        boolLine(text, "addEmitterSpeed", true);
        floatLine(text, "emitterSpeedScale", m_emitterSpeedScale);
    }
    if (differsInText(m_startProbability, 1.0f))
        floatLine(text, "startProbability", m_startProbability);
    if (differsInText(m_lodDistance, 300.0f))
        floatLine(text, "lodDistance", m_lodDistance);
    // The second argument repeats the initial value of the member in the class. If the two differ,
    // a value left out here reads back as something else.
    if (!isDefault(m_delay, 0.0f))
        distributionLine(text, "delay", m_delay);
    if (!isDefault(m_timeToLive, 0.1f))
        distributionLine(text, "timeToLive", m_timeToLive);
    if (!isDefault(m_intensity, 11.0f))
        distributionLine(text, "intensity", m_intensity);
    if (m_intensityOverTime.hasKey()) {
        start(text, "intensityOverTime");
        m_intensityOverTime.appendText(text);
        text += '\n';
    }
    if (differsInText(m_intensityAtSpeed, 0.0f))
        floatLine(text, "IntensityAtSpeed", m_intensityAtSpeed);
    if (m_useCameraOrientation)
        boolLine(text, "useCameraOrientation", true);
    // The rows hold references to the members, not copies; the table is used only within this
    // call.
    const struct {
        const char* name;
        const math::RandomDistribution& value;
    } kMotion[] = {
        {"relativePositionInDof", m_relativePositionInDof},
        {"relativePositionInUp", m_relativePositionInUp},
        {"relativePositionInRight", m_relativePositionInRight},
        {"positionalSpeedInDof", m_positionalSpeedInDof},
        {"positionalSpeedInUp", m_positionalSpeedInUp},
        {"positionalSpeedInRight", m_positionalSpeedInRight},
        {"rotationalSpeedInDof", m_rotationalSpeedInDof},
        {"rotationalSpeedInUp", m_rotationalSpeedInUp},
        {"rotationalSpeedInRight", m_rotationalSpeedInRight},
    };
    for (const auto& m : kMotion)
        if (!isDefault(m.value, 0.0f))
            distributionLine(text, m.name, m.value);
    // These three are written even when they hold their defaults.
    distributionLine(text, "startRotation", m_startRotation);
    distributionLine(text, "zRotation", m_zRotation);
    floatLine(text, "zRotationSnap", m_zRotationSnap);
    const struct {
        const char* name;
        bool value;
    } kFlags[] = {
        {"hasOverDamage", m_hasOverDamage},         {"noPhysics", m_noPhysics},
        {"addChild", m_addChild},                   {"showInFirstPerson", m_showInFirstPerson},
        {"showInThirdPerson", m_showInThirdPerson}, {"showInZoomedMode", m_showInZoomedMode},
        {"moveToWaterSurface", m_moveToWaterSurface},
    };
    for (const auto& f : kFlags)
        if (f.value)
            boolLine(text, f.name, true);
    const bool saved = writeConsoleText(stream, text);

    // The emitted template's own definition, when no file of its own holds
    // it. Only a refusal that would lose a value refuses the emitter too.
    if (m_template.empty() || !g_objectTemplateManager)
        return saved;
    IObjectTemplate* emitted = g_objectTemplateManager->findTemplate(m_template);
    // The order of the tests matters: visit comes last, so a template goes on the list only when
    // it is about to be saved here.
    if (!emitted || (emitted->getFlags() & TFSaveInSeparateFile) || !pass.visit(emitted))
        return saved;
    auto* saveable = static_cast<IConsoleSaveable*>(emitted->queryInterface(kIdConsoleSaveable));
    if (!saveable)
        return saved;
    stream.write("\n", 1);
    std::string what, property;
    // Takes away any refusal noted earlier, so that one found after the save below comes from that
    // save.
    takeSaveRefusal(what, property);
    if (!saveable->save(stream) && takeSaveRefusal(what, property)) {
        // Asking for the refusal has taken it, so it is noted again for this emitter's own caller.
        // A failed save with no refusal noted does not reach this point, and the emitter's own
        // result stands.
        noteSaveRefusal(what, property);
        return false;
    }
    return saved;
}

} // namespace world
