/*
 * Makes animated bundles and holds what they are built from, a skeleton and two animation systems
 * acquired by name. The setters exchange a held system and the destructor gives both back, so
 * objects read the systems from the template while it lives. Saving writes the base bundle's lines
 * first and then the settings of this class.
 */
#include "Game/Objects/Game/AnimatedBundleTemplate.h"
#include "Game/Objects/Game/AnimatedBundle.h"

#include "Game/Objects/Game/TemplateAnimationSystems.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <ostream>

namespace game {

AnimatedBundleTemplate::AnimatedBundleTemplate() = default;

AnimatedBundleTemplate::~AnimatedBundleTemplate()
{
    // Pairs with the acquire calls in the two setters.
    releaseTemplateAnimationSystem(m_animationSystem1P);
    releaseTemplateAnimationSystem(m_animationSystem3P);
}

int AnimatedBundleTemplate::getClassId()
{
    return kClassIdAnimatedBundleTemplate;
}

world::IObjectTemplate* AnimatedBundleTemplate::castToClass(int classId)
{
    if (classId == kClassIdAnimatedBundleTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* AnimatedBundleTemplate::createObject()
{
    // Asked before anything is prepared or made; a refusal gives null, so a caller has to expect
    // no object.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new AnimatedBundle(this);
}

void AnimatedBundleTemplate::setAnimationSystem1P(const std::string& name)
{
    acquireTemplateAnimationSystem(m_animationSystem1P, name);
}

void AnimatedBundleTemplate::setAnimationSystem3P(const std::string& name)
{
    acquireTemplateAnimationSystem(m_animationSystem3P, name);
}

std::string AnimatedBundleTemplate::getAnimationSystem1P() const
{
    return templateAnimationSystemName(m_animationSystem1P);
}

std::string AnimatedBundleTemplate::getAnimationSystem3P() const
{
    return templateAnimationSystemName(m_animationSystem3P);
}

bool AnimatedBundleTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // Only what is set gets a line, so a template with neither skeleton nor systems adds no text
    // of its own.
    if (m_skeleton.get())
        text += "ObjectTemplate.skeleton " + m_skeleton.getName() + "\n";
    if (const std::string name = getAnimationSystem1P(); !name.empty())
        text += "ObjectTemplate.animationSystem1P " + name + "\n";
    if (const std::string name = getAnimationSystem3P(); !name.empty())
        text += "ObjectTemplate.animationSystem3P " + name + "\n";
    return world::writeConsoleText(stream, text);
}

AnimatedBundleTemplate* activeAnimatedBundleTemplate()
{
    // The cast relies on having asked for exactly this class id; a null result stays null.
    return static_cast<AnimatedBundleTemplate*>(world::getActiveTemplate(kClassIdAnimatedBundleTemplate));
}

} // namespace game
