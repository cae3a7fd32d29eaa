// The count of a benchmark program that links the counting allocation
// functions (memcore_counting_new, forwarding to memcore like the
// deliverables' own).

#include "Support/CountingAllocator.h"

#include "memcore/GlobalNew.h"

namespace benchsupport {

long long countedAllocations()
{
    return core::countedNewCalls();
}

} // namespace benchsupport
