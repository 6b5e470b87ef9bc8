// A HIL unit whose Z-code channels go to a TMP directory of its own: the
// tear-down closes the channels, releases the tables, clears the file
// offsets and puts the record count back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "hil_fixture.h"
#include "tmp_env.h"
#include "zcode/zcode.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"

class ZcUnit : public HilUnit {
 protected:
  void SetUp() override {
    HilUnit::SetUp();
    ASSERT_TRUE(tmp_.make("/tmp/yf90-zc-XXXXXX"));
    saved_count_ = zc_record_count;
  }
  void TearDown() override {
    zc_close_channels(1);
    zc_tables_release();
    for (int32_t& o : zc_fileoff) o = 0;
    zc_init(0, nullptr);
    zc_record_count = saved_count_;
    tmp_.restore();
    HilUnit::TearDown();
  }
  TmpEnvDir tmp_;
  uint32_t saved_count_ = 0;
};
