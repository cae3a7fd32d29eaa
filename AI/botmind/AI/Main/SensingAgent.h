#pragma once
// A bot's perception. The agent decides which enemy objects the bot sees,
// hears or has been told about, remembers them as target records with
// positions and times, forgets them after fixed delays, and sums up the
// threat of recent weapon events around the bot.
//
// The bot manager drives it in time shares through the bot: the scan
// (view cone, candidates sorted by distance, up to ten rays each), the
// upkeep (memory of heard targets, threat sums, visibility of remembered
// targets) and hearing (one call per nearby enemy noise source). Scan and
// upkeep resume where they stopped when their share runs out.
//
// The bot's look controller owns the agent; nothing here is shared between
// threads.

#include "AI/Main/SensingWorld.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/ThreatEvent.h"

#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace ai {

struct AutoControllerTemplate;
class Bot;

class SensingAgent {
public:
    static constexpr double kContactGate = 1.5;
    static constexpr double kForgetHeardAfter = 30.0;
    static constexpr double kNoiseFresh = 5.0;
    static constexpr double kReportedRecently = 5.0;
    static constexpr double kUntellAttackAfter = 2.0;
    static constexpr double kDropAfter = 60.0;
    static constexpr double kDropArmedAfter = 5.0;
    static constexpr double kNeverScanned = -1000000.0;
    static constexpr double kNoThreatTime = -1000.0;
    static constexpr int kMaxRays = 10;
    static constexpr float kScanRayThreshold = 0.8f;
    static constexpr float kUpkeepRayThreshold = 0.75f;
    static constexpr float kCrouchLowering = 0.52f;
    static constexpr float kLieLowering = 1.1f;
    static constexpr float kInFrontRangeSquared = 40000.0f;
    // Fields of view (radians) by kind (0: not infantry, 1: infantry) and
    // sweep phase.
    static const float kFieldOfView[2][3];

    using RecordMap = std::map<int, TargetRecord>;
    using ThreatList = std::list<std::pair<std::unique_ptr<ThreatEvent>, int>>;

    SensingAgent(Bot& bot, SensingWorld& world);
    ~SensingAgent();
    SensingAgent(const SensingAgent&) = delete;
    SensingAgent& operator=(const SensingAgent&) = delete;

    // The debug switch of aiSettings.sensingAgentDebug; nothing draws on a
    // dedicated server, so it is only kept.
    void setDebug(bool on) { m_debug = on; }
    bool isDebug() const { return m_debug; }

    // The cosine of a quarter of the field of view of the kind and phase:
    // the least agreement between the view direction and that of the last
    // scan for the sweep to narrow further.
    static float sweepCosine(int kind, int phase);
    // trunc(size / distance x 30) within 1 to 10; 10 at distance 0.
    static int rayCount(float size, float distance);

    // Resumable scan within the budget (real seconds); answers the number
    // of candidates tested.
    int scan(double budget);
    // Memory upkeep within the budget; answers the number of records
    // checked.
    int upkeep(double budget);
    // A noise of the object reached the bot.
    void hear(int handle);
    // Takes the event; a source of another side is reported as a target.
    void addThreat(std::unique_ptr<ThreatEvent> event, int sourceHandle);
    // The time of the latest event of the source; false and -1000 when none.
    bool getLatestThreatTime(int key, double& time) const;

    TargetRecord* getRecord(int handle) const;
    const RecordMap& getRecords() const { return m_records; }
    const ThreatList& getThreatEvents() const { return m_threatEvents; }
    // Sees the target, or is told of it (ownSighting false); answers the
    // record.
    // targetSide: the target's side when the caller knows it.
    static constexpr int kSideUnknown = -1000;
    TargetRecord* insertTarget(int handle, const math::Vec3& position, int value, bool ownSighting, bool direct,
                               int targetSide = kSideUnknown);
    void forgetTarget(int handle);
    // 0 when not detected; else the detection probability drawn.
    float detectionChance(int handle, const SensingTarget& target, const SensingViewer& viewer);
    bool isAcceptable(const SensingTarget& target) const;
    bool isInFront(const SensingTarget& target, const SensingViewer& viewer) const;
    // Forgets everything (the look controller's reset).
    void clear();

    float getThreatTotal() const { return m_threatTotal; }
    float getThreatToVehicle() const { return m_threatToVehicle; }
    float getLingeringThreat() const { return m_lingeringThreat; }
    float getSightRange() const { return m_sightRange; }
    const SensingCone& getCone() const { return m_cone; }
    int getSweepPhase() const { return m_sweepPhase; }
    int getScanStage() const { return m_scanStage; }
    bool isVisible(int handle) const
    {
        const TargetRecord* record = getRecord(handle);
        return record && record->listed;
    }
    bool isNoticed(int handle) const { return m_noticed.count(handle) != 0; }
    std::size_t getVisibleCount() const { return m_visibleCount; }
    std::size_t getNoticeQueueLength() const { return m_noticeQueue.size(); }

private:
    struct Candidate {
        int handle;
        float distanceSquared;
    };
    struct Timed {
        double time;
        int handle;
    };

    // Inside the gate after the bot's last taken contact.
    bool inContactGate(double now) const;
    void setCone(const SensingViewer& viewer);
    void collectCandidates(const SensingViewer& viewer);
    // True when the candidate was found visible.
    bool testCandidate(const Candidate& candidate, const SensingViewer& viewer);
    void memoryCheck(double deadline, const SensingViewer* viewer, double now);
    void sumThreats(const SensingViewer* viewer, double now);
    void visibilityUpkeep(double start, double share, const SensingViewer& viewer, double now);
    // True when a ray from the eye reaches the target.
    bool upkeepSees(int handle, const SensingTarget& target, const SensingViewer& viewer, bool& direct);
    TargetRecord& takeRecord(int handle, int flags, double now, int targetSide);
    void deleteRecordIfUnused(int handle);
    void dropVisible(int handle);
    // Appends the record to the visible list, or takes it out.
    void link(TargetRecord& record, double now);
    void unlink(TargetRecord& record);
    void untellAttacked(TargetRecord& record);
    const AutoControllerTemplate* controllerTemplate() const;
    bool isAutoController() const;

    Bot& m_bot;
    SensingWorld& m_world;
    SensingCone m_cone;
    math::Vec3 m_previousDirection{0.0f, 0.0f, 1.0f};
    double m_lastScanTime = kNeverScanned;
    std::vector<Candidate> m_candidates;
    std::size_t m_scanIndex = 0;
    int m_scanStage = 0;
    int m_sweepPhase = 0;
    bool m_isInfantry = false;
    TargetRecord* m_visibleHead = nullptr;
    TargetRecord* m_visibleTail = nullptr;
    // The next record the visibility upkeep takes; null: the head.
    TargetRecord* m_visibleCursor = nullptr;
    std::size_t m_visibleCount = 0;
    std::set<int> m_noticed;
    std::list<Timed> m_noticeQueue;
    ThreatList m_threatEvents;
    float m_threatTotal = 0.0f;
    float m_threatToVehicle = 0.0f;
    float m_lingeringThreat = 0.0f;
    std::map<int, ThreatEvent*> m_latestThreatBySource;
    RecordMap m_records;
    float m_sightRange = 0.0f;
    // Scratch of the ray tests.
    std::vector<int> m_ignore;
    std::vector<int> m_found;
    std::vector<int> m_attached;
    std::vector<SensingAgent*> m_sharing;
    bool m_debug = false;
};

} // namespace ai
