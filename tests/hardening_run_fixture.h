#pragma once
// Whole runs of the program for the hardening tests, which may play long
// stretches of virtual time.
#include "whole_run_fixture.h"

namespace botnim::testing {

class HardeningRunTest : public WholeRunFixture {
 protected:
  HardeningRunTest() { max_ms_ = 3'600'000; }
};

}  // namespace botnim::testing
