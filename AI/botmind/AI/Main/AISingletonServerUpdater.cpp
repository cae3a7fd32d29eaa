/*
 * Makes the first updater created the one instance() returns, and turns each update() call into a
 * new fetch of the interface table.
 */
#include "AI/Main/AISingletonServerUpdater.h"

#include "AI/Main/AIInterfaceTable.h"

namespace ai {

AISingletonServerUpdater* AISingletonServerUpdater::s_instance = nullptr;

AISingletonServerUpdater::AISingletonServerUpdater()
{
    if (!s_instance)
        s_instance = this;
}

AISingletonServerUpdater::~AISingletonServerUpdater()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void AISingletonServerUpdater::update()
{
    AIInterfaceTable::fetch();
}

} // namespace ai
