#include "voice/BasicWaves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Slots 8-13 are the first half of one source wave followed by the first half of another, each
// played at double speed: {slot, first source, second source}.
constexpr int kMixedWaves[6][3] = {{8, 0, 1}, {9, 0, 2}, {10, 0, 4}, {11, 1, 2}, {12, 1, 4}, {13, 2, 4}};
} // namespace

void buildBasicWaves(WaveTableBank& bank)
{
    auto& w = bank.waveTables;
    for (int i = 0; i < kWaveLength; ++i)
    {
        const double x = i / 4095.0; // 0 .. 1 inclusive
        const double ripple = (std::sin(16.0 * std::numbers::pi * x) + 1.0) / 2.0;
        w[0][i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * x));
        w[1][i] = static_cast<float>(2.0 * x - 1.0);
        w[2][i] = i < 2048 ? -1.0f : 1.0f;
        w[3][i] = static_cast<float>(1.0 - std::abs(2.0 - 4.0 * x));
        w[4][i] = static_cast<float>(2.0 * ripple * (1.0 - x) - 1.0);
        w[5][i] = static_cast<float>(2.0 * ripple * (1.0 - std::abs(1.0 - 2.0 * x)) - 1.0);
        w[6][i] = static_cast<float>(2.0 * ripple * std::min(2.0 - 2.0 * x, 1.0) - 1.0);
        w[7][i] = 0;  // "White Noise": the oscillator makes the noise itself
        w[99][i] = 0; // "Pink Noise"
    }
    for (const auto& mix : kMixedWaves)
    {
        for (int i = 0; i < kWaveLength / 2; ++i)
        {
            w[mix[0]][i] = w[mix[1]][2 * i];
            w[mix[0]][kWaveLength / 2 + i] = w[mix[2]][2 * i];
        }
    }
}
