#include "driver/phase.h"

int32_t compiler_phase = 0;
int32_t ccf_pass_state = 0;
char listing_name[264] = "";
TIME_STAMP file_start_stamp = {0, 0, 0};
TIME_STAMP file_end_stamp = {0, 0, 0};
TIME_STAMP unit_start_stamp = {0, 0, 0};
TIME_STAMP unit_end_stamp = {0, 0, 0};
