#include "AI/Main/AIPathfindingCourier.h"

namespace ai {

AIPathfindingCourier* AIPathfindingCourier::s_instance = nullptr;

AIPathfindingCourier::AIPathfindingCourier()
{
    if (!s_instance)
        s_instance = this;
}

AIPathfindingCourier::~AIPathfindingCourier()
{
    if (s_instance == this)
        s_instance = nullptr;
}

} // namespace ai
