#pragma once
// The two reverb units of the effect slots (unit 0 serves FX A, unit 1 FX B): per channel ten
// lowpass-feedback combs in parallel and four allpasses in series, Freeverb's structure and tunings
// with two more combs (1680 and 1046).
//
// Every comb and allpass owns a fixed buffer sized for the highest sample rate the plug-in takes
// (512 kHz), of which the first length entries are used. A new rate only recomputes the lengths and
// clears the used entries: nothing is allocated or freed, no buffer can be missing, and the set-up
// may run on the audio thread between samples.

#include <cstdint>

constexpr int kReverbUnits = 2;
constexpr int kReverbCombs = 10;
constexpr int kReverbAllpasses = 4;

// Lengths in samples at 44100 Hz; the right channel adds kReverbStereoSpread before scaling.
inline constexpr int32_t reverbCombTunings[kReverbCombs] = {1116, 1188, 1277, 1356, 1422,
                                                            1491, 1557, 1617, 1680, 1046};
inline constexpr int32_t reverbAllpassTunings[kReverbAllpasses] = {556, 441, 341, 225};
constexpr int32_t kReverbStereoSpread = 23;
constexpr float kReverbTuningRate = 44100.0f;
constexpr float kReverbHighestRate = 512000.0f;

// A tuning's length at rate: int(tuning x (rate / 44100) + 0.5), the scale and the product in float.
// Not limited here; the set-up keeps every length within 1 .. the record's capacity.
constexpr int32_t reverbScaledLength(int32_t tuning, float rate)
{
    const float scale = rate / kReverbTuningRate;
    return static_cast<int32_t>(static_cast<float>(tuning) * scale + 0.5f);
}

// The longest comb (1680 + 23 at 512 kHz) and the longest allpass (556 + 23) give the capacities.
constexpr int32_t kReverbCombCapacity = reverbScaledLength(1680 + kReverbStereoSpread, kReverbHighestRate);
constexpr int32_t kReverbAllpassCapacity = reverbScaledLength(556 + kReverbStereoSpread, kReverbHighestRate);
static_assert(kReverbCombCapacity == 19772, "the longest comb at 512 kHz");
static_assert(kReverbAllpassCapacity == 6722, "the longest allpass at 512 kHz");

// The bias inside the combs and allpasses that keeps their states away from denormal values.
constexpr float kReverbBias = 1e-12f;

// A comb's buffer and settings. Its running state (position, damping store) is in ReverbRunState.
struct ReverbComb
{
    float buffer[kReverbCombCapacity]{};
    int32_t length = 1; // used entries, 1..kReverbCombCapacity
    float feedback = 0; // the unit's room size
    float damp1 = 0;    // the unit's damping
    float damp2 = 0;    // 1 - damping
};

struct ReverbAllpass
{
    float buffer[kReverbAllpassCapacity]{};
    int32_t length = 1;
    float feedback = 0.5f;
};

// Everything one sample of a unit reads and writes besides the buffer entries, side by side for
// both channels ([record][0 left, 1 right]) in a few cache lines, so that a sample does not visit
// the far end of every 79 KB record. The lengths and settings are copies of the records' fields.
struct ReverbRunState
{
    int32_t combPosition[kReverbCombs][2]{}; // the entry last read and written, 0..length - 1
    int32_t combLength[kReverbCombs][2]{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},
                                        {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    float combStore[kReverbCombs][2]{}; // state of the damping low-pass
    int32_t allpassPosition[kReverbAllpasses][2]{};
    int32_t allpassLength[kReverbAllpasses][2]{{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    float allpassFeedback[kReverbAllpasses][2]{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    float feedback = 0; // the combs' settings, equal for all of the unit's combs
    float damp1 = 0;
    float damp2 = 0;
};

class ReverbUnits
{
  public:
    // Sets unit's 28 lengths for sampleRate, puts the positions and damping states to 0 and clears
    // the used entries. Units outside 0..1 are ignored.
    void setupReverbUnit(int32_t unit);
    // Sets both units up for a new rate; does nothing for 0, a rate that is not finite, or the rate
    // already set. No allocation: may run on the audio thread between samples.
    void setReverbSampleRate(float rate);
    // "Size" 0..1: feedback log10(20 v + 1) x 0.249579 + 0.65, written into the unit's combs.
    void setReverbRoomSize(int32_t unit, float value);
    // "Damp" 0..1: damping 0.55 v, written into the unit's combs with 1 - damping.
    void setReverbDamping(int32_t unit, float value);

    // One sample of unit (0 or 1): the ten combs of each channel run in parallel on inLeft and
    // inRight and are summed (in comb order), and each sum passes the channel's four allpasses in
    // series. Both channels are stepped together, record by record.
    //   comb:    position + 1 (0 at length); out = buf[pos] + 1e-12;
    //            store = damp2 out + 1e-12 + store damp1; buf[pos] = store feedback + x
    //   allpass: position + 1 (0 at length); b = buf[pos] + 1e-12; buf[pos] = 0.5 b + in; out = b - in
    void process(int32_t unit, float inLeft, float inRight, float& outLeft, float& outRight);

    float roomSize[kReverbUnits]{};
    float damping[kReverbUnits]{};
    float sampleRate = 0; // the rate the lengths are set for; 0 until the first set-up
    ReverbComb combsLeft[kReverbUnits][kReverbCombs];
    ReverbComb combsRight[kReverbUnits][kReverbCombs];
    ReverbAllpass allpassesLeft[kReverbUnits][kReverbAllpasses];
    ReverbAllpass allpassesRight[kReverbUnits][kReverbAllpasses];
    ReverbRunState run[kReverbUnits];

  private:
    void writeCombSettings(int32_t unit);
};
