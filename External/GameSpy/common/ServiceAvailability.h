#pragma once
// The online service's availability as the listing's check last found it:
// the listing records its answer, the statistics client asks it before it
// connects. Until a check has run nothing is known against the service.

namespace gamespy {

enum class ServiceAvailability { Unchecked, Available, Unavailable };

void setServiceAvailability(bool available);
ServiceAvailability getServiceAvailability();
// Not refused by the last check (unchecked counts as available).
bool isServiceAvailable();
// Back to unchecked (a new game server's start).
void resetServiceAvailability();

} // namespace gamespy
