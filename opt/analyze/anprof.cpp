// The registered profile services (see opt/analyze/anprof.h).
#include "opt/analyze/anprof.h"

namespace {
// Zero-initialised, so each pointer is null until registration. The forwarders test only the
// pointer they call, so a partly filled table works too: a missing query answers 0 or 0.0, a
// missing action does nothing.
AnProfileServices g_services{};
}  // namespace

void AnRegisterProfileServices(const AnProfileServices& s) { g_services = s; }

void AnProfileCFG(DIRECTED_GRAPH* cfg, uint32_t first, uint32_t last, int mode, const char* file) {
  if (g_services.profile_cfg) g_services.profile_cfg(cfg, first, last, mode, file);
}

int AnProfileFreqKnown(uint32_t stmt) { return g_services.freq_known ? g_services.freq_known(stmt) : 0; }

double AnGetProfileFreqValue(uint32_t stmt) { return g_services.freq_value ? g_services.freq_value(stmt) : 0.0; }

void AnSetEdgeFreqFromProfile() {
  if (g_services.set_edge_freq) g_services.set_edge_freq();
}
