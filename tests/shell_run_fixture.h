#pragma once
// Whole runs of the program for tests of the shell's screens.
#include "whole_run_fixture.h"

namespace botnim::testing {

class ShellRunTest : public WholeRunFixture {};

}  // namespace botnim::testing
