#include "driver/options.h"

#include <cstring>

OPTION_RECORD cmd_options;
OPTION_RECORD file_options;

void set_default_options(OPTION_RECORD* o) {
#define OPT_INT(name, def) o->name.value = (def);
#define OPT_REAL(name, def) o->name.value = (def);
#define OPT_TEXT255(name, def) strncpy(o->name.value, (def), sizeof o->name.value - 1);
#define OPT_TEXT(name, def) o->name.value = nullptr;
#define OPT_TABLE(name, count, fill) \
  for (int i = 0; i < (count); ++i) o->name.value[i] = (fill);
#include "driver/options.def"
#undef OPT_INT
#undef OPT_REAL
#undef OPT_TEXT255
#undef OPT_TEXT
#undef OPT_TABLE
}
