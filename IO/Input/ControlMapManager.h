#pragma once
// The control map manager: every control map by name and by number, the
// active map the "ControlMap" console commands edit, and the capture of a new
// binding from the user (the key-binding screen).
//
// The manager keeps plain pointers: a created map's one reference stays with
// the manager's tables, and neither removing a map nor destroying the
// manager releases it (maps live until the process ends; the input manager
// may still hold a removed map).

#include "Core/TextStoreBudget.h"
#include "Core/IRefCounted.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace io {

class IControlMap;

constexpr int kIdControlMapManager = 0x355fc2ff;
constexpr int kClassIdControlMapManager = static_cast<int>(0xc90479fbu);
constexpr const char* kClassControlMapManager = "vosk.zum.io.ControlMapManager.Standard";

// The map that receives the sensitivity settings of the active map, and the
// default maps the binding capture checks for conflicts.
constexpr const char* kDefaultPlayerInputControlMap = "defaultPlayerInputControlMap";
constexpr const char* kBindingGameDefaultMap = "_defaultGameControlMap";
constexpr const char* kBindingPlayerDefaultMap = "_defaultPlayerInputControlMap";

// The input a capture took.
struct CapturedBinding {
    bool valid = false;
    std::int32_t action = 0;
    bool playerInput = false;    // the target is a player-input map
    bool negativeHalf = false;   // bind to the negative side of an axis
    bool secondary = false;      // the secondary entry of the pair
    bool cleared = false;        // Escape removed the binding
    bool polledNegative = false; // the captured axis moved negatively
    bool toAxis = false;         // an axis mapping, not a trigger
    std::int32_t device = 0;     // InputDeviceFlags value
    std::int32_t axis = 15;      // 15 = none
    std::int32_t button = 0;     // 0 = none
    std::int32_t key = 0;        // 0 = none
};

// The binding that refused the last capture.
struct BindingConflict {
    std::int32_t found = 0;
    std::int32_t action = 0;
    std::uint8_t playerInput = 0; // the conflicting map is not "_defaultGameControlMap"
    std::uint8_t negativeHalf = 0;
    std::uint8_t secondary = 0;
};

// The trigger mode a binding of the action gets: 0 (held) for the actions
// held while pressed, else 10000 (once per press).
float defaultTriggerMode(int action, bool playerInput);

// Results of resolveBinding.
enum BindingResult : int {
    BRBound = 0,    // bound, or cleared by Escape
    BRConflict = 1, // another action uses the input
    BRNoInput = 2,  // no map, or no input within the time limit
};

class ControlMapManager final : public core::RefCounted<core::IRefCounted> {
public:
    // How long a capture waits for input.
    static constexpr double kCaptureSeconds = 10.0;

    ControlMapManager() = default;
    void* queryInterface(int interfaceId) override;

    // update(step) of every map in id order.
    void updateAll(float step);
    // The map of that name made active; created through the class manager
    // when there is none (null, and no active map, when that fails).
    IControlMap* createMap(const std::string& name);
    IControlMap* getMapById(int id);
    // Exact (case-sensitive) name; "" finds nothing.
    IControlMap* findMap(const std::string& name);
    // Takes the map out of both tables without releasing it.
    void removeMap(IControlMap* map);
    void removeMapById(int id);
    void removeMapByName(const std::string& name);
    // Null allowed; copies the sensitivity settings (copyDefaultMap).
    void setActiveMap(IControlMap* map);
    void setActiveMapByName(const std::string& name);
    IControlMap* getActiveMap() { return m_activeMap; }

    // Waits up to kCaptureSeconds for any device input and binds it to the
    // action in map, unless another binding uses it: the target map, the
    // maps named in mapNames, then the two "_default" maps (or, when the
    // target is one of them and checkDefaultMaps is not set, every other map
    // whose name begins with '_'). Escape removes the binding instead.
    // On a conflict nothing changes, conflictMapName receives the map's name
    // and getLastConflict the binding. Blocks the caller while it waits.
    int resolveBinding(IControlMap* map, int action, bool secondary, bool toAxis, bool negativeHalf, bool playerInput,
                       std::string& conflictMapName, bool checkDefaultMaps, const std::vector<std::string>& mapNames);
    void removeBinding(IControlMap* map, int action, bool secondary, bool negativeHalf, bool playerInput);
    BindingConflict getLastConflict() const { return m_lastConflict; }
    CapturedBinding getLastCapture() const { return m_lastCapture; }
    // Binds a capture (after the user agreed to replace a conflict).
    void applyCapture(IControlMap* map, const CapturedBinding& capture);

    float getDefaultTriggerMode(int action, bool playerInput) const { return defaultTriggerMode(action, playerInput); }
    // Copies the active map's mouse, keyboard and axis settings into
    // "defaultPlayerInputControlMap" when both exist.
    void copyDefaultMap();

private:
    bool searchConflicts(IControlMap* searched, IControlMap* gameDefault, const CapturedBinding& capture,
                         bool skipIdentical, bool skipMouseLook, std::string& conflictMapName);
    void bindCapture(IControlMap* map, const CapturedBinding& capture, bool bindAxisTrigger);

    std::map<int, IControlMap*> m_mapsById;
    int m_nextId = 0;
    std::unordered_map<std::string, IControlMap*> m_mapsByName;
    // Scripts create maps by name: their names are bounded.
    core::TextStoreBudget m_names{"control maps"};
    IControlMap* m_activeMap = nullptr;
    BindingConflict m_lastConflict;
    CapturedBinding m_lastCapture;
};

// The singleton "ControlMapManager" (null until created).
extern ControlMapManager* g_controlMapManager;

} // namespace io
