#pragma once
// The two reverb units of the effect slots (unit 0 serves FX A, unit 1 FX B): per channel ten
// lowpass-feedback combs in parallel and four allpasses in series, Freeverb's structure and tunings.
// Each comb and allpass owns a heap buffer sized for the sample rate; the buffers are made again only
// when the rate changes, never on the audio thread.

#include <cstdint>
#include <memory>

constexpr int kReverbUnits = 2;
constexpr int kReverbCombs = 10;
constexpr int kReverbAllpasses = 4;

struct ReverbComb
{
    std::unique_ptr<float[]> buffer;
    int32_t length = 0;
    int32_t position = 0;
    float feedback = 0;
    float filterStore = 0;
    float damp1 = 0;
    float damp2 = 0;
};

struct ReverbAllpass
{
    std::unique_ptr<float[]> buffer;
    int32_t length = 0;
    int32_t position = 0;
    float feedback = 0.5f;
};

// Lengths in samples at 44100 Hz; the right channel adds kReverbStereoSpread before scaling.
extern const int32_t reverbCombTunings[kReverbCombs];
extern const int32_t reverbAllpassTunings[kReverbAllpasses];
constexpr int32_t kReverbStereoSpread = 23;

class ReverbUnits
{
public:
    // Makes unit's 28 buffers for sampleRate and clears them.
    void setupReverbUnit(int32_t unit);
    // Makes both units' buffers for a new rate; does nothing for 0 or the rate already set.
    void setReverbSampleRate(float rate);
    // "Size" 0..1: feedback log10(20 v + 1) * 0.249579 + 0.65, written into the unit's combs.
    void setReverbRoomSize(int32_t unit, float value);
    // "Damp" 0..1: damping 0.55 v, written into the unit's combs with 1 - damping.
    void setReverbDamping(int32_t unit, float value);

    float roomSize[kReverbUnits]{};
    float damping[kReverbUnits]{};
    float sampleRate = 0; // the rate the buffers were made for; 0 until the first set-up
    ReverbComb combsLeft[kReverbUnits][kReverbCombs];
    ReverbComb combsRight[kReverbUnits][kReverbCombs];
    ReverbAllpass allpassesLeft[kReverbUnits][kReverbAllpasses];
    ReverbAllpass allpassesRight[kReverbUnits][kReverbAllpasses];

private:
    void writeCombSettings(int32_t unit);
};
