// For the layer's tests that watch the host between requests: they run once in each
// request mode, named in the test's name (".../Model", ".../Coalesced"), so that the
// mode that ships is tested visibly. The mode holds from SetUp to TearDown only.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/request_log.h"

class InBothModes : public ::testing::TestWithParam<RequestMode> {
 protected:
  void SetUp() override {
    before_ = ChosenRequestMode();
    SetRequestMode(GetParam());
    request_log::Reset();
  }
  void TearDown() override {
    SetRequestMode(before_);
    request_log::Reset();
  }
  // One host request per record and per block: the host sees each as it is made.
  bool Model() const { return GetParam() == RequestMode::kModel; }

 private:
  RequestMode before_ = RequestMode::kCoalesced;
};

inline std::string ModeName(const ::testing::TestParamInfo<RequestMode>& info) {
  return info.param == RequestMode::kModel ? "Model" : "Coalesced";
}

#define INSTANTIATE_IN_BOTH_MODES(Fixture) \
  INSTANTIATE_TEST_SUITE_P(                \
      Modes, Fixture, ::testing::Values(RequestMode::kModel, RequestMode::kCoalesced), ModeName)
