#pragma once
// Tests run on each voice path: the path's name as the test's name.

#include "dsp/Lanes.h"

#include <gtest/gtest.h>
#include <string>

namespace testing_support
{
inline std::string lanePathName(const testing::TestParamInfo<dsp::LaneIsa>& info)
{
    return dsp::laneIsaName(info.param);
}
} // namespace testing_support
