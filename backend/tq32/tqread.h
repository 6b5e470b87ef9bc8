// The back end reads its streams through the Z-code reader (zcode/zcread.h);
// these are its names for what the reader gives.
#pragma once
#include "zcode/zcread.h"

using TqError = ZcReadError;
using TqRecord = ZcRecord;
using TqHeader = ZcHeader;
using TqUnit = ZcReadUnit;
