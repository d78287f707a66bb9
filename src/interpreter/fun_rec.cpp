// Registry entries and their live count.
#include "interpreter/fun_rec.h"

#include "interpreter/live_counters.h"
#include "interpreter/snapshot_rec.h"

Tfun_rec::Tfun_rec() { ++LiveCounters.fun; }
Tfun_rec::~Tfun_rec() { --LiveCounters.fun; }
