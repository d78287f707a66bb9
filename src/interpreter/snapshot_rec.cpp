// Saved activations and their live count.
#include "interpreter/snapshot_rec.h"

#include "interpreter/live_counters.h"

Tsnapshot_rec::Tsnapshot_rec() { ++LiveCounters.mng; }
Tsnapshot_rec::~Tsnapshot_rec() { --LiveCounters.mng; }
