/*
 * Puts the two recording interfaces into the class manager on construction and takes them out on
 * destruction, so the manager must outlive both. The vehicle type lookups read one shared table,
 * which keeps name and index consistent in both directions.
 */
#include "RecordingLibraryInterfaces.h"

#include "Core/ClassManager.h"

namespace ai::test {

RecordingServerUpdater::RecordingServerUpdater(core::ClassManager* classes) : m_classes(classes)
{
    m_classes->registerSimpleSingleton("AISingletonServerUpdater", static_cast<ISingletonServerUpdater*>(this));
}

RecordingServerUpdater::~RecordingServerUpdater()
{
    // Unregisters only while the name still leads to this object, so a registration that has since
    // replaced it is left alone.
    if (m_classes->getSimpleSingleton("AISingletonServerUpdater") == static_cast<ISingletonServerUpdater*>(this))
        m_classes->unregisterSimpleSingleton("AISingletonServerUpdater");
}

RecordingAISettings::RecordingAISettings(core::ClassManager* classes, int slots) : m_classes(classes), m_slots(slots)
{
    m_classes->registerSimpleSingleton("IAISettings", static_cast<IAISettings*>(this));
}

RecordingAISettings::~RecordingAISettings()
{
    if (m_classes->getSimpleSingleton("IAISettings") == static_cast<IAISettings*>(this))
        m_classes->unregisterSimpleSingleton("IAISettings");
}

// The match is exact, including case: "Jeep" gives 1, "jeep" gives -1.
int RecordingAISettings::getVehicleTypeIndex(const std::string& name)
{
    int index = 0;
    for (const char* type : kRecordingVehicleTypes) {
        if (name == type)
            return index;
        ++index;
    }
    return -1;
}

int RecordingAISettings::getNumberOfVehicleTypes()
{
    return static_cast<int>(sizeof(kRecordingVehicleTypes) / sizeof(kRecordingVehicleTypes[0]));
}

std::string RecordingAISettings::getVehicle(int index)
{
    const int count = static_cast<int>(sizeof(kRecordingVehicleTypes) / sizeof(kRecordingVehicleTypes[0]));
    // The range check covers negative indices too, so the -1 of a failed lookup can be passed in
    // and yields an empty string.
    return index >= 0 && index < count ? kRecordingVehicleTypes[index] : "";
}

} // namespace ai::test
