/*
 * Builds bundles of animations and timed events, derives their playing length and writes them as
 * script lines that rebuild them. Edits to the two lists find an element by name or text, change
 * the list and then call refresh to work out the length. The table owns the bundles by name,
 * tracks the active one and, on deletion, has others drop their pointers first. A newly timed
 * element goes before those of equal time, but a new animation enters at the front and a new event
 * at the end; the order of the written lines depends on this.
 */
#include "Animation/BoneAnimation/Bundle.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/BoneAnimationManager.h"
#include "Core/StringTokenizer.h"
#include "Animation/BoneAnimation/Trigger.h"
#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "IO/Console/ConsoleTypes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

namespace anim {

namespace {

// Moves the element at from so that it stands before the first of the
// others whose start time is at or after time (at the end when none is).
template <class T>
void moveToTime(std::vector<T>& list, typename std::vector<T>::iterator from, float time)
{
    // Taken out first, so that it is compared only with the others and the erase cannot spoil the
    // insert position. Moving the 0 of 0, 1, 2 to time 2 gives 1, 2, 2 with the moved element
    // second.
    T moved = std::move(*from);
    moved.startTime = time;
    list.erase(from);
    auto to = std::find_if(list.begin(), list.end(), [&](const T& e) { return e.startTime >= time; });
    list.insert(to, std::move(moved));
}

// The text is kept beside the numbers because write puts it out as it came. A token that is no
// number counts as 0 instead of being dropped, so later points keep their places: "1;x;2" gives 1,
// 0, 2.
void readKeyPoints(const std::string& text, std::string& storedText, std::vector<float>& points)
{
    points.clear();
    storedText = text;
    core::StringTokenizer tokens(text, ";", false);
    while (tokens.next()) {
        float value = 0.0f;
        if (!io::readConsoleFloat(tokens.token(), value))
            value = 0.0f;
        points.push_back(value);
    }
}

// The number after a marker that begins the text, as "marker%d" reads it
// (white space and a sign allowed, out-of-range values held at the int
// limits); 0 when the marker does not begin the text or no number follows.
int readEventId(const std::string& text, const char* marker)
{
    const std::size_t length = std::strlen(marker);
    if (text.compare(0, length, marker) != 0)
        return 0;
    const char* start = text.c_str() + length;
    char* end = nullptr;
    const long value = std::strtol(start, &end, 10);
    if (end == start)
        return 0;
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Compares representations, not values: 0 and -0 differ, and a NaN matches itself when its bits
// do. write uses it to tell whether a fade time needs a line.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A line that writes an event: its addEvent line, or its
// setEventStartTime line.
struct EventLine {
    std::size_t event;
    bool setTime;
};

// The time as a written line reads back (a stream's six digits).
float writtenTime(float time)
{
    // The default precision of six significant digits turns 0.1234567 into 0.123457, so the check
    // works with what the script will hold, not the exact float.
    std::ostringstream text;
    text << time;
    return std::strtof(text.str().c_str(), nullptr);
}

// Whether running the lines makes the events again, in their order: an
// added event starts at 0 at the end, a start time moves the first event
// of that text, as the commands do.
bool readsBack(const std::vector<BundleEvent>& events, const std::vector<EventLine>& lines)
{
    struct Read {
        std::string text;
        float startTime;
    };
    std::vector<Read> read;
    for (const EventLine& line : lines) {
        const BundleEvent& e = events[line.event];
        if (!line.setTime) {
            read.push_back({e.text, 0.0f});
            continue;
        }
        const float time = writtenTime(e.startTime);
        auto found = std::find_if(read.begin(), read.end(), [&](const Read& r) { return r.text == e.text; });
        // The same early exit as in setEventStartTime: an unchanged time must not move the event
        // ahead of its equals here either.
        if (found != read.end() && found->startTime != time)
            moveToTime(read, found, time);
    }
    if (read.size() != events.size())
        return false;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (read[i].text != events[i].text || read[i].startTime != writtenTime(events[i].startTime))
            return false;
    return true;
}

// The lines that write the events so that running them makes the same
// events in the same order. Each event in turn, added and then timed,
// serves unless texts repeat or times tie: a start time moves the first
// event of its text and goes before the events of an equal time. Then all
// are added first (those at 0 first) and timed from the earliest time on,
// the last of equal times first. Then the timed ones are added and timed
// before the others are added. Each order is taken only when it reads back.
std::vector<EventLine> eventLines(const std::vector<BundleEvent>& events, const std::string& bundleName)
{
    // Fails for a text "a" at times 1 and 2: the second start time finds the "a" already at 1 and
    // moves that one, leaving times 0 and 2.
    std::vector<EventLine> inTurn;
    for (std::size_t i = 0; i < events.size(); ++i) {
        inTurn.push_back({i, false});
        if (events[i].startTime != 0.0f)
            inTurn.push_back({i, true});
    }
    if (readsBack(events, inTurn))
        return inTurn;
    std::vector<EventLine> sorted;
    std::vector<std::size_t> timed;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].startTime == 0.0f)
            sorted.push_back({i, false});
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].startTime != 0.0f) {
            sorted.push_back({i, false});
            timed.push_back(i);
        }
    std::stable_sort(timed.begin(), timed.end(), [&](std::size_t a, std::size_t b) {
        if (events[a].startTime != events[b].startTime)
            return events[a].startTime < events[b].startTime;
        // Later events go first because each one lands before its equals: "b" and "c" both at 1
        // need "c" timed, then "b", to end as "b", "c".
        return a > b;
    });
    for (std::size_t i : timed)
        sorted.push_back({i, true});
    if (readsBack(events, sorted))
        return sorted;
    // Events at 0 that follow timed events of their text: the timed ones
    // added and timed first, the others added after them.
    std::vector<EventLine> timedFirst;
    // A text "a" at 1, 2 and 0, in that order, needs this: an "a" added early for the 0 would end
    // up first. Here both timed ones are settled while no other "a" exists, and the last is then
    // appended at 0.
    for (std::size_t i : timed)
        timedFirst.push_back({i, false});
    for (std::size_t i : timed)
        timedFirst.push_back({i, true});
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].startTime == 0.0f)
            timedFirst.push_back({i, false});
    if (readsBack(events, timedFirst))
        return timedFirst;
    QV_LOG << "The events of animation bundle " << bundleName
           << " cannot be written so that they read back in their order; they are written one by one";
    return inTurn;
}

std::string lowerCase(std::string text)
{
    core::toLowerInPlace(text);
    return text;
}

} // namespace

std::vector<BundleEntry>::iterator Bundle::findEntry(const std::string& name)
{
    BoneAnimationManager* animations = g_boneAnimationManager;
    // Names live in the manager, not in the entries, so without it nothing can be found. The first
    // match wins when an animation was added twice.
    if (!animations)
        return entries.end();
    return std::find_if(entries.begin(), entries.end(), [&](const BundleEntry& e) {
        return core::compareNoCase(animations->getAnimationName(e.animation), name) == 0;
    });
}

std::vector<BundleEntry>::const_iterator Bundle::findEntry(const std::string& name) const
{
    // The non-const search changes nothing, so casting const away only picks that overload.
    return const_cast<Bundle*>(this)->findEntry(name);
}

// Asking the manager also marks the animation used and makes it active. The entry goes to the
// front at time 0; adding the same name twice makes two entries that share one animation.
void Bundle::addAnimation(const std::string& name)
{
    BoneAnimation* animation = g_boneAnimationManager ? g_boneAnimationManager->getOrCreateAnimation(name) : nullptr;
    if (!animation)
        return;
    entries.insert(entries.begin(), BundleEntry{0.0f, animation});
    refresh();
}

void Bundle::removeAnimation(const std::string& name)
{
    auto found = findEntry(name);
    if (found == entries.end())
        return;
    entries.erase(found);
    refresh();
}

void Bundle::setAnimationStartTime(const std::string& name, float time)
{
    auto found = findEntry(name);
    // The same time returns early, so the entry keeps its place among equals instead of jumping
    // ahead of them.
    if (found == entries.end() || found->startTime == time)
        return;
    moveToTime(entries, found, time);
    refresh();
}

void Bundle::setAnimationLength(const std::string& name, float length)
{
    auto found = findEntry(name);
    if (found == entries.end())
        return;
    // The length belongs to the shared animation, so other bundles that hold it are affected too,
    // but their own lengths follow only when they are refreshed.
    found->animation->setLength(length);
    refresh();
}

float Bundle::getAnimationStartTime(const std::string& name) const
{
    auto found = findEntry(name);
    return found == entries.end() ? -1.0f : found->startTime;
}

float Bundle::getAnimationLength(const std::string& name) const
{
    auto found = findEntry(name);
    return found == entries.end() ? -1.0f : found->animation->getLength();
}

std::string Bundle::listAnimations() const
{
    std::string list;
    for (const BundleEntry& e : entries) {
        list += g_boneAnimationManager ? g_boneAnimationManager->getAnimationName(e.animation) : "no animation";
        list += '\n';
    }
    return list;
}

void Bundle::addEvent(const std::string& text)
{
    BundleEvent event;
    event.text = lowerCase(text);
    // The marker may stand anywhere to set the kind, but the number is read only when the marker
    // begins the text: "effect:12" gives id 12, "big effect:12" an effect with id 0.
    if (event.text.find("effect:") != std::string::npos) {
        event.kind = BEKEffect;
        event.id = readEventId(event.text, "effect:");
    } else if (event.text.find("sound:") != std::string::npos) {
        event.kind = BEKSound;
        event.id = readEventId(event.text, "sound:");
    }
    // Appended at start time 0 whatever the times before it, so the list is not always in time
    // order.
    events.push_back(std::move(event));
    refresh();
}

void Bundle::removeEvent(const std::string& text)
{
    // Stored texts are lower case, so the argument must be lowered before comparing; only the
    // first of repeated texts goes.
    const std::string lower = lowerCase(text);
    auto found = std::find_if(events.begin(), events.end(), [&](const BundleEvent& e) { return e.text == lower; });
    if (found == events.end())
        return;
    events.erase(found);
    refresh();
}

void Bundle::setEventStartTime(const std::string& text, float time)
{
    const std::string lower = lowerCase(text);
    auto found = std::find_if(events.begin(), events.end(), [&](const BundleEvent& e) { return e.text == lower; });
    if (found == events.end() || found->startTime == time)
        return;
    moveToTime(events, found, time);
    refresh();
}

float Bundle::getEventStartTime(const std::string& text) const
{
    const std::string lower = lowerCase(text);
    for (const BundleEvent& e : events)
        if (e.text == lower)
            return e.startTime;
    return -1.0f;
}

std::string Bundle::listEvents() const
{
    std::string list;
    for (const BundleEvent& e : events)
        list += e.text + "\n";
    return list;
}

void Bundle::setForceStopPoints(const std::string& text)
{
    readKeyPoints(text, forceStopPointsText, forceStopPoints);
}

void Bundle::setSpeedKeyPoints(const std::string& text)
{
    readKeyPoints(text, speedKeyPointsText, speedKeyPoints);
}

void Bundle::setFadeOutSpeedKeyPoints(const std::string& text)
{
    readKeyPoints(text, fadeOutSpeedKeyPointsText, fadeOutSpeedKeyPoints);
}

void Bundle::setFadeInSpeedKeyPoints(const std::string& text)
{
    readKeyPoints(text, fadeInSpeedKeyPointsText, fadeInSpeedKeyPoints);
}

BoneAnimation* Bundle::animationAt(int position) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (position < 0 || static_cast<std::size_t>(position) >= entries.size())
        return nullptr;
    return entries[static_cast<std::size_t>(position)].animation;
}

// The length is the latest end among the loaded animations, or a later event's start: 2 seconds
// from 0.5 end at 2.5, and an event at 3 makes it 3. Unloaded animations do not count, so this
// must run again after loading. Without entries the length keeps its previous value.
void Bundle::refresh()
{
    for (const BundleEntry& e : entries)
        if (e.animation->isLooping())
            hasLoopingAnimation = true;
    if (entries.empty())
        return;
    float end = 0.0f;
    for (const BundleEntry& e : entries)
        if (e.animation->isLoaded())
            end = std::max(end, e.startTime + e.animation->getLength());
    for (const BundleEvent& e : events)
        end = std::max(end, e.startTime);
    length = end;
}

void Bundle::collectAnimations(std::map<std::string, BoneAnimation*, NameLess>& animations) const
{
    if (!g_boneAnimationManager)
        return;
    for (const BundleEntry& e : entries)
        animations.emplace(g_boneAnimationManager->getAnimationName(e.animation), e.animation);
}

void Bundle::write(std::ostream& out) const
{
    const std::string name = getName();
    // This line comes first because creating a bundle makes it active, and the lines below do not
    // name the bundle they set.
    out << "animationSystem.createBundle " << name << '\n';
    if (!isLooping)
        out << "animationBundle.isLooping 0\n";
    if (abruptPlayback)
        out << "animationBundle.abruptPlayback 1\n";
    if (playBackward)
        out << "animationBundle.playBackward 1\n";
    if (!sameBits(fadeInTime, 0.2f))
        out << "animationBundle.fadeInTime " << fadeInTime << '\n';
    if (!sameBits(fadeOutTime, 0.1f))
        out << "animationBundle.fadeOutTime " << fadeOutTime << '\n';
    if (playForever)
        out << "animationBundle.playForever 1\n";
    if (useSpeedAsTime)
        out << "animationBundle.useSpeedAsTime 1\n";
    if (jumpToLastAnimationAtStop)
        out << "animationBundle.jumpToLastAnimationAtStop 1\n";
    if (useNewSystem)
        out << "animationBundle.useNewSystem 1\n";
    if (stickAround != 0.0f)
        out << "animationBundle.stickAround " << stickAround << '\n';
    if (blockInput)
        out << "animationBundle.blockInput 1\n";
    if (!forceStopPoints.empty())
        out << "animationBundle.forceStopPoints " << forceStopPointsText << '\n';
    if (!speedKeyPointsText.empty())
        out << "animationBundle.speedKeyPoints " << speedKeyPointsText << '\n';
    if (!fadeOutSpeedKeyPointsText.empty())
        out << "animationBundle.fadeOutSpeedKeyPoints " << fadeOutSpeedKeyPointsText << '\n';
    if (!fadeInSpeedKeyPointsText.empty())
        out << "animationBundle.fadeInSpeedKeyPoints " << fadeInSpeedKeyPointsText << '\n';
    // Backwards, because each added entry goes to the front: for a, b the lines add b, then a
    // before it. Equal times keep their order too, as a timed entry is placed before its equals.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        const std::string animation =
            g_boneAnimationManager ? g_boneAnimationManager->getAnimationName(e->animation) : "no animation";
        out << "animationBundle.addAnimation " << animation << '\n';
        // Any time other than the 0 an added entry starts with, negative ones
        // included, so that reading the lines back places it again.
        if (e->startTime != 0.0f)
            out << "animationBundle.setAnimationStartTime " << animation << ' ' << e->startTime << '\n';
    }
    // The order from eventLines must be kept, since a start time line addresses an event by text
    // and moves the first match.
    for (const EventLine& line : eventLines(events, getName())) {
        const BundleEvent& e = events[line.event];
        if (line.setTime)
            out << "animationBundle.setEventStartTime " << e.text << ' ' << e.startTime << '\n';
        else
            out << "animationBundle.addEvent " << e.text << '\n';
    }
    out << '\n';
}

std::string Bundle::getName() const
{
    // A bundle does not hold its name; the owning table searches for it by address.
    return m_owner->getName(this);
}

BundleTable::~BundleTable() = default;

Bundle* BundleTable::createBundle(const std::string& name)
{
    // A taken name leaves no bundle active, so what is set through the active bundle next does not
    // reach the existing one.
    if (m_bundles.find(name) != m_bundles.end()) {
        m_active = nullptr;
        return nullptr;
    }
    Bundle* bundle = m_bundles.emplace(name, std::make_unique<Bundle>(*this)).first->second.get();
    m_active = bundle;
    return bundle;
}

Bundle* BundleTable::findBundle(const std::string& name) const
{
    const auto found = m_bundles.find(name);
    return found == m_bundles.end() ? nullptr : found->second.get();
}

std::string BundleTable::getName(const Bundle* bundle) const
{
    if (bundle) {
        for (const auto& [name, entry] : m_bundles)
            if (entry.get() == bundle)
                return name;
    }
    return "no bundle found";
}

std::string BundleTable::listBundles() const
{
    std::string list;
    for (const auto& entry : m_bundles)
        list += entry.first + "\n";
    return list;
}

void BundleTable::setActiveBundle(const std::string& name)
{
    // An unknown name leaves no bundle active.
    m_active = findBundle(name);
}

void BundleTable::deleteBundle(Bundle* bundle)
{
    if (!bundle)
        return;
    auto found = std::find_if(m_bundles.begin(), m_bundles.end(),
                              [&](const auto& entry) { return entry.second.get() == bundle; });
    if (found == m_bundles.end())
        return;
    // The triggers and the animation system let go of the bundle before the erase below, which
    // destroys it.
    if (TriggerTable* triggers = m_system->getTriggerTable())
        triggers->removeBundleFromAll(bundle);
    // Objects that play the bundle stop playing it.
    m_system->forgetBundle(bundle);
    if (m_active == bundle)
        m_active = nullptr;
    m_bundles.erase(found);
}

void BundleTable::deleteActiveBundle()
{
    Bundle* bundle = m_active;
    // With no active bundle, deleteBundle gets null and does nothing.
    m_active = nullptr;
    deleteBundle(bundle);
}

// Needed once animations are loaded, because refresh leaves unloaded ones out of the length.
void BundleTable::refreshBundles()
{
    for (auto& entry : m_bundles)
        entry.second->refresh();
}

void BundleTable::save(std::ostream& out) const
{
    out << "\nrem *** Animations ***\n";
    // Gathered by name across all bundles, so a shared animation is written once, and ahead of the
    // bundles whose lines ask for it by name.
    std::map<std::string, BoneAnimation*, NameLess> animations;
    for (const auto& entry : m_bundles)
        entry.second->collectAnimations(animations);
    for (const auto& [name, animation] : animations)
        animation->write(out, name);
    out << "\nrem *** Bundles ***\n";
    for (const auto& entry : m_bundles)
        entry.second->write(out);
}

} // namespace anim
