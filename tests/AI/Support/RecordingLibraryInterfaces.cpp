#include "RecordingLibraryInterfaces.h"

#include "Core/ClassManager.h"

namespace ai::test {

RecordingServerUpdater::RecordingServerUpdater(core::ClassManager* classes) : m_classes(classes)
{
    m_classes->registerSimpleSingleton("AISingletonServerUpdater", static_cast<ISingletonServerUpdater*>(this));
}

RecordingServerUpdater::~RecordingServerUpdater()
{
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

} // namespace ai::test
