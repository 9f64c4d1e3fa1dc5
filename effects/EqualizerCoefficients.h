#pragma once
// The output equaliser's coefficients: a low shelf and a high shelf per channel from "Low Freq",
// "Low Vol", "High Freq" and "High Vol". The per-sample step is runEqualizerStep (effects/OutputStage.h).

#include "effects/OutputStage.h"

// Writes eqCoefB and eqCoefA of all four stages (0 and 2 the low shelf, 1 and 3 the high shelf) and
// leaves the histories alone. Each band: f0 = 20 x 2^(10 pF) Hz, A = 10^((40 pG - 20) / 40),
// w0 = 2 pi f0 / rate, beta = sqrt(2 A); the shelving biquads with slope 1, whose a0 holds A + 1.001
// where the numerators hold A + 1, each value divided by a0 and given + 1e-15. f0 is limited to
// 0.49 of the sample rate, where the shelves are still stable.
void updateEqCoefficients(EqualizerState& eq, float lowFreqParam, float lowVolParam, float highFreqParam,
                          float highVolParam, float inverseSampleRate);
