#pragma once
// "Amp Sim" (type 12). Per channel: a convolution with one of the five 64-tap cabinet responses
// (effects/CabinetResponses.h; "Model" 0 "None" skips it), the drive stage (effects/DriveStage.h,
// d = 2^(8 "Distortion") - 1), a bass band split off by a 200 Hz 12 dB low-pass and scaled by
// "Bass", a treble band split off by a 4000 Hz 12 dB high-pass and scaled by "Treble", and the
// output volume; the three gains run from -20 to +20 dB. Each split is x -> (x - f(x)) + f(x) g on
// the slot's tone instances: 36 + 4s (low, left), 37 + 4s (low, right), 38 + 4s and 39 + 4s (high).
// The filters' own level (1.4142135) stays in the band, so a gain of 0.1 turns a steady low band
// over in polarity and 10 lifts it about 13.7 times.

#include "effects/EffectKind.h"

#include <cstdint>

constexpr int kAmpHistory = 64; // the convolution's inputs: the current one and the 63 before it

struct AmpSimState
{
    int32_t ampModel = 0; // 0 "None", 1 "4x10", 2 "4x12", 3 "Bass", 4 "Combo", 5 "Radio"
    float ampDrive = 0;   // 0..255
    float ampBass = 0;    // linear gains, 0.1..10
    float ampTreble = 0;
    float ampVolume = 0;
    // The last 64 inputs of each channel, newest first: the input k samples old at p + k, with
    // p = -sampleCounter mod 64. Each is written twice (at p and p + 64), so that the taps read one
    // run of 64 entries without a wrap.
    float ampHistoryLeft[2 * kAmpHistory]{};
    float ampHistoryRight[2 * kAmpHistory]{};
};

extern const EffectKind kAmpSimKind;
