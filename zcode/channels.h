// Z-code channels to the back end.  The driver issue builds the channel
// table; until then closing forgets nothing.
#pragma once

int zc_close_channels(int flag);
