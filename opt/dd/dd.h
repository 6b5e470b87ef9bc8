// The storage-association dependence state of a unit.
#pragma once

void DDEquivInit();
void DDEquivFree();
