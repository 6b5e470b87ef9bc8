// Stand-in bodies of the routines declared in pending.h.  Each goes when
// the part that owns it lands.
#include "sema/expr/pending.h"

#include <cmath>
#include <cstring>
#include <array>
#include <string>
#include <utility>

#include "diag/msglog.h"
#include "parser/astnodes.h"
#include "parser/astpool.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/expr/semtext.h"
#include "sema/expr/typeless.h"
#include "sema/symtab.h"
#include "sema/values.h"
#include "support/options.h"


// ---- stand-in until the intrinsic result handlers land --------------------






// ---- stand-in until the statement-function body check lands ----------------
int32_t check_stmt_func_body(NodeId, int32_t, int32_t) { return 1; }





