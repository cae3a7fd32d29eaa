#pragma once
// The test hooks that steer a driven bot's aircraft with the library's
// flight controls (see BotmindTestHooks).

namespace ai::test {

bool heliFlyTo(void* bot, const float* target, float altitudeOffset, const float* acceleration);
bool planeFlyTo(void* bot, const float* target, float throttle, float clearance);
bool airTransportFlyTo(void* bot, const float* target, float altitudeOffset, const float* acceleration);
int botFlightState(void* bot, float* takeoffPoint);
float aerialGround(float x, float z);

} // namespace ai::test
