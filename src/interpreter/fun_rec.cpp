// Registry entries and their live count.
#include "interpreter/fun_rec.h"

#include "interpreter/debugger.h"
#include "interpreter/live_counters.h"

Tfun_rec::Tfun_rec() { ++LiveCounters.fun; }
Tfun_rec::~Tfun_rec() { --LiveCounters.fun; }
