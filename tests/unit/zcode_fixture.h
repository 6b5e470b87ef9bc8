// A HIL unit whose Z-code channels go to a TMP directory of its own: the
// tear-down closes the channels, releases the tables and the unit
// translation's state, clears the file offsets and the label and function
// counts, and puts the record count back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hil_fixture.h"
#include "tmp_env.h"
#include "zcode/zcintr.h"
#include "zcode/zcdump.h"
#include "zcode/zcode.h"
#include "zcode/zcrec.h"
#include "zcode/zctab.h"
#include "zcode/zcunit.h"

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
    zcunit_reset();
    for (int32_t& o : zc_fileoff) o = 0;
    zc_init(0, nullptr);
    zc_record_count = saved_count_;
    zc_highest_label = 0;
    zc_function_count = 0;
    tmp_.restore();
    HilUnit::TearDown();
  }
  TmpEnvDir tmp_;
  uint32_t saved_count_ = 0;
};

// A unit whose streams are open and empty: the tables and the intrinsic
// routines set up for one compilation, the file offsets cleared; bytes()
// gives what a stream holds so far.
class ZcOpenStreams : public ZcUnit {
 protected:
  void SetUp() override {
    ZcUnit::SetUp();
    if (HasFatalFailure()) return;
    zc_tables_reset_compilation();
    intr_init(0);
    zc_open_channels(0, "p.f90");
    for (int32_t& o : zc_fileoff) o = 0;
    zc_init(0, nullptr);
  }
  void TearDown() override {
    intr_finish();
    ZcUnit::TearDown();
  }
  std::string bytes(int stream) {
    std::string b;
    EXPECT_TRUE(zc_channel_bytes(stream, &b));
    return b;
  }
};
