#pragma once
// "Wah/Delay" (type 13). A wah: each channel passes a resonant 12 dB low-pass (the slot's filter
// instances 32 + 2s and 33 + 2s, resonance "Resonance") whose cutoff 20 x 2^(10 position) Hz a
// tempo-synced LFO sweeps along a sine between the positions "Low Range" and "High Range"; the LFO
// steps by 8 increments on every 16th sample, where the filters are set up again. Then a
// tempo-synced echo on the slot's delay lines, written at the sample counter:
//   d = line[counter - length];  line[counter] = clamp(wah + feedback d, +-10);  out = wah + volume d

#include "effects/EffectKind.h"

#include <cstdint>

struct WahDelayState
{
    float wahLowRange = 0;        // sweep position at the LFO's minimum, 0..1
    float wahHighRange = 0;       // at its maximum
    float wahResonance = 0;       // passed to the filters
    uint32_t wahLfoIncrement = 0; // phase step, applied 8 times every 16 samples
    uint32_t wahLfoPhase = 0;     // 24-bit phase
    float wahPosition = 0;        // the current sweep position
    int32_t wahDelayLength = 1;   // echo delay, 1 .. ring - 1 samples
    float wahDelayFeedback = 0;   // "Feedback", 0..1
    float wahDelayVolume = 0;     // "Delay Volume", 0..1
};

extern const EffectKind kWahDelayKind;
