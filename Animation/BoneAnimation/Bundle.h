#pragma once
// Animation bundles: named, reusable units of motion made of bone
// animations placed on the bundle's own time line, timed sound and effect
// events, playback flags, fade times and speed curves; and the table of an
// animation system's bundles by name. A bundle plays nothing itself: the
// playing records of an object's animation system instance read it.

#include "Animation/BoneAnimation/NameLess.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace anim {

class AnimationSystem;
class BoneAnimation;
class BundleTable;

struct BundleEntry {
    float startTime = 0.0f;
    BoneAnimation* animation = nullptr; // owned by the bone animation manager
};

enum BundleEventKind { BEKNone = 0, BEKSound = 1, BEKEffect = 2 };

struct BundleEvent {
    float startTime = 0.0f;
    std::string text; // lower case
    int id = 0;
    int kind = BEKNone;
};

class Bundle {
public:
    explicit Bundle(BundleTable& owner) : m_owner(&owner) {}
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    // Entries, by the name of their bone animation.
    void addAnimation(const std::string& name);
    void removeAnimation(const std::string& name);
    void setAnimationStartTime(const std::string& name, float time);
    void setAnimationLength(const std::string& name, float length);
    float getAnimationStartTime(const std::string& name) const;
    float getAnimationLength(const std::string& name) const;
    std::string listAnimations() const;

    // Events, by their text (compared in lower case).
    void addEvent(const std::string& text);
    void removeEvent(const std::string& text);
    void setEventStartTime(const std::string& text, float time);
    float getEventStartTime(const std::string& text) const;
    std::string listEvents() const;

    // Key-point lists: numbers separated by ';'.
    void setForceStopPoints(const std::string& text);
    void setSpeedKeyPoints(const std::string& text);
    void setFadeOutSpeedKeyPoints(const std::string& text);
    void setFadeInSpeedKeyPoints(const std::string& text);
    const std::string& getForceStopPoints() const { return forceStopPointsText; }
    const std::string& getSpeedKeyPoints() const { return speedKeyPointsText; }
    const std::string& getFadeOutSpeedKeyPoints() const { return fadeOutSpeedKeyPointsText; }
    const std::string& getFadeInSpeedKeyPoints() const { return fadeInSpeedKeyPointsText; }

    // The bone animation at an entry position, null past the end.
    BoneAnimation* animationAt(int position) const;
    // Recomputes the looping-animation mark and the length.
    void refresh();
    // Inserts the name and bone animation of every entry.
    void collectAnimations(std::map<std::string, BoneAnimation*, NameLess>& animations) const;
    void write(std::ostream& out) const;
    std::string getName() const;

    bool getBlockInput() const { return blockInput; }
    void setBlockInput(int value) { blockInput = value != 0; }
    const std::vector<BundleEntry>& getEntries() const { return entries; }
    const std::vector<BundleEvent>& getEvents() const { return events; }

    std::vector<BundleEntry> entries;
    std::vector<BundleEvent> events;
    float length = 1.0f;
    float fadeInTime = 0.2f;
    float fadeOutTime = 0.1f;
    float stickAround = 0.0f;
    bool useNewSystem = false;
    bool blockInput = false;
    bool jumpToLastAnimationAtStop = false;
    bool useSpeedAsTime = false;
    bool abruptPlayback = false;
    bool isLooping = true;
    bool playBackward = false;
    bool playForever = false;
    bool hasLoopingAnimation = false;
    std::string forceStopPointsText;
    std::vector<float> forceStopPoints;
    std::string speedKeyPointsText;
    std::string fadeOutSpeedKeyPointsText;
    std::string fadeInSpeedKeyPointsText;
    std::vector<float> speedKeyPoints;
    std::vector<float> fadeOutSpeedKeyPoints;
    std::vector<float> fadeInSpeedKeyPoints;

private:
    std::vector<BundleEntry>::iterator findEntry(const std::string& name);
    std::vector<BundleEntry>::const_iterator findEntry(const std::string& name) const;

    BundleTable* m_owner;
};

class BundleTable {
public:
    explicit BundleTable(AnimationSystem& system) : m_system(&system) {}
    ~BundleTable();
    BundleTable(const BundleTable&) = delete;
    BundleTable& operator=(const BundleTable&) = delete;

    // Null (and no active bundle) when the name exists already.
    Bundle* createBundle(const std::string& name);
    Bundle* findBundle(const std::string& name) const;
    std::string getName(const Bundle* bundle) const;
    std::string listBundles() const;
    void setActiveBundle(const std::string& name);
    std::string getActiveBundleName() const { return getName(m_active); }
    Bundle* getActiveBundle() const { return m_active; }
    // Removes the bundle from every trigger and every playing instance of
    // the system, then destroys it.
    void deleteBundle(Bundle* bundle);
    void deleteActiveBundle();
    void refreshBundles();
    // The animation and bundle sections of the system's script.
    void save(std::ostream& out) const;

    AnimationSystem& getSystem() const { return *m_system; }
    template <class F>
    void forEach(F f) const
    {
        for (const auto& entry : m_bundles)
            f(*entry.second);
    }

private:
    std::map<std::string, std::unique_ptr<Bundle>, NameLess> m_bundles;
    Bundle* m_active = nullptr;
    AnimationSystem* m_system;
};

} // namespace anim
