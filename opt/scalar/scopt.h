// The options the Scalarizer reads, at the unit level: through the
// optimizer's registered query when there is one, else from the unit's
// option area.
#pragma once
#include <cstdint>
#include <cstring>

#include "hil/hilcom.h"
#include "hil/hilopts.h"
#include "hil/hilsvc.h"
#include "opt/optcore.h"

namespace scopt {
inline bool flag(int32_t kw, HilOptField f) {
  if (!hilComP) return false;
  if (hil_services.option_bool) return hil_services.option_bool(kw, 0) != 0;
  return hil_opt_bit(hilComP, f);
}
inline int32_t word(HilOptField f) { return hilComP ? hil_opt_word(hilComP, f) : 0; }
inline bool trace() { return flag(OPTKW_astitrace_sc, hilopt::astitrace_sc); }
inline bool dump() { return flag(OPTKW_astidump_sc, hilopt::astidump_sc); }
inline bool check() { return flag(OPTKW_asti_qcheck, hilopt::check); }
inline bool parallel() { return flag(OPTKW_asti_parallel, hilopt::asti_par); }
inline bool report_loops() {
  return flag(OPTKW_rpt_inlist, hilopt::rptprt_optinlist) || flag(OPTKW_rpt_subject, hilopt::rptprt_optsubject);
}
// The loopeq choice: 0 unspecified, 1 loopeqinc, 2 loopeqany.
inline int32_t loopeq() { return word(hilopt::assume_loopeq); }
inline int32_t level() { return word(hilopt::asti_opt); }
inline void set_level(int32_t v) {
  if (hilComP) memcpy(hilComP->UnitOptions + (hilopt::asti_opt.offset - HIL_OPT_FIRST), &v, 4);
}
}  // namespace scopt
