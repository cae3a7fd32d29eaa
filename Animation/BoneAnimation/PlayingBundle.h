#pragma once
// One bundle being played on one object: its position on the bundle's time
// line, its fades, the events it has reported, its force-stop and
// stick-around state, and what it hands to the object's skeleton. Two
// playback procedures exist side by side; bundles that use the new system
// take the second (force-stop points, linear fades).

#include <cstddef>
#include <cstdint>
#include <map>

namespace world {
class IObject;
}

namespace anim {

class BoneAnimation;
class Bundle;
class Skeleton;
class Trigger;

class PlayingBundle {
public:
    PlayingBundle(Bundle& bundle, Trigger* trigger);
    PlayingBundle(const PlayingBundle&) = delete;
    PlayingBundle& operator=(const PlayingBundle&) = delete;

    void reset();
    // A start request (new or repeated) with a weight (below 0: none) and a
    // speed; setActive(true) follows it.
    void start(float weight, float speed);
    void setActive(bool on);
    // Moves the record on by dt seconds, reporting passed events to the
    // owner (may be null); false when the record is finished.
    bool advance(world::IObject* owner, float dt);
    // Adds the record's animations to the skeleton's pending pose.
    void sample(Skeleton& skeleton) const;
    float getSpeedFactor() const;
    bool isFinishing() const;
    bool holdsForceStop() const;
    // Blends entry a with entry b by blend (1 gives b alone).
    void setBlend(float blend, int a, int b);
    // An explicit entry weight; the first weight given for a position stays.
    void addWeight(int entry, float weight);

    float getWeight() const { return fadeWeight * startWeight * weight1; }
    Bundle& getBundle() const { return *m_bundle; }
    Trigger* getTrigger() const { return m_trigger; }
    // The time as a fraction of the bundle's length, 0 for a bundle without
    // length.
    float getNormalizedTime() const;

    bool stopPending = false;
    float stopPoint = 0.0f;
    float fadeOutRemaining = 0.0f;
    float fadeInRemaining = 0.0f;
    std::size_t nextEvent = 0; // position of the next event not yet reported
    float time = 0.0f;
    float overrideTime = 0.0f;
    bool overrideTimeSet = false;
    float fadeProgress = 0.0f;
    float weight1 = 1.0f;
    float startWeight = 1.0f;
    float fadeWeight = 1.0f;
    float blendFade = 1.0f;
    float loopShift = 0.0f;
    bool active = false;
    bool startWeightGiven = false;
    bool synchronised = false;
    bool fromPostRoot = false;
    float speed = 1.0f;
    int priority = 0;
    float blend = 1.0f;
    int blendA = -1;
    int blendB = 0;
    int loopCount = 0;
    float stickRemaining = 0.0f;
    bool paused = false;
    // Second procedure: the record has passed the end of a pass that it does
    // not loop over; a new start request plays it again.
    bool ended = false;
    std::map<int, float> weights;

private:
    bool advanceFirst(float dt);
    bool advanceSecond(float dt);
    bool endSegment();
    void deactivate();
    void reportEvents(world::IObject* owner);
    void addLayer(Skeleton& skeleton, BoneAnimation* animation, float start, float factor) const;
    void addBlendLayer(Skeleton& skeleton, BoneAnimation* a, BoneAnimation* b, float offset) const;

    Bundle* m_bundle;
    Trigger* m_trigger;
};

} // namespace anim
