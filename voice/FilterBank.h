#pragma once
// The filter bank: 60 filter instances that the voices and the effects share, each with its type,
// its coefficients and its state. Every field is an array over the instances, so that filter A of
// the 16 voices (instances 0..15) or filter B (16..31) is one contiguous run of lanes that a single
// type's recurrence can sweep; the effects use the same instances one at a time.
//
// Users of the instances:
//   0..15             filter A of voice 0..15
//   16..31            filter B of voice 0..15
//   32 + 2s, 33 + 2s  left and right filter of effect slot s (Distort, Low Fi, Waveshaper, Wah/Delay)
//   36 + 4s .. 39 + 4s the Amp Sim tone stage of effect slot s
//   44..59            unused
//
// All fields are 0 when the bank is made: every instance is "Bypass" with cleared state.

#include <cstdint>

constexpr int kFilterInstances = 60;
constexpr int kFilterAFirst = 0;       // filter A of voice v is instance kFilterAFirst + v
constexpr int kFilterBFirst = 16;      // filter B of voice v is instance kFilterBFirst + v
constexpr int kFxFilterFirst = 32;     // effect slot s filters through 32 + 2s (left) and 33 + 2s (right)
constexpr int kAmpSimFilterFirst = 36; // Amp Sim of slot s uses 36 + 4s .. 39 + 4s

constexpr int kFilterHistory = 3;   // entries of a biquad or Vox history, addressed by the history slots
constexpr int kLadderStages = 5;    // s0 (the previous limited input) and the four stages s1..s4
constexpr int kVoxSections = 4;     // band-pass sections at the four formants of a vowel
constexpr int kCombRingSize = 8192; // comb ring entries: the write position runs over 8192 x 256 steps

// Comb delay and write position in 1/256 sample: 2 to 8190 samples, written 256 further per sample.
constexpr int32_t kCombMinDelay = 0x200;
constexpr int32_t kCombMaxDelay = 0x1FFE00;
constexpr int32_t kCombPositionStep = 256;
constexpr int32_t kCombPositionMask = 0x1FFFFF;
static_assert((kCombPositionMask + 1) / kCombPositionStep == kCombRingSize,
              "the write position covers the ring");
static_assert(kCombMaxDelay / kCombPositionStep < kCombRingSize, "the longest delay reads inside the ring");

// 1e-15, added at the places each recurrence names so that decaying states stay out of the
// denormal range.
constexpr float kFilterEpsilon = 1e-15f;

// The filter type codes. The type parameters decode to 0..19; codes 14 and above (and any other code)
// hold no filter: such an instance computes nothing and its output stays as it is.
enum class FilterType : int32_t
{
    Bypass = 0,     // drive and limit only
    LowPass12 = 1,  // state variable filter, low-pass output
    HighPass12 = 2, // state variable filter, high-pass output
    BandPass12 = 3, // state variable filter, band-pass output
    Notch12 = 4,    // state variable filter, low minus high
    LowPass24 = 5,  // low-pass biquad, then the state variable filter's low-pass output
    HighPass24 = 6, // high-pass biquad, then the state variable filter's high-pass output
    BandPass24 = 7, // four-stage ladder, band-pass output
    Notch24 = 8,    // four-stage ladder, input minus band-pass output
    Ring = 9,       // amplitude modulation by a sine
    Comb = 10,      // comb delay with feedback
    Vox = 11,       // four parallel band-pass sections at vowel formants
    LowPass6 = 12,  // one-pole low-pass
    HighPass6 = 13, // one-pole high-pass (input minus the low-pass)
};
constexpr int kFilterTypes = 14;

// The per-sample position shared by every filter: the history slots of the current, previous and
// older sample (each 0..2, rotated by the render loop once per sample before any filter runs) and
// the engine's sample counter, which the Ring type reads. A slot outside 0..2 is read as 0.
struct FilterClock
{
    int32_t historyCurrent = 0;
    int32_t historyPrevious = 1;
    int32_t historyOlder = 2;
    uint32_t sampleCounter = 0;
};

struct alignas(64) FilterBank
{
    int32_t filterType[kFilterInstances]{}; // a FilterType code as the coefficient update stored it
    // The arguments of the latest coefficient update, after non-finite values were replaced.
    float lastCutoff[kFilterInstances]{};
    float lastResonance[kFilterInstances]{};
    float lastVowel[kFilterInstances]{};
    // 1 after a sample-rate change: the next coefficient update recomputes even with equal arguments.
    uint8_t coefficientsStale[kFilterInstances]{};

    // Drive amount; the drive stage runs when it is 1.01 or more. The voices' modulation writes it
    // for instances 0..31 (0..63); the effect instances keep 0.
    float drive[kFilterInstances]{};
    // Result of the latest sample; callers read it after the call and may overwrite it.
    float output[kFilterInstances]{};

    // State variable filter (types 1..6): frequency and damping coefficients, state.
    float svfF[kFilterInstances]{};
    float svfQ[kFilterInstances]{};
    float svfLow[kFilterInstances]{};
    float svfBand[kFilterInstances]{};
    float svfHigh[kFilterInstances]{};

    // Biquad before the state variable filter (types 5, 6); histories [slot][instance].
    float biquadB0[kFilterInstances]{};
    float biquadB1[kFilterInstances]{};
    float biquadB2[kFilterInstances]{};
    float biquadA1[kFilterInstances]{};
    float biquadA2[kFilterInstances]{};
    float biquadX[kFilterHistory][kFilterInstances]{};
    float biquadY[kFilterHistory][kFilterInstances]{};

    // Ladder (types 7, 8); ladderP is also the one-pole coefficient of types 12 and 13.
    float ladderFeedback[kFilterInstances]{};
    float ladderK[kFilterInstances]{};
    float ladderP[kFilterInstances]{};
    float ladderStage[kLadderStages][kFilterInstances]{};
    float onePoleState[kFilterInstances]{}; // types 12, 13

    // Ring (type 9): phase step in radians per sample and modulation depth.
    float ringIncrement[kFilterInstances]{};
    float ringDepth[kFilterInstances]{};

    // Comb (type 10): delay and write position in 1/256 sample, feedback factor.
    int32_t combDelay[kFilterInstances]{};
    int32_t combWritePos[kFilterInstances]{};
    float combFeedback[kFilterInstances]{};

    // Vox (type 11): per section the band-pass b0 (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2); b1 and b2
    // are the numerator's other two terms as the coefficient update writes them (the recurrence
    // uses b0 for both). Histories [section][slot][instance].
    float voxB0[kVoxSections][kFilterInstances]{};
    float voxB1[kVoxSections][kFilterInstances]{};
    float voxB2[kVoxSections][kFilterInstances]{};
    float voxA1[kVoxSections][kFilterInstances]{};
    float voxA2[kVoxSections][kFilterInstances]{};
    float voxX[kVoxSections][kFilterHistory][kFilterInstances]{};
    float voxY[kVoxSections][kFilterHistory][kFilterInstances]{};

    // Comb input and output rings, never cleared.
    float combInput[kFilterInstances][kCombRingSize]{};
    float combOutput[kFilterInstances][kCombRingSize]{};
};

// One sample through instance (0..59; any other instance does nothing): x = input / gain passes the
// drive stage (all types but Ring, Comb and Vox, while drive >= 1.01), the instance's recurrence,
// a limit to +-10 and the gain again; the result is left in bank.output[instance].
// A gain below 0.0001 in magnitude, or not finite, gives output 0 and leaves the state untouched.
// A non-finite x (a NaN or infinite input, or an overflowing quotient) is taken as 0, and a state
// value that overflows inside a recurrence (x far beyond +-1) is stored as 0, so nothing non-finite
// stays in the state. A type code outside 0..13 changes nothing, output included.
// Runs on the audio thread: no allocation, no locks, no system calls.
void processFilterSample(FilterBank& bank, int instance, float input, float gain, const FilterClock& clock);

// The same step for the count instances first .. first + count - 1, lane l taking input[l] and
// gain[l]; the results are bit-identical to count calls of processFilterSample. When the instances
// share one type (filter A or B of the voices, the usual case) the type is chosen once and its
// recurrence runs across the lanes; mixed types are stepped one instance at a time. A lane that
// must not run this sample takes gain 0: its state stays and its output becomes 0. Instances
// outside 0..59 are skipped.
void processFilterLanes(FilterBank& bank, int first, int count, const float* input, const float* gain,
                        const FilterClock& clock);

// processFilterLanes with the recurrences 16 lanes wide (AVX-512) or 8 wide (AVX2), the same bits,
// for samples consecutive samples of the instances first .. first + count - 1 (within 0..59) with the
// same gains: sample s takes the inputs input + s * stride and clocks[s], and output + s * stride
// receives bank.output of the instances after it. The same bits as that many processFilterLanes
// calls with a copy of the outputs after each. Only on a processor that runs the instruction set
// (dsp::laneIsaSupported).
void processFilterLaneRunAvx512(FilterBank& bank, int first, int count, int samples, const float* input,
                                int stride, const float* gain, const FilterClock* clocks, float* output);
void processFilterLaneRunAvx2(FilterBank& bank, int first, int count, int samples, const float* input,
                              int stride, const float* gain, const FilterClock* clocks, float* output);

// Filter A of the 16 voices (instances kFilterAFirst ..) and filter B (kFilterBFirst ..) in series
// through samples consecutive samples, with AVX-512: sample s of A takes the row inputA + s * stride;
// B takes A's output of that sample times levelA plus kFilterEpsilon, plus the rows addB and then
// addAB (+ s * addStride); outputB + s * stride receives B's outputs. The gains, the lane gating and the
// results are those of processFilterLaneRunAvx512 run for A over the whole run, B's inputs formed
// from its outputs, then run for B, bit for bit; bank.output holds each filter's last outputs. Both
// filters' steps of a sample share one loop, so that B's step of one sample overlaps A's step of the
// next. Returns false, and changes nothing, where this form does not cover the filters' types (each
// filter's 16 lanes one type from low-pass 12 dB to notch 24 dB) or clocks; the caller then runs the
// filters one after the other. (With AVX2 the two filters' state of 16 lanes does not fit the 16
// registers, and one loop measured no faster in the render than the filters in turn: AVX2 runs them
// in turn.)
struct SerialFilterRun
{
    const float* inputA;
    int stride;
    const float* gainA;
    const float* gainB;
    const float* levelA;
    const float* addB;
    const float* addAB;
    int addStride;
    const FilterClock* clocks;
    float* outputB;
};
bool processSerialFilterLaneRunAvx512(FilterBank& bank, int samples, const SerialFilterRun& run);
