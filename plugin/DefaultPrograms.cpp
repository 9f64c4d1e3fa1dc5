// The default programs and the init template: one neutral sound for all 32 records, named
// "Default 1" to "Default 32". The init command installs the template, and every editor control takes
// its default value from it.

#include "plugin/SynthPlugin.h"

#include <cstdio>
#include <cstring>

namespace
{
// A run of count indices from first that all hold one value. Quotients are worked out in double
// precision and rounded once to single precision.
struct DefaultRun
{
    int first;
    int count;
    float value;
};

constexpr float q(double numerator, double denominator)
{
    return static_cast<float>(numerator / denominator);
}

// Index of setting `offset` of filter f.
constexpr int filter(int f, int offset)
{
    return kFilterBase + kFilterStride * f + offset;
}

// The filter amounts: envelope, keytracking, velocity and modulation.
constexpr int kFilterAmountCount = kFilterModulationOffset - kFilterEnvelopeOffset + 1;
// The envelope slots that the engine runs (0-8); slot 9 keeps 0 throughout.
constexpr int kRunEnvelopes = kEnvelopeSlotFilterB + 1;

// Every value not listed is 0: the loop upgrade flag, M-Env loops, FX, filter and algorithm types,
// matrix routings, commands, MIDI learn, controller map, step values and the other arp settings.
constexpr DefaultRun kDefaultRuns[] = {
    {kVolumeParam, 1, 0.75f},
    {kGlobalTransposeParam, 1, 0.5f}, // none
    {kBendUpParam, 1, q(2.5, 14.99)}, // entry 2
    {kOscVolumeBase, kOscCount, 0.5f},
    {kOscTuningBase, kOscCount, 0.5f}, // centre
    {kOscFineTuningBase, kOscCount, 0.5f},
    {kVelocityParam, 1, 0.8f},
    {kOscSymmetryBase, kPwmOscCount, 0.5f},
    {filter(0, kFilterEnvelopeOffset), kFilterAmountCount, 0.5f}, // centre
    {filter(0, kFilterDestOffset), 1, 0.2f},
    {filter(1, kFilterEnvelopeOffset), kFilterAmountCount, 0.5f},
    {filter(1, kFilterDestOffset), 1, 0.2f},
    {kFxVolumeBase, kFxSlotCount, 0.5f},
    {kFxSlotBase + kFxPanOffset, 1, 0.5f},
    {kFxSlotBase + kFxSlotStride + kFxPanOffset, 1, 0.5f},
    {kTempoParam, 1, 0.5f}, // 120 BPM
    {kGlobalFeedbackParam, 1, 0.5f},
    {kGlobalFmParam, 1, 1.0f},
    {kGlobalSymParam, kGlobalOffsetCount - 2, 0.5f}, // the other global offsets
    {kGlobalStepSpeedParam, 1, 0.5f},
    {kGlobalSeqSpeedParam, 1, 0.5f},
    {kGlobalFxMixBase, kFxSlotCount, 0.5f},
    {kDryPanParam, 1, 0.5f},
    {kFilterPanBase, kFilterCount, 0.5f},
    {kFilterSmoothParam, 1, 0.5f},
    {kVelocityCurveParam, 1, 0.5f},
    {kGlobalTuningParam, 1, 0.5f},
    {kOscPrecisionBase, kOscCount, 1.0f},
    {kAttackCurveBase, kRunEnvelopes, 0.425f},
    {kDecayTimeBase, kRunEnvelopes, 0.6f},
    {kDecayCurveBase, kRunEnvelopes, 0.425f},
    {kSustainLevelBase + kEnvelopeSlotVolume, 1, 1.0f},
    {kSustainLevelBase + kEnvelopeSlotOscA, kRunEnvelopes - 1, 0.25f}, // the others
    {kFadeLevelBase, kRunEnvelopes, 0.5f},
    {kReleaseTimeBase, kEnvelopeSlotFilterA, 0.4f}, // volume and oscillator envelopes
    {kReleaseTimeBase + kEnvelopeSlotFilterA, kFilterCount, 0.7f},
    {kReleaseCurveBase, kRunEnvelopes, 0.425f},
    {kEnvelopeAmountBase + kEnvelopeSlotFilterA, kFilterCount, 1.0f},
    {kKeyToSpeedBase, kRunEnvelopes, 0.5f},
    {kVelocityToSpeedBase, kRunEnvelopes, 0.5f},
    {kLfoAmountBase, kLfoSlotCount, 1.0f},
    {kLfoSymmetryBase, kLfoSlotCount, 0.5f},
    {kKeyToLfoSpeedBase, kLfoSlotCount, 0.5f},
    {kLfoDecayBase, kLfoSlotCount, 1.0f},
    {kOscRatioBase, kOscCount, q(4, 63.99)},
    {kMultiEnvPointCountBase, kMenvCount, q(1.5, 15.99)}, // 2 points
    {kMultiEnvLengthBase, kMenvCount, 0.55f},
    {kMultiEnvKeyToEnvBase, kMenvCount, 0.5f},
    {kStepEndBase, kStepModCount, 1.0f},
    {kStepSpeedBase, kStepModCount, 0.5f},
    {kMatrixAmountBase, kMatrixSlots, 0.5f}, // centre
    {kSeqLengthParam, 1, 0.5f},              // 16 steps
    {kSeqRetriggerLaneBase, kSeqStepCount, 0.75f},
    {kSeqTuneLaneBase, kSeqStepCount, 0.5f},
    {kSeqVolumeLaneBase, kSeqStepCount, 1.0f},
    {kSeqFilterALaneBase, kSeqStepCount, 0.5f},
    {kSeqFilterBLaneBase, kSeqStepCount, 0.5f},
    {kSeqFreeLaneBase, kSeqStepCount, 0.5f},
    {kOscStatusBase, 1, 0.75f}, // Osc A on
    {kOscKeytrackBase, kOscCount, 1.0f},
    {kOscDestinationBase, kOscCount, 0.5f},
    {kOversamplingParam, 1, 0.5f}, // 2x
    {kSeqSpeedParam, 1, 0.5f},
    {kLowFreqParam, 1, 0.2f},
    {kLowVolParam, 1, 0.5f},
    {kHighFreqParam, 1, 0.915f},
    {kHighVolParam, 1, 0.5f},
    {kOverFilterFreqParam, 1, 1.0f},
    {kOverFilterParam, 1, 0.75f},
    {kVoicesParam, 1, 1.0f},
    {kArpSpeedParam, 1, 0.5f},
    {kArpLengthParam, 1, 1.0f},
    {kArpNoStepsParam, 1, q(15.5, 31.99)}, // 16 steps
    {kArpRetriggerLaneBase, kArpStepCount, 1.0f},
    {kArpVelocityLaneBase, kArpStepCount, q(100, 127)}, // velocity 100
    {kArpTuneLaneBase, kArpStepCount, 0.5f},
    {kArpFreeLaneBase, kArpStepCount, 0.5f},
    {kArpLengthLaneBase, kArpStepCount, 1.0f},
};

void fillDefaultRecord(float* values)
{
    std::memset(values, 0, sizeof(float) * kNumParams);
    for (const DefaultRun& run : kDefaultRuns)
        for (int i = run.first; i < run.first + run.count; ++i)
            values[i] = run.value;
    // Each multi-envelope's point lanes: time 0 at point 0 and 1 at points 1-15, level 1 and curve
    // 0.5 at point 0.
    for (int m = 0; m < kMenvCount; ++m)
    {
        const int point0 = kMultiEnvPointCount * m;
        for (int j = 1; j < kMultiEnvPointCount; ++j)
            values[kMultiEnvPointTimeBase + point0 + j] = 1.0f;
        values[kMultiEnvPointLevelBase + point0] = 1.0f;
        values[kMultiEnvCurveBase + point0] = 0.5f;
    }
    // Each oscillator's shaper curve: the straight line from 0 to 1.
    for (int o = 0; o < kOscCount; ++o)
        for (int j = 0; j < kShaperPointCount; ++j)
            values[kOscShaperBase + kShaperPointCount * o + j] =
                static_cast<float>(j) / static_cast<float>(kShaperPointCount - 1);
    // Preset label "Info": one character code c per parameter as (c + 0.5) / 255.99, then 0.
    const char label[] = "Info";
    for (int k = 0; label[k]; ++k)
        values[kPresetLabelBase + k] = q(static_cast<unsigned char>(label[k]) + 0.5, 255.99);
}
} // namespace

void SynthPlugin::initDefaultPrograms()
{
    for (int p = 0; p < kNumPrograms; ++p)
    {
        fillDefaultRecord(parameters.programs[p].values);
        setProgram(p);
        char name[kProgramNameSize];
        std::snprintf(name, sizeof name, "Default %d", p + 1);
        setProgramName(name);
        updateDisplay();
    }
    std::memcpy(parameters.initTemplate, parameters.programs[0].values, sizeof parameters.initTemplate);
    loadEffectResponses();
}
