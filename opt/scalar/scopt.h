// The options the Scalarizer reads, at the unit level: through the
// optimizer's registered query when there is one, else from the unit's
// option area.
#pragma once
#include <cstdint>
#include <cstring>

#include "hil/hilcom.h"
#include "hil/hilsvc.h"

namespace scopt {
inline bool flag(int32_t kw, uint32_t byte, uint32_t bit) {
  if (!hilComP) return false;
  if (hil_services.option_bool) return hil_services.option_bool(kw, 0) != 0;
  return (hilComP->UnitOptions[byte - 1336] >> bit) & 1;
}
inline int32_t word(uint32_t byte) {
  if (!hilComP) return 0;
  int32_t v;
  memcpy(&v, hilComP->UnitOptions + (byte - 1336), 4);
  return v;
}
inline bool trace() { return flag(66, 1336, 3); }
inline bool dump() { return flag(37, 1337, 3); }
inline bool check() { return flag(55, 1656, 2); }
inline bool parallel() { return flag(51, 1339, 2); }
inline bool report_loops() { return flag(15, 1825, 3) || flag(17, 1825, 4); }
// The loopeq choice: 0 unspecified, 1 loopeqinc, 2 loopeqany.
inline int32_t loopeq() { return word(1680); }
inline int32_t level() { return word(1696); }
inline void set_level(int32_t v) {
  if (hilComP) memcpy(hilComP->UnitOptions + (1696 - 1336), &v, 4);
}
}  // namespace scopt
