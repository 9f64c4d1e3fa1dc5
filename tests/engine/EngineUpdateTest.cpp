/*
 * Builds a set of parameter values, runs the engine update once or several times over it and
 * compares the settings it writes with numbers worked out by hand. The rig owns the parameters,
 * the inputs that point at them, the settings and a set of hooks. During a run those hooks copy a
 * few settings at the moment of each call, which makes the order of the steps inside the update
 * visible. Settings live on from run to run, and several tests depend on that: they plant a marker
 * value, run again and see whether the update touched it. Parameters have to be set before the run
 * that is to read them.
 */
#include "engine/EngineUpdate.h"

#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The value that a selector with index rule int(factor x v) reads as code.
float selectorValue(int code, float factor)
{
    // The half places the value in the middle of the code's interval, so rounding in the division
    // or in the later product cannot tip it into a neighbour. With a factor of 9.99, code 4 gives
    // 4.5 / 9.99 = 0.4505, which reads back as int(4.5) = 4.
    return (static_cast<float>(code) + 0.5f) / factor;
}

// One value per hook the update can call, declared in the order in which a run reaches them.
enum class Hook
{
    Eq,
    MultiEnvelope,
    ClearOutput,
    LfoFades,
    Fx,
    Envelopes
};

// One hook call with the settings the update had written when it was made.
struct HookCall
{
    // This field and arg have to stay the first two, in this order, because record() fills them by
    // position and leaves the rest at their defaults.
    Hook hook;
    // Index of the multi-envelope or oscillator the hook was called for; -1 for hooks that have no
    // index.
    int arg = -1;
    // Whether the hook was handed the rig's own inputs object. Hooks that take no inputs count as
    // true, so a test can check this field on a whole list of calls.
    bool sameInputs = true;
    float arpRate = 0;
    int32_t oversampleFactor = 0;
    int32_t fxTypeA = 0;
    uint8_t oscEnabled[kOscillators]{};
    float shaperCacheA = 0;
    float seqStepFactor = 0;
    float seqVolume = 0;
    int32_t renderKindA = 0;
};

// Stands in for the engine's side of the update: no hook computes anything, each one stores a
// snapshot. Copies are needed because a later step of the same run overwrites the settings, so
// looking at them after the run would not show what a hook could see.
class RecordingHooks : public EngineUpdateHooks
{
  public:
    // Both pointers are borrowed and must be set before the first run, since record() follows
    // settings without a null check. UpdateRig sets them in its constructor.
    const EngineSettings* settings = nullptr;
    const EngineUpdateInputs* inputs = nullptr;
    std::vector<HookCall> calls;

    void updateEqCoefficients() override { record(Hook::Eq, -1, nullptr); }
    void buildMultiEnvelopeTable(int e, const EngineUpdateInputs& in) override
    {
        record(Hook::MultiEnvelope, e, &in);
    }
    void clearOscillatorOutput(int n) override { record(Hook::ClearOutput, n, nullptr); }
    void updateLfoFades(const EngineUpdateInputs& in) override { record(Hook::LfoFades, -1, &in); }
    void updateFxCoefficients() override { record(Hook::Fx, -1, nullptr); }
    void updateEnvelopeSettings(const EngineUpdateInputs& in) override { record(Hook::Envelopes, -1, &in); }

    int count(Hook hook) const
    {
        int c = 0;
        for (const HookCall& call : calls)
            c += call.hook == hook ? 1 : 0;
        return c;
    }

  private:
    // Takes the snapshot for one call. A null in means that the hook has no inputs parameter, not
    // that the update passed none.
    void record(Hook hook, int arg, const EngineUpdateInputs* in)
    {
        HookCall call{hook, arg};
        // Compares addresses, not contents: an update that handed its hooks a copy of the inputs
        // would fail here even with equal values.
        call.sameInputs = in == nullptr || in == inputs;
        call.arpRate = settings->clock.arpRate;
        call.oversampleFactor = settings->routing.oversampleFactor;
        call.fxTypeA = settings->routing.fxType[0];
        // The whole array is copied because the output-clearing hook runs in the middle of the
        // loop over the oscillators, when some flags are new and others still come from the run
        // before.
        for (int n = 0; n < kOscillators; ++n)
            call.oscEnabled[n] = settings->oscillators.oscEnabled[n];
        call.shaperCacheA = settings->shapers.shaperCurveCache[0][0];
        call.seqStepFactor = settings->clock.seqStepFactors[0];
        call.seqVolume = settings->sequencerSteps.seqVolume[0];
        call.renderKindA = settings->oscillators.oscRenderKind[0];
        calls.push_back(call);
    }
};

// A parameter set (all 0 unless a test sets it), the inputs at 44100 Hz and 120 BPM, settings as
// construction leaves them, and hooks that record their calls.
struct UpdateRig
{
    // Must keep its size once the rig exists: in.params points into its storage, and a
    // reallocation would leave that pointer dangling.
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    EngineUpdateInputs in;
    // Held on the heap because the settings contain one shaper table per oscillator, each with an
    // entry 4096, too much to put on the stack lightly. Declared before the settings reference,
    // which is bound to it during construction.
    std::unique_ptr<EngineSettings> owned = std::make_unique<EngineSettings>();
    EngineSettings& settings = *owned;
    RecordingHooks hooks;

    UpdateRig()
    {
        // The inputs and the hooks hold addresses of members of this rig, so a rig has to stay
        // where it was built.
        in.params = params.data();
        setRate(44100.0f, 120.0f);
        hooks.settings = &settings;
        hooks.inputs = &in;
    }
    // Writes the sample rate, its inverse, the tempo and their quotient together. The update
    // receives all four as separate inputs, so a test that changed only one would feed it values
    // that contradict each other.
    void setRate(float sampleRateHz, float tempo)
    {
        in.sampleRateHz = sampleRateHz;
        in.inverseSampleRate = 1.0f / sampleRateHz;
        in.tempo = tempo;
        in.rateOverTempo = sampleRateHz / tempo;
    }
    void run() { updateEngineFromParameters(settings, in, hooks); }
    void switchOn(int n) { params[kOscStatusBase + n] = 1.0f; }
    // Points straight into the parameters, so writing through it changes the curve the next run
    // reads. The curves lie one after another, kShaperPointCount values apart, and the last point
    // the tests use is 64.
    float* curve(int n) { return &params[kOscShaperBase + kShaperPointCount * n]; }
    const RoutingSettings& routing() const { return settings.routing; }
    const OscillatorSettings& osc() const { return settings.oscillators; }
    const SequencerSteps& steps() const { return settings.sequencerSteps; }
};

// Expected values below were worked out from the formulas in single precision (each operation
// rounded to float, powers of two in double), independently of the code under test.

TEST(EngineUpdate, ClockRatesFollowTempoRatioTempoAndSampleRate)
{
    struct Case
    {
        float tempo, sampleRateHz, arpSpeed, seqSpeed, arpRate, seqRate;
    };
    // The rate is 16 x ratio x (tempo / 15) / sample rate. First row: 16 x 1 x 8 / 44100 =
    // 0.0029025; second row, arpeggiator: 16 x 4 x 9.3333 / 48000 = 0.0124444.
    const Case cases[] = {
        {120.0f, 44100.0f, 0.5f, 0.5f, 0.00290249428f, 0.00290249428f},  // ratio 1 and 1
        {140.0f, 48000.0f, 1.0f, 0.0f, 0.012444444f, 0.00077777775f},    // ratio 4 and 1/4
        {93.5f, 96000.0f, 0.3f, 0.75f, 0.000519444409f, 0.00207777764f}, // ratio 1/2 and 2
        {400.0f, 22050.0f, 0.6f, 0.12f, 0.0290249437f, 0.00644998765f},  // ratio 3/2 and 1/3
        // ratio 3/2 and 3, where the order of the products shows: tempo x 16 / 15 first would give
        // 0.00228571426 and 0.00457142852.
        {63.0f, 44100.0f, 0.62f, 0.8f, 0.00228571403f, 0.00457142806f},
    };
    for (const Case& c : cases)
    {
        UpdateRig rig;
        rig.setRate(c.sampleRateHz, c.tempo);
        rig.params[kArpSpeedParam] = c.arpSpeed;
        rig.params[kSeqSpeedParam] = c.seqSpeed;
        rig.run();
        // Compared exactly, not within a tolerance, so that a change in the order of the
        // single-precision operations is noticed as well as a wrong formula.
        EXPECT_EQ(rig.settings.clock.arpRate, c.arpRate) << c.tempo << " BPM";
        EXPECT_EQ(rig.settings.clock.seqRate, c.seqRate) << c.tempo << " BPM";
    }
}

// Checks the meaning of the rate instead of its formula: added up over one sixteenth note, it must
// come to the tempo ratio, whatever the tempo.
TEST(EngineUpdate, EachTempoRatioAdvancesThatManyStepsPerSixteenthNote)
{
    const float ratios[kTempoRatioCount] = {0.25f, 1.0f / 3, 0.5f, 2.0f / 3, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f};
    for (float tempo : {60.0f, 120.0f, 173.0f})
        for (int k = 0; k < kTempoRatioCount; ++k)
        {
            UpdateRig rig;
            rig.setRate(48000.0f, tempo);
            rig.params[kSeqSpeedParam] = selectorValue(k, kTempoRatioFactor);
            rig.params[kArpSpeedParam] = selectorValue(k, kTempoRatioFactor);
            rig.run();
            // A sixteenth note lasts 15 / tempo seconds, the rate is added once per 16 samples.
            const double ticksPerSixteenth = 15.0 / tempo * 48000.0 / 16.0;
            // At 120 BPM a sixteenth lasts 0.125 s, which is 6000 samples or 375 ticks. Ratio 1
            // gives a rate of 16 x 8 / 48000 = 0.0026667, and 375 times that is one step.
            EXPECT_NEAR(rig.settings.clock.seqRate * ticksPerSixteenth, ratios[k], 1e-5) << k;
            EXPECT_NEAR(rig.settings.clock.arpRate * ticksPerSixteenth, ratios[k], 1e-5) << k;
        }
    // A parameter at its very top must still pick the last ratio, 4, and not an index one past the
    // end of the list.
    UpdateRig top;
    top.params[kSeqSpeedParam] = 1.0f;
    top.run();
    EXPECT_NEAR(top.settings.clock.seqRate * (15.0 / 120.0 * 44100.0 / 16.0), 4.0, 1e-5);
}

TEST(EngineUpdate, OversamplingFollowsItsThresholdsAndStopsAbove80kHz)
{
    struct Case
    {
        float value, sampleRateHz;
        int32_t factor, shift;
        float gain;
    };
    // Both thresholds belong to the lower setting: 0.33 is still factor 1 and 0.66 still factor 2.
    // The same holds for the rate limit, as 80000 Hz still oversamples. 80000.01f is a distinct
    // float just above it, since floats of that size lie 1/128 apart. In each row the factor is 2
    // to the power of the shift and the gain is 1 / factor.
    const Case cases[] = {
        {0.0f, 44100.0f, 1, 0, 1.0f},  {0.33f, 44100.0f, 1, 0, 1.0f}, {0.3301f, 44100.0f, 2, 1, 0.5f},
        {0.5f, 44100.0f, 2, 1, 0.5f},  {0.66f, 44100.0f, 2, 1, 0.5f}, {0.6601f, 44100.0f, 4, 2, 0.25f},
        {1.0f, 44100.0f, 4, 2, 0.25f}, {1.0f, 80000.0f, 4, 2, 0.25f}, {0.5f, 80000.0f, 2, 1, 0.5f},
        {1.0f, 80000.01f, 1, 0, 1.0f}, {1.0f, 88200.0f, 1, 0, 1.0f},  {0.5f, 96000.0f, 1, 0, 1.0f},
        {0.0f, 192000.0f, 1, 0, 1.0f},
    };
    for (const Case& c : cases)
    {
        UpdateRig rig;
        rig.setRate(c.sampleRateHz, 120.0f);
        rig.params[kOversamplingParam] = c.value;
        rig.run();
        EXPECT_EQ(rig.routing().oversampleFactor, c.factor) << c.value << " at " << c.sampleRateHz;
        EXPECT_EQ(rig.routing().oversampleShift, c.shift) << c.value << " at " << c.sampleRateHz;
        EXPECT_EQ(rig.routing().oversampleGain, c.gain) << c.value << " at " << c.sampleRateHz;
    }
}

TEST(EngineUpdate, EffectTypesAreTruncatedAndLimitedTo16)
{
    struct Case
    {
        float value;
        int32_t type;
    };
    // The expected types fit int(19.99 x v) with a ceiling of 16. 0.05 gives 0.9995 and so type 0,
    // 0.0501 gives 1.0015 and so type 1, and 0.8505 gives 17.0015, the first value here that the
    // ceiling has to hold back.
    const Case cases[] = {{0.0f, 0},   {0.05f, 0},    {0.0501f, 1},  {0.5f, 9},  {0.8f, 15},
                          {0.85f, 16}, {0.8504f, 16}, {0.8505f, 16}, {0.9f, 16}, {1.0f, 16}};
    for (const Case& c : cases)
        for (int slot = 0; slot < kFxSlotCount; ++slot)
        {
            UpdateRig rig;
            rig.params[kFxTypeParamA + slot] = c.value;
            rig.params[kFxTypeParamA + 1 - slot] = 0.3f; // the other slot: type 5
            rig.run();
            EXPECT_EQ(rig.routing().fxType[slot], c.type) << c.value << " slot " << slot;
            EXPECT_EQ(rig.routing().fxType[1 - slot], 5);
        }
}

TEST(EngineUpdate, AlgorithmAndFilterDestinationCodesKeepTheirFullRange)
{
    struct Case
    {
        float value;
        int32_t algorithm, destination;
    };
    // The values sit where a factor of exactly 100 or 10 would give another code. 0.5 has to read
    // as algorithm 49 and destination 4, not 50 and 5, and 1.0 as 99 and 9, not 100 and 10. Unlike
    // the effect types, these codes have no lower ceiling.
    const Case cases[] = {{0.0f, 0, 0}, {0.3201f, 32, 3}, {0.5f, 49, 4}, {0.4f, 39, 3}, {1.0f, 99, 9}};
    for (const Case& c : cases)
    {
        UpdateRig rig;
        rig.params[kFmAlgorithmParam] = c.value;
        rig.params[kFilterBase + kFilterDestOffset] = c.value;
        rig.params[kFilterBase + kFilterStride + kFilterDestOffset] = c.value;
        rig.run();
        EXPECT_EQ(rig.routing().fmAlgorithm, c.algorithm) << c.value;
        EXPECT_EQ(rig.routing().filterADestination, c.destination) << c.value;
        EXPECT_EQ(rig.routing().filterBDestination, c.destination) << c.value;
    }
}

TEST(EngineUpdate, SymmetryFlagsFollowPwmAmountAndDistanceFromCentre)
{
    struct Case
    {
        float pwm, symmetry;
        uint8_t active;
    };
    // Either condition is enough. The amount has to exceed 0.01, with 0.01 itself still inactive.
    // For the symmetry the rows only show that the limit lies between 0.005 and 0.02 from the
    // centre, on both sides of it.
    const Case cases[] = {{0.0f, 0.5f, 0},  {0.01f, 0.5f, 0}, {0.0101f, 0.5f, 1}, {0.0f, 0.505f, 0},
                          {0.0f, 0.52f, 1}, {0.0f, 0.48f, 1}, {0.0f, 0.0f, 1},    {1.0f, 0.5f, 1}};
    for (const Case& c : cases)
        for (int n = 0; n < kPwmOscCount; ++n)
        {
            UpdateRig rig;
            rig.params[kOscPwmAmountBase + n] = c.pwm;
            rig.params[kOscSymmetryBase + n] = c.symmetry;
            // The rig starts at 0, which is far off centre and would raise the other oscillator's
            // flag, so its symmetry has to be centred by hand. Neither oscillator is switched on:
            // the flags are worked out regardless of the status.
            rig.params[kOscSymmetryBase + 1 - n] = 0.5f;
            rig.run();
            EXPECT_EQ(rig.osc().symmetryActive[n], c.active) << c.pwm << ", " << c.symmetry << " osc " << n;
            EXPECT_EQ(rig.osc().symmetryActive[1 - n], 0);
        }
}

TEST(EngineUpdate, EachDestinationCodeSetsItsRouteFlags)
{
    struct Case
    {
        int code;
        uint8_t dry, filterA, filterB, fxA, fxB;
    };
    // Codes 3 and 6 feed two targets at once, and 7 to 9 feed none of the five. The other
    // oscillators also hold destination 0, "Dry", but they are off; if they counted, dryInUse
    // would be 1 in all rows.
    const Case cases[] = {
        {0, 1, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, {2, 0, 0, 1, 0, 0}, {3, 0, 1, 1, 0, 0}, {4, 0, 0, 0, 1, 0},
        {5, 0, 0, 0, 0, 1}, {6, 0, 0, 0, 1, 1}, {7, 0, 0, 0, 0, 0}, {8, 0, 0, 0, 0, 0}, {9, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        for (int n : {0, 3, 5})
        {
            UpdateRig rig;
            rig.switchOn(n);
            rig.params[kOscDestinationBase + n] = selectorValue(c.code, kOscDestinationFactor);
            rig.params[kFilterModeParam] = 0.5f; // "Parallel": only routing runs a filter
            rig.run();
            const RoutingSettings& r = rig.routing();
            EXPECT_EQ(rig.osc().oscDestination[n], c.code);
            EXPECT_EQ(r.dryInUse, c.dry) << "code " << c.code << " osc " << n;
            EXPECT_EQ(r.filterAInUse, c.filterA) << "code " << c.code << " osc " << n;
            EXPECT_EQ(r.filterBInUse, c.filterB) << "code " << c.code << " osc " << n;
            EXPECT_EQ(r.fxAInUse, c.fxA) << "code " << c.code << " osc " << n;
            EXPECT_EQ(r.fxBInUse, c.fxB) << "code " << c.code << " osc " << n;
            EXPECT_EQ(r.filterAActive, c.filterA) << "code " << c.code << " osc " << n;
            EXPECT_EQ(r.filterBActive, c.filterB) << "code " << c.code << " osc " << n;
        }
    // The top of the parameter range must read as code 9, not 10.
    UpdateRig top;
    top.switchOn(1);
    top.params[kOscDestinationBase + 1] = 1.0f;
    top.run();
    EXPECT_EQ(top.osc().oscDestination[1], 9);
}

TEST(EngineUpdate, SerialFilterModeRunsBothFiltersWithoutMarkingThemInUse)
{
    struct Case
    {
        float mode;
        uint8_t active;
    };
    // Exactly 0.5 is still the parallel mode; serial begins just above it.
    for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 0}, Case{0.5001f, 1}, Case{1.0f, 1}})
    {
        UpdateRig rig;
        rig.switchOn(0); // destination 0, "Dry"
        rig.params[kFilterModeParam] = c.mode;
        rig.run();
        // The two kinds of flag differ here: InUse says that a switched-on oscillator is routed to
        // the filter, Active that the filter has to run. Serial mode sets Active for both filters
        // although the only oscillator goes to "Dry".
        EXPECT_EQ(rig.routing().filterAActive, c.active) << c.mode;
        EXPECT_EQ(rig.routing().filterBActive, c.active) << c.mode;
        EXPECT_EQ(rig.routing().filterAInUse, 0);
        EXPECT_EQ(rig.routing().filterBInUse, 0);
        EXPECT_EQ(rig.routing().dryInUse, 1);
    }
}

TEST(EngineUpdate, RouteFlagsDescribeOnlyTheOscillatorsOnAtTheLatestRun)
{
    UpdateRig rig;
    rig.switchOn(0);
    rig.params[kOscDestinationBase + 0] = selectorValue(4, kOscDestinationFactor); // FX A
    rig.switchOn(2);
    rig.params[kOscDestinationBase + 2] = selectorValue(2, kOscDestinationFactor); // Filter B
    rig.params[kOscDestinationBase + 4] = selectorValue(1, kOscDestinationFactor); // Filter A, but off
    rig.run();
    EXPECT_EQ(rig.routing().fxAInUse, 1);
    EXPECT_EQ(rig.routing().filterBInUse, 1);
    EXPECT_EQ(rig.routing().filterBActive, 1);
    EXPECT_EQ(rig.routing().filterAInUse, 0);
    EXPECT_EQ(rig.routing().filterAActive, 0);
    EXPECT_EQ(rig.routing().dryInUse, 0);

    // The second run must start its flags from zero. If it only added to the earlier ones, Filter
    // B would still be marked although nothing feeds it any more.
    rig.params[kOscStatusBase + 2] = 0.0f;
    rig.run();
    EXPECT_EQ(rig.routing().fxAInUse, 1);
    EXPECT_EQ(rig.routing().filterBInUse, 0);
    EXPECT_EQ(rig.routing().filterBActive, 0);
}

TEST(EngineUpdate, SwitchedOnOscillatorTakesModeDestinationKeytrackAndInvert)
{
    struct Case
    {
        float status, mode, keytrack, invert;
        uint8_t enabled;
        int32_t oscMode;
        uint8_t oscKeytrack, oscInvert;
    };
    // Status, keytrack and invert switch on at 0.5 itself, unlike the filter mode, which needs
    // more than 0.5. The modes fit int(2.99 x v): 0.334 gives 0.9987 and so 0, while 0.34 gives
    // 1.0166 and so 1. In the last row the oscillator is off, so its settings stay at their
    // constructed zeros although the other parameters are at the top.
    const Case cases[] = {
        {0.5f, 0.0f, 0.5f, 0.4999f, 1, 0, 1, 0}, {1.0f, 0.334f, 0.4999f, 0.5f, 1, 0, 0, 1},
        {0.7f, 0.34f, 1.0f, 1.0f, 1, 1, 1, 1},   {1.0f, 0.669f, 0.0f, 0.0f, 1, 2, 0, 0},
        {1.0f, 1.0f, 0.0f, 0.0f, 1, 2, 0, 0},    {0.4999f, 1.0f, 1.0f, 1.0f, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        for (int n = 0; n < kOscillators; ++n)
        {
            UpdateRig rig;
            rig.params[kOscStatusBase + n] = c.status;
            rig.params[kOscModeBase + n] = c.mode;
            rig.params[kOscKeytrackBase + n] = c.keytrack;
            rig.params[kOscInvertBase + n] = c.invert;
            rig.run();
            EXPECT_EQ(rig.osc().oscEnabled[n], c.enabled) << c.status << " osc " << n;
            EXPECT_EQ(rig.osc().oscMode[n], c.oscMode) << c.mode << " osc " << n;
            EXPECT_EQ(rig.osc().oscKeytrack[n], c.oscKeytrack) << c.keytrack << " osc " << n;
            EXPECT_EQ(rig.osc().oscInvert[n], c.oscInvert) << c.invert << " osc " << n;
        }
}

TEST(EngineUpdate, SwitchedOffOscillatorKeepsItsSettingsAndIsSilencedInEveryRun)
{
    UpdateRig rig;
    const int n = 3;
    rig.switchOn(n);
    // The shaping amount is read from the inputs, not from the parameters, so it has to be set
    // here to give the oscillator a shaping kind worth keeping.
    rig.in.shapingAmount[n] = 0.5f;
    rig.params[kOscModeBase + n] = 1.0f;
    rig.params[kOscDestinationBase + n] = selectorValue(1, kOscDestinationFactor);
    rig.params[kOscRatioBase + n] = 1.0f;
    rig.params[kOscShapingModeBase + n] = 1.0f;
    rig.params[kOscKeytrackBase + n] = 1.0f;
    rig.params[kOscInvertBase + n] = 1.0f;
    rig.params[kOscWaveBase + n] = selectorValue(20, kWaveCodeFactor);
    rig.curve(n)[10] = 0.25f;
    rig.run();
    // A copy, not a reference, because the second run works on the same settings object.
    const OscillatorSettings before = rig.osc();
    // Entry 640 is where curve point 10 lands (10 x 64), so it holds the 0.25 set above, scaled to
    // 1024. A rebuild from the changed curve would give about 3072.
    const int32_t tableEntry = rig.settings.shapers.shaperTables[n][640];
    EXPECT_EQ(rig.hooks.count(Hook::ClearOutput), kOscillators - 1);

    // Switch it off and change everything else it reads: none of it is taken.
    rig.params[kOscStatusBase + n] = 0.0f;
    rig.in.shapingAmount[n] = 0.0f;
    for (int base : {kOscModeBase, kOscDestinationBase, kOscRatioBase, kOscShapingModeBase, kOscKeytrackBase,
                     kOscInvertBase, kOscWaveBase})
        rig.params[base + n] = 0.0f;
    rig.curve(n)[10] = 0.75f;
    // Drops the first run's calls, so the counts below belong to the second run alone.
    rig.hooks.calls.clear();
    rig.run();
    const OscillatorSettings& after = rig.osc();
    EXPECT_EQ(after.oscEnabled[n], 0);
    EXPECT_EQ(after.oscRenderKind[n], kRenderKindOff);
    EXPECT_EQ(after.oscMode[n], before.oscMode[n]);
    EXPECT_EQ(after.oscDestination[n], before.oscDestination[n]);
    EXPECT_EQ(after.oscRatio[n], before.oscRatio[n]);
    EXPECT_EQ(after.shapingKind[n], before.shapingKind[n]);
    EXPECT_EQ(after.oscKeytrack[n], before.oscKeytrack[n]);
    EXPECT_EQ(after.oscInvert[n], before.oscInvert[n]);
    EXPECT_EQ(after.waveCode[n], before.waveCode[n]);
    EXPECT_EQ(after.waveSlot[n], before.waveSlot[n]);
    EXPECT_EQ(rig.settings.shapers.shaperTables[n][640], tableEntry);
    EXPECT_EQ(rig.settings.shapers.shaperCurveCache[n][10], 0.25f);
    EXPECT_EQ(rig.routing().filterAInUse, 0); // its "Filter A" destination no longer counts
    ASSERT_EQ(rig.hooks.count(Hook::ClearOutput), kOscillators);
    int expected = 0;
    for (const HookCall& call : rig.hooks.calls)
        if (call.hook == Hook::ClearOutput)
        {
            EXPECT_EQ(call.arg, expected);
            // The flag must already be 0 when the hook runs. Together with the running index this
            // shows one clear per oscillator, in ascending order.
            EXPECT_EQ(call.oscEnabled[call.arg], 0);
            ++expected;
        }
}

TEST(EngineUpdate, OscillatorRatiosFollowTheRatioList)
{
    const float ratios[kOscRatioCount] = {
        0.5f,   0.71f,  0.78f,  0.87f,  1.0f,   1.41f,  1.57f,  1.73f,  2.0f,   2.82f,  3.0f,
        3.14f,  3.46f,  4.0f,   4.24f,  4.71f,  5.0f,   5.19f,  5.66f,  6.0f,   6.26f,  6.92f,
        7.0f,   7.07f,  7.85f,  8.0f,   8.48f,  8.65f,  9.0f,   9.42f,  9.89f,  10.0f,  10.38f,
        10.99f, 11.0f,  11.3f,  12.0f,  12.11f, 12.56f, 12.72f, 13.0f,  13.84f, 14.0f,  14.1f,
        14.13f, 15.0f,  15.55f, 15.57f, 15.7f,  16.96f, 17.27f, 17.3f,  18.37f, 18.84f, 19.03f,
        19.78f, 20.41f, 20.76f, 21.2f,  21.98f, 22.49f, 23.55f, 24.22f, 25.95f};
    for (int k = 0; k < kOscRatioCount; ++k)
    {
        UpdateRig rig;
        // Each oscillator gets the list entry n places further on, wrapping at the end. All of
        // them pass through the whole list that way, and one that read its neighbour's parameter
        // would show a wrong ratio.
        for (int n = 0; n < kOscillators; ++n)
        {
            rig.switchOn(n);
            rig.params[kOscRatioBase + n] = selectorValue((k + n) % kOscRatioCount, kOscRatioFactor);
        }
        rig.run();
        for (int n = 0; n < kOscillators; ++n)
            EXPECT_EQ(rig.osc().oscRatio[n], ratios[(k + n) % kOscRatioCount]) << k << " osc " << n;
    }
    // The two ends of the parameter range must give the first and the last entry of the list.
    UpdateRig ends;
    ends.switchOn(0);
    ends.switchOn(1);
    ends.params[kOscRatioBase + 1] = 1.0f;
    ends.run();
    EXPECT_EQ(ends.osc().oscRatio[0], 0.5f);
    EXPECT_EQ(ends.osc().oscRatio[1], 25.95f);
}

TEST(EngineUpdate, ShapingKindFollowsTheShapingAmountAndThePdWsSwitch)
{
    struct Case
    {
        float amount, pdWs;
        int32_t kind;
    };
    // The amount must exceed 0.0001 for any shaping at all, so in the second row the switch at 1
    // makes no difference. Above that limit, the switch selects wave shaping from 0.5 upwards and
    // phase distortion below it.
    const Case cases[] = {{0.0f, 0.0f, kShapingNone},
                          {0.0001f, 1.0f, kShapingNone},
                          {0.00011f, 0.0f, kShapingPhaseDistortion},
                          {0.5f, 0.4999f, kShapingPhaseDistortion},
                          {0.5f, 0.5f, kShapingWaveShaping},
                          {1.0f, 1.0f, kShapingWaveShaping}};
    for (const Case& c : cases)
        for (int n = 0; n < kOscillators; ++n)
        {
            UpdateRig rig;
            rig.switchOn(n);
            rig.in.shapingAmount[n] = c.amount;
            rig.params[kOscShapingModeBase + n] = c.pdWs;
            rig.run();
            EXPECT_EQ(rig.osc().shapingKind[n], c.kind) << c.amount << ", " << c.pdWs << " osc " << n;
        }
}

TEST(EngineUpdate, WaveCodesAimTheirSlotOnlyWhenTheCodeChanges)
{
    struct Case
    {
        float value;
        int32_t code, slot;
    };
    // Codes run from 0 to 199, and codes above 99 share slot 99. So 100 and 199 keep their own
    // code but aim at the same slot.
    const Case cases[] = {{0.0f, 0, 0},   {selectorValue(7, kWaveCodeFactor), 7, 7},
                          {0.2f, 39, 39}, {selectorValue(99, kWaveCodeFactor), 99, 99},
                          {0.5f, 99, 99}, {selectorValue(100, kWaveCodeFactor), 100, 99},
                          {1.0f, 199, 99}};
    for (const Case& c : cases)
    {
        UpdateRig rig;
        EXPECT_EQ(rig.osc().waveCode[2], -1); // as constructed: the first run aims the slot
        // -5 is no valid slot, so finding it after a run proves that the slot was not written, and
        // finding anything else proves that it was.
        rig.settings.oscillators.waveSlot[2] = -5;
        rig.switchOn(2);
        rig.params[kOscWaveBase + 2] = c.value;
        rig.run();
        EXPECT_EQ(rig.osc().waveCode[2], c.code) << c.value;
        EXPECT_EQ(rig.osc().waveSlot[2], c.slot) << c.value;

        // The same code again does not aim the slot; a new code does.
        rig.settings.oscillators.waveSlot[2] = -5;
        rig.run();
        EXPECT_EQ(rig.osc().waveSlot[2], -5) << c.value;
        // Picks a code that differs from the case's own, as an equal one would not aim the slot.
        rig.params[kOscWaveBase + 2] = selectorValue(c.code == 30 ? 31 : 30, kWaveCodeFactor);
        rig.run();
        EXPECT_EQ(rig.osc().waveSlot[2], c.code == 30 ? 31 : 30) << c.value;
    }
}

TEST(EngineUpdate, RenderKindsFollowWaveShapingSymmetryAndMode)
{
    struct Case
    {
        int n;
        bool on;
        int waveCode;
        float shaping, pdWs, symmetry;
        int mode;
        int32_t kind;
    };
    // An oscillator that is off has kind 0, and wave codes 7 and 99 give 1 and 2 whatever the
    // other columns say. Otherwise the kind is 3 + shaping (none 0, phase distortion 1, wave
    // shaping 2), to which the first oscillator adds 3 for an active symmetry, the second adds
    // that and 6 x mode, and the rest add 3 x mode. Second oscillator, phase distortion, symmetry
    // 0.9, mode 1: 3 + 1 + 3 + 6 = 13.
    const Case cases[] = {
        {0, false, 0, 0.0f, 0.0f, 0.5f, 0, 0},  {0, true, 7, 0.5f, 1.0f, 1.0f, 2, 1},
        {0, true, 99, 0.5f, 1.0f, 1.0f, 2, 2},  {0, true, 0, 0.0f, 0.0f, 0.5f, 2, 3},
        {0, true, 0, 0.5f, 0.0f, 0.5f, 0, 4},   {0, true, 0, 0.5f, 1.0f, 0.5f, 0, 5},
        {0, true, 1, 0.0f, 0.0f, 0.9f, 1, 6},   {0, true, 150, 0.5f, 1.0f, 0.9f, 0, 8},
        {1, false, 7, 0.5f, 1.0f, 0.9f, 2, 0},  {1, true, 7, 0.5f, 1.0f, 0.9f, 2, 1},
        {1, true, 99, 0.0f, 0.0f, 0.5f, 1, 2},  {1, true, 3, 0.0f, 0.0f, 0.5f, 0, 3},
        {1, true, 3, 0.5f, 0.0f, 0.9f, 1, 13},  {1, true, 3, 0.5f, 1.0f, 0.9f, 2, 20},
        {1, true, 3, 0.0f, 0.0f, 0.5f, 2, 15},  {2, true, 99, 0.5f, 0.0f, 0.5f, 2, 2},
        {2, true, 5, 0.0f, 0.0f, 0.5f, 0, 3},   {3, true, 5, 0.5f, 0.0f, 0.5f, 1, 7},
        {4, true, 5, 0.5f, 1.0f, 0.5f, 2, 11},  {5, true, 84, 0.0f, 1.0f, 0.5f, 1, 6},
        {5, false, 84, 0.5f, 1.0f, 0.5f, 2, 0},
    };
    for (const Case& c : cases)
    {
        UpdateRig rig;
        rig.params[kOscStatusBase + c.n] = c.on ? 1.0f : 0.0f;
        rig.params[kOscWaveBase + c.n] = selectorValue(c.waveCode, kWaveCodeFactor);
        rig.in.shapingAmount[c.n] = c.shaping;
        rig.params[kOscShapingModeBase + c.n] = c.pdWs;
        // Only the first kPwmOscCount oscillators have a symmetry parameter; for a higher n this
        // index would overwrite some other parameter.
        if (c.n < kPwmOscCount)
            rig.params[kOscSymmetryBase + c.n] = c.symmetry;
        rig.params[kOscModeBase + c.n] = selectorValue(c.mode, kThreeChoiceFactor);
        rig.run();
        EXPECT_EQ(rig.osc().oscRenderKind[c.n], c.kind) << "osc " << c.n << " wave " << c.waveCode;
    }
}

TEST(EngineUpdate, ShaperTableEntriesAtSegmentBoundaries)
{
    struct Entry
    {
        int index;
        int32_t value;
    };
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since none of the lambdas below captures anything.
        float (*point)(int k);
        std::vector<Entry> entries;
    };
    // Entry i lies in segment i / 64, at i % 64 steps of the way from that point to the next. The
    // value is scaled by 4095.99, raised by 0.5 and truncated. In "step at 32" the rise runs from
    // entry 1984 (point 31) to 2048 (point 32) at about 64 per entry, so 1985 is 64 and 2047 is 63
    // x 64 = 4032.
    const Case cases[] = {
        {"identity",
         [](int k) { return static_cast<float>(k) / 64.0f; },
         {{0, 0}, {1, 1}, {63, 63}, {64, 64}, {2047, 2047}, {2048, 2048}, {4095, 4095}, {4096, 4096}}},
        {"constant 0.5", [](int) { return 0.5f; }, {{0, 2048}, {63, 2048}, {2048, 2048}, {4096, 2048}}},
        {"step at 32",
         [](int k) { return k < 32 ? 0.0f : 1.0f; },
         {{0, 0}, {1983, 0}, {1984, 0}, {1985, 64}, {2047, 4032}, {2048, 4096}, {4095, 4096}, {4096, 4096}}},
        {"falling", [](int k) { return k == 0 ? 1.0f : 0.0f; }, {{0, 4096}, {1, 4032}, {63, 64}, {64, 0}}},
        // Scaled by 4096, or with 4095.99 in double precision, or in single precision: 525.
        {"constant near a rounding edge",
         [](int) { return 0.128052071f; },
         {{0, 524}, {2047, 524}, {4096, 524}}},
        // Formed in single precision, with the difference in single precision, or rounded with
        // 0.49: 1099.
        {"falling segment near a rounding edge",
         [](int k) { return k == 0 ? 0.940313816f : 0.00552578457f; },
         {{0, 3852}, {46, 1100}, {64, 23}}},
        {"0.1, 0.3, 0.7 .., 0.9",
         [](int k) { return k == 0 ? 0.1f : (k == 1 ? 0.3f : (k == 64 ? 0.9f : 0.7f)); },
         {{0, 410},
          {1, 422},
          {31, 806},
          {63, 1216},
          {64, 1229},
          {65, 1254},
          {127, 2842},
          {4095, 3674},
          {4096, 3686}}},
    };
    for (const Case& c : cases)
        for (int n : {0, 4})
        {
            UpdateRig rig;
            rig.switchOn(n);
            for (int k = 0; k < kShaperPointCount; ++k)
                rig.curve(n)[k] = c.point(k);
            rig.run();
            // Entry 4096 deserves its own check in each curve: it is the end point, taken from
            // point 64, and there is no further point to interpolate towards.
            for (const Entry& e : c.entries)
                EXPECT_EQ(rig.settings.shapers.shaperTables[n][e.index], e.value)
                    << c.name << " entry " << e.index << " osc " << n;
        }
}

TEST(EngineUpdate, ShaperTableIsRebuiltOnlyWhenItsCurveChanged)
{
    UpdateRig rig;
    // A reference to the table itself, so the markers written below land in the settings the
    // update works on.
    int32_t(&table)[kShaperTableSize] = rig.settings.shapers.shaperTables[1];
    rig.switchOn(1);
    rig.run(); // all-zero curve and cache as constructed: nothing to rebuild, the table is consistent
    for (int i = 0; i < kShaperTableSize; ++i)
        ASSERT_EQ(table[i], 0) << i;

    // The unchanged curve keeps whatever the table holds.
    table[100] = -9;
    rig.run();
    EXPECT_EQ(table[100], -9);

    // One changed point rebuilds the whole table from the new curve.
    rig.curve(1)[64] = 1.0f;
    rig.run();
    // Only the last segment of the curve changed, yet the marker in segment 1 is gone, so the
    // whole table was rebuilt. Entry 4095 lies 63 of 64 steps up the rise from 0 to 4096, which
    // gives 4032.
    EXPECT_EQ(table[100], 0);
    EXPECT_EQ(table[4096], 4096);
    EXPECT_EQ(table[4095], 4032);
    EXPECT_EQ(rig.settings.shapers.shaperCurveCache[1][64], 1.0f);
    table[100] = -9;
    // The same curve once more: the marker survives only if the rebuild also stored the new curve
    // for comparison.
    rig.run();
    EXPECT_EQ(table[100], -9);

    // While the oscillator is off its curve is neither compared nor copied; the first run after it
    // is switched on again rebuilds.
    rig.params[kOscStatusBase + 1] = 0.0f;
    rig.curve(1)[1] = 0.5f;
    rig.run();
    EXPECT_EQ(table[100], -9);
    EXPECT_EQ(rig.settings.shapers.shaperCurveCache[1][1], 0.0f);
    rig.switchOn(1);
    // The change made while the oscillator was off is found now, because the stored curve still
    // holds the old point.
    rig.run();
    EXPECT_EQ(table[100], 896); // segment 1 falls from 0.5 to 0: 2047.995 - 36 x 32 + 0.5
    EXPECT_EQ(rig.settings.shapers.shaperCurveCache[1][1], 0.5f);

    // The other oscillators' tables are never built from this curve.
    for (int n : {0, 2, 3, 4, 5})
        EXPECT_EQ(rig.settings.shapers.shaperTables[n][4096], 0) << n;
}

TEST(EngineUpdate, SmoothingCoefficientsRunFromOneOver256To4096)
{
    struct Pair
    {
        int param;
        float (*coef)(const EngineSettings&);
        float (*gain)(const EngineSettings&);
    };
    // Three parameters follow the same law but write to different fields, so each is paired with
    // functions that read its coefficient and its gain.
    const Pair pairs[] = {{kSeqSlideParam, [](const EngineSettings& s) { return s.clock.seqSlideCoef; },
                           [](const EngineSettings& s) { return s.clock.seqSlideGain; }},
                          {kSeqVolSmoothParam, [](const EngineSettings& s) { return s.clock.seqSmoothCoef; },
                           [](const EngineSettings& s) { return s.clock.seqSmoothGain; }},
                          {kFilterSmoothParam,
                           [](const EngineSettings& s) { return s.routing.filterSmoothCoef; },
                           [](const EngineSettings& s) { return s.routing.filterSmoothGain; }}};
    struct Case
    {
        float value, coef, gain;
    };
    // The coefficient is 2^(20v - 8) and the gain 1 / (1 + coefficient). For 0.3 that is 2^-2 =
    // 0.25 and 1 / 1.25 = 0.8.
    const Case cases[] = {{0.0f, 0.00390625f, 0.996108949f},
                          {0.3f, 0.25f, 0.800000012f},
                          {0.5f, 4.0f, 0.200000003f},
                          {1.0f, 4096.0f, 0.000244081035f}};
    for (const Pair& pair : pairs)
        for (const Case& c : cases)
        {
            UpdateRig rig;
            rig.params[pair.param] = c.value;
            rig.run();
            EXPECT_EQ(pair.coef(rig.settings), c.coef) << "parameter " << pair.param << " at " << c.value;
            EXPECT_EQ(pair.gain(rig.settings), c.gain) << "parameter " << pair.param << " at " << c.value;
        }
}

TEST(EngineUpdate, SwingFactorsLengthenEveryOtherStepAndKeepThePairLength)
{
    struct Case
    {
        float swing, first, second;
    };
    // For swing s the factors are 1 + s/2 and (1 + s/2) / (1 + s): with 0.3, 1.15 and 1.15 / 1.3 =
    // 0.8846.
    const Case cases[] = {{0.0f, 1.0f, 1.0f},
                          {0.3f, 1.14999998f, 0.884615421f},
                          {0.5f, 1.25f, 0.833333313f},
                          {1.0f, 1.5f, 0.75f}};
    for (const Case& c : cases)
    {
        UpdateRig rig;
        rig.params[kSeqSwingParam] = c.swing;
        rig.params[kArpSwingParam] = c.swing;
        rig.run();
        for (const float* factors : {rig.settings.clock.seqStepFactors, rig.settings.clock.arpStepFactors})
        {
            EXPECT_EQ(factors[0], c.first) << c.swing;
            EXPECT_EQ(factors[1], c.second) << c.swing;
            // A factor multiplies the advance per tick, so a step lasts 1 / factor of a plain one.
            // At full swing the pair lasts 1 / 1.5 + 1 / 0.75 = 0.667 + 1.333 = 2 plain steps,
            // which keeps the swung pattern on the grid.
            EXPECT_NEAR(1.0 / factors[0] + 1.0 / factors[1], 2.0, 1e-6) << c.swing;
        }
    }
    UpdateRig apart; // the two swings are independent
    apart.params[kSeqSwingParam] = 1.0f;
    apart.run();
    EXPECT_EQ(apart.settings.clock.seqStepFactors[0], 1.5f);
    EXPECT_EQ(apart.settings.clock.arpStepFactors[0], 1.0f);
}

TEST(EngineUpdate, PrecisionDriftRatesScaleWithTheSampleRate)
{
    struct Case
    {
        float sampleRateHz, value, rate;
    };
    // The rates fit 27.5 x 2^(10v - 10) / sample rate. At 0.5 and 44100 Hz that is 27.5 / 32 /
    // 44100 = 1.9487e-05, and the last row is 27.5 / 48000.
    const Case cases[] = {{44100.0f, 0.0f, 6.08967525e-07f}, {44100.0f, 0.25f, 3.44484056e-06f},
                          {44100.0f, 0.5f, 1.94869608e-05f}, {44100.0f, 1.0f, 0.000623582746f},
                          {48000.0f, 0.0f, 5.5948891e-07f},  {48000.0f, 1.0f, 0.000572916644f}};
    for (const Case& c : cases)
    {
        UpdateRig rig;
        rig.setRate(c.sampleRateHz, 120.0f);
        rig.params[kPrecMinSpeedParam] = c.value;
        // The other speed gets the mirrored value, so apart from the 0.5 row a mix-up of the two
        // parameters would show.
        rig.params[kPrecMaxSpeedParam] = 1.0f - c.value;
        rig.run();
        EXPECT_EQ(rig.routing().precisionMinRate, c.rate) << c.value << " at " << c.sampleRateHz;
        UpdateRig swapped;
        swapped.setRate(c.sampleRateHz, 120.0f);
        swapped.params[kPrecMaxSpeedParam] = c.value;
        swapped.run();
        EXPECT_EQ(swapped.routing().precisionMaxRate, c.rate) << c.value << " at " << c.sampleRateHz;
    }
}

TEST(EngineUpdate, SequencerTuneIsFlooredToWholeSemitones)
{
    struct Case
    {
        float value, octaves;
    };
    // The tune is floor(72.99v - 36) / 12 octaves. The third row lands on -0.5 semitones, where
    // flooring gives -1 and plain truncation would give 0.
    const Case cases[] = {{0.0f, -3.0f},
                          {0.25f, -1.5f}, // -17.75 semitones floors to -18
                          {35.5f / 72.99f, -1.0f / 12.0f},
                          {0.5f, 0.0f},
                          {0.75f, 1.5f},
                          {1.0f, 3.0f}};
    UpdateRig rig;
    // Repeats the cases over the whole lane, so late steps are checked as well as the first few.
    for (int i = 0; i < kSeqStepCount; ++i)
        rig.params[kSeqTuneLaneBase + i] = cases[i % std::size(cases)].value;
    rig.run();
    for (int i = 0; i < kSeqStepCount; ++i)
        EXPECT_EQ(rig.steps().seqTune[i], cases[i % std::size(cases)].octaves) << "step " << i;
}

TEST(EngineUpdate, SequencerStepsDecodeRestsNoteStartsAndSlides)
{
    struct Case
    {
        float rest, retrigger, slide;
        uint8_t seqRest, seqNoteStart, seqSlide;
    };
    // All three lanes need more than 0.5. A rest suppresses the note start even when the step
    // retriggers, as in the fifth row, but it leaves the slide alone, as in the seventh.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0, 0, 0},    {0.0f, 1.0f, 0.0f, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 0, 0, 0},
        {0.5001f, 0.0f, 0.0f, 1, 0, 0}, {1.0f, 1.0f, 0.0f, 1, 0, 0}, {0.0f, 0.5001f, 0.5001f, 0, 1, 1},
        {1.0f, 0.0f, 1.0f, 1, 0, 1},    {0.0f, 0.0f, 1.0f, 0, 0, 1},
    };
    UpdateRig rig;
    for (int i = 0; i < kSeqStepCount; ++i)
    {
        const Case& c = cases[i % std::size(cases)];
        rig.params[kSeqRestLaneBase + i] = c.rest;
        rig.params[kSeqRetriggerLaneBase + i] = c.retrigger;
        rig.params[kSeqSlideLaneBase + i] = c.slide;
    }
    rig.run();
    for (int i = 0; i < kSeqStepCount; ++i)
    {
        const Case& c = cases[i % std::size(cases)];
        EXPECT_EQ(rig.steps().seqRest[i], c.seqRest) << "step " << i;
        EXPECT_EQ(rig.steps().seqNoteStart[i], c.seqNoteStart) << "step " << i;
        EXPECT_EQ(rig.steps().seqSlide[i], c.seqSlide) << "step " << i;
    }
}

TEST(EngineUpdate, SequencerVolumeAndFilterValuesComeFromTheirLanes)
{
    struct Case
    {
        float value, filter;
    };
    const Case cases[] = {{0.0f, -1.0f}, {0.25f, -0.5f}, {0.5f, 0.0f}, {0.875f, 0.75f}, {1.0f, 1.0f}};
    UpdateRig rig;
    for (int i = 0; i < kSeqStepCount; ++i)
    {
        rig.params[kSeqVolumeLaneBase + i] = cases[i % std::size(cases)].value;
        // Each lane is shifted by one more case, so at any step the three lanes hold different
        // values and a swapped lane would be caught. The filter values are 2v - 1, for example
        // 0.875 to 0.75, while the volume passes unchanged.
        rig.params[kSeqFilterALaneBase + i] = cases[(i + 1) % std::size(cases)].value;
        rig.params[kSeqFilterBLaneBase + i] = cases[(i + 2) % std::size(cases)].value;
    }
    rig.run();
    for (int i = 0; i < kSeqStepCount; ++i)
    {
        EXPECT_EQ(rig.steps().seqVolume[i], cases[i % std::size(cases)].value) << "step " << i;
        EXPECT_EQ(rig.steps().seqFilterA[i], cases[(i + 1) % std::size(cases)].filter) << "step " << i;
        EXPECT_EQ(rig.steps().seqFilterB[i], cases[(i + 2) % std::size(cases)].filter) << "step " << i;
    }
}

TEST(EngineUpdate, HooksRunAtTheirStepsInOrder)
{
    UpdateRig rig;
    // Marks the update overwrites, so each hook shows which steps ran before it.
    rig.settings.routing.oversampleFactor = -7;
    rig.settings.routing.fxType[0] = -7;
    rig.settings.clock.seqStepFactors[0] = -7.0f;
    rig.settings.sequencerSteps.seqVolume[0] = -7.0f;
    rig.settings.oscillators.oscRenderKind[0] = -7;
    // These two start out marked as on although their parameters are off, so the snapshots show
    // the moment at which each flag is cleared.
    rig.settings.oscillators.oscEnabled[2] = 1;
    rig.settings.oscillators.oscEnabled[3] = 1;
    rig.settings.shapers.shaperCurveCache[0][0] = -7.0f;

    rig.params[kArpSpeedParam] = 0.5f;
    rig.params[kOversamplingParam] = 1.0f;
    rig.params[kFxTypeParamA] = 0.5f; // type 9
    rig.params[kSeqSwingParam] = 1.0f;
    rig.params[kSeqVolumeLaneBase] = 0.25f;
    rig.curve(0)[0] = 0.5f;
    // Centres the symmetry, since the rig's 0 would count as active and give the first oscillator
    // another render kind than the one expected at the end.
    rig.params[kOscSymmetryBase] = 0.5f;
    rig.switchOn(0);
    rig.switchOn(1);
    // Envelope 1 is left unused between used ones, so the expected calls show that it is skipped
    // and that the rest keep their ascending order.
    rig.in.mEnvInUse[0] = 1;
    rig.in.mEnvInUse[2] = 1;
    rig.in.mEnvInUse[3] = 1;
    rig.run();

    struct Expected
    {
        Hook hook;
        int arg;
    };
    const Expected order[] = {{Hook::Eq, -1},           {Hook::MultiEnvelope, 0}, {Hook::MultiEnvelope, 2},
                              {Hook::MultiEnvelope, 3}, {Hook::ClearOutput, 2},   {Hook::ClearOutput, 3},
                              {Hook::ClearOutput, 4},   {Hook::ClearOutput, 5},   {Hook::LfoFades, -1},
                              {Hook::Fx, -1},           {Hook::Envelopes, -1}};
    const std::vector<HookCall>& calls = rig.hooks.calls;
    // Has to stop the test on a mismatch, as the code below indexes both lists by fixed positions.
    ASSERT_EQ(calls.size(), std::size(order));
    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].hook, order[i].hook) << "call " << i;
        EXPECT_EQ(calls[i].arg, order[i].arg) << "call " << i;
        EXPECT_TRUE(calls[i].sameInputs) << "call " << i;
        EXPECT_EQ(calls[i].arpRate, 0.00290249428f) << "call " << i; // clocks come first
        EXPECT_EQ(calls[i].oversampleFactor, 4) << "call " << i;     // oversampling before the equaliser
    }
    // Effect types are set after the equaliser and the multi-envelopes, before the oscillators.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(calls[i].fxTypeA, -7) << "call " << i;
    for (size_t i = 4; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].fxTypeA, 9) << "call " << i;
    // Shaper tables and swing before the LFO fades; step data and render kinds after the envelopes.
    EXPECT_EQ(calls[7].shaperCacheA, -7.0f);
    // Call 7 is the last output clear and call 8 the LFO fades, so a value that is still -7 in one
    // and new in the other was written between them.
    EXPECT_EQ(calls[7].seqStepFactor, -7.0f);
    EXPECT_EQ(calls[8].shaperCacheA, 0.5f);
    EXPECT_EQ(calls[8].seqStepFactor, 1.5f);
    // Call 10, the envelope settings, is the last hook. The marker is still there at that point
    // but gone after the run, so the step data is written once all hooks are done.
    EXPECT_EQ(calls[10].seqVolume, -7.0f);
    EXPECT_EQ(calls[10].renderKindA, -7);
    EXPECT_EQ(rig.steps().seqVolume[0], 0.25f);
    EXPECT_EQ(rig.osc().oscRenderKind[0], kRenderKindFirstWave);
    // Oscillators are switched in order: when C is cleared, D has not been looked at yet.
    EXPECT_EQ(calls[4].oscEnabled[0], 1);
    EXPECT_EQ(calls[4].oscEnabled[2], 0);
    EXPECT_EQ(calls[4].oscEnabled[3], 1);
    EXPECT_EQ(calls[5].oscEnabled[3], 0);
}

// With all oscillators on and no multi-envelope in use, the two hooks that depend on an index have
// nothing to do. The other four still run exactly once each.
TEST(EngineUpdate, NoMultiEnvelopeInUseBuildsNoTable)
{
    UpdateRig rig;
    for (int n = 0; n < kOscillators; ++n)
        rig.switchOn(n);
    rig.run();
    EXPECT_EQ(rig.hooks.count(Hook::MultiEnvelope), 0);
    EXPECT_EQ(rig.hooks.count(Hook::ClearOutput), 0);
    EXPECT_EQ(rig.hooks.count(Hook::Eq), 1);
    EXPECT_EQ(rig.hooks.count(Hook::LfoFades), 1);
    EXPECT_EQ(rig.hooks.count(Hook::Fx), 1);
    EXPECT_EQ(rig.hooks.count(Hook::Envelopes), 1);
}

TEST(EngineUpdate, RandomParametersKeepEveryCodeAndIndexInItsRange)
{
    // The fixed seed gives the same numbers in each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(2201);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // One rig serves all rounds, so oscillators go on and off and curves change on top of what
    // earlier rounds left behind, which a fresh rig per round would not cover.
    UpdateRig rig;
    for (int round = 0; round < 200; ++round)
    {
        // In each tenth round the values are rounded to exactly 0 or 1, the ends of the range,
        // where an index could run one past its list. Plain random values would hardly hit them.
        for (float& p : rig.params)
            p = round % 10 == 0 ? std::round(unit(random)) : unit(random);
        for (int n = 0; n < kOscillators; ++n)
            rig.in.shapingAmount[n] = unit(random);
        rig.run();
        const RoutingSettings& r = rig.routing();
        const OscillatorSettings& o = rig.osc();
        for (int s = 0; s < kFxSlotCount; ++s)
            ASSERT_TRUE(r.fxType[s] >= 0 && r.fxType[s] < kFxTypeCount);
        ASSERT_TRUE(r.fmAlgorithm >= 0 && r.fmAlgorithm <= 99);
        ASSERT_TRUE(r.filterADestination >= 0 && r.filterADestination <= 9);
        ASSERT_TRUE(r.filterBDestination >= 0 && r.filterBDestination <= 9);
        for (int n = 0; n < kOscillators; ++n)
        {
            ASSERT_TRUE(o.oscMode[n] >= 0 && o.oscMode[n] <= 2);
            ASSERT_TRUE(o.oscDestination[n] >= 0 && o.oscDestination[n] <= 9);
            ASSERT_TRUE(o.waveSlot[n] >= 0 && o.waveSlot[n] < kWaveSlotCount);
            // The highest kinds are the sums of all contributions: 3 + 2 + 3 = 8 for the first
            // oscillator, 3 + 2 + 3 + 12 = 20 for the second and 3 + 2 + 6 = 11 for the others.
            const int32_t maxKind = n == 0 ? 8 : (n == 1 ? 20 : 11);
            ASSERT_TRUE(o.oscRenderKind[n] >= 0 && o.oscRenderKind[n] <= maxKind) << n;
            for (int i = 0; i < kShaperTableSize; ++i)
                ASSERT_TRUE(rig.settings.shapers.shaperTables[n][i] >= 0 &&
                            rig.settings.shapers.shaperTables[n][i] <= kShaperTableMax);
        }
        for (int i = 0; i < kSeqStepCount; ++i)
        {
            // Back from octaves to semitones. The tolerance is needed because a twelfth has no
            // exact float, so whole semitones return only nearly whole.
            const double semitones = rig.steps().seqTune[i] * 12.0;
            ASSERT_TRUE(semitones >= -36.0 - 1e-4 && semitones <= 36.0 + 1e-4);
            ASSERT_NEAR(semitones, std::round(semitones), 1e-4);
        }
    }
}
} // namespace
