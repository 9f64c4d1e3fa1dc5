#pragma once
// One output sample of one voice: its six oscillators in the order of the FM algorithm table, the
// carriers summed into the voice's seven buses by destination, the filter buses through the voice's
// filter A (instance v) and filter B (instance 16 + v) side by side or in series, the filter output
// levels, the pans and the dry gains. Scalar path, one voice per call.

#include "voice/FilterBank.h"
#include "voice/Oscillators.h"

#include <cstdint>

// Bus codes of an oscillator's destination (OscillatorInputs::destination).
constexpr int kBusDry = 0;
constexpr int kBusFilterA = 1;
constexpr int kBusFilterB = 2;
constexpr int kBusFilterAB = 3;
constexpr int kBusFxA = 4;
constexpr int kBusFxB = 5;
constexpr int kBusFxAB = 6;

// Where a filter's output goes: 0 "Dry", 1 "FX A", 2 "FX B", 3 "FX A+B"; any other code nowhere.
constexpr int32_t kFilterToDry = 0;
constexpr int32_t kFilterToFxA = 1;
constexpr int32_t kFilterToFxB = 2;
constexpr int32_t kFilterToFxAB = 3;

// Calls add(left, right) with the sums of each output pair that a filter destination code names:
// o's dryL/dryR, fxAL/fxAR, fxBL/fxBR (both FX pairs for "FX A+B"; none for codes 4..9). One voice
// (sums of floats) or the lanes of all voices (sums of rows) alike.
template <class Sums, class Add> void forFilterDestination(int32_t destination, Sums& o, Add&& add)
{
    switch (destination)
    {
    case kFilterToDry:
        add(o.dryL, o.dryR);
        break;
    case kFilterToFxA:
        add(o.fxAL, o.fxAR);
        break;
    case kFilterToFxB:
        add(o.fxBL, o.fxBR);
        break;
    case kFilterToFxAB:
        add(o.fxAL, o.fxAR);
        add(o.fxBL, o.fxBR);
        break;
    default: // codes 4..9 reach nowhere; the filter still ran
        break;
    }
}

// voiceOut: dry left/right, FX A send left/right, FX B send left/right.
constexpr int kVoiceOutCount = 6;

// What the renderer reads besides the oscillators' inputs. [bus][voice] and [voice] rows, lane-major.
struct VoiceRenderInputs
{
    OscillatorInputs oscillators;                   // also carries params ("Filter Mode" is read per call)
    const float (*voiceBusLevel)[kLanes] = nullptr; // [bus][voice] carrier levels, the filters' gain
    const float* filterOutLevel = nullptr;          // [instance] filter A at v, filter B at 16 + v, 0..2
    const float* dryPanLeft = nullptr;              // [voice] the pans 0..1 ...
    const float* dryPanRight = nullptr;
    const float* filterAPanLeft = nullptr;
    const float* filterAPanRight = nullptr;
    const float* filterBPanLeft = nullptr;
    const float* filterBPanRight = nullptr;
    const float* dryGainLeft = nullptr; // [voice] dry pan times the dry volume
    const float* dryGainRight = nullptr;
    int32_t filterADestination = 0;
    int32_t filterBDestination = 0;
    // Route flags of the program: an enabled oscillator feeds filter A, filter B, FX A, FX B.
    uint8_t filterAInUse = 0;
    uint8_t filterBInUse = 0;
    uint8_t fxAInUse = 0;
    uint8_t fxBInUse = 0;
    FilterClock filterClock; // history slots and sample counter of this sample
};

// The state one render call changes.
struct VoiceRenderTargets
{
    OscillatorState& oscillators;
    FilterBank& filters;
    uint32_t& randomState;             // the instance's one generator; the noise kinds draw in A..F order
    float (&voiceOut)[kVoiceOutCount]; // overwritten with this voice's sample
};

// Renders one sample of voice (0..15; any other voice does nothing). For fmAlgorithm 0..31 all six
// oscillators run; for any other code only oscillator A runs, B..F keep their phases and outputs.
// A filter that is not run keeps its state. Runs on the audio thread: no allocation, no locks.
void renderVoice(const VoiceRenderInputs& in, VoiceRenderTargets out, int voice);
