#pragma once
// One voice's envelopes with the parameters and inputs around them, for driving the envelope update
// block by block the way the render loop does. Expected values in the tests are worked out from the
// documented formulas, never by asking the code under test.

#include "engine/Envelopes.h"
#include "params/ParameterIndices.h"

#include <cstdint>
#include <vector>

namespace envtest
{
// The voice's modulation destination row and the codes of the gain factors the update reads.
constexpr int kDestinationRow = 101;
constexpr int kGlobalVolume = 1;
constexpr int kOscVolumeDestination[6] = {11, 22, 33, 40, 47, 54};

constexpr int kSlots = 9;
constexpr int kBlock = 4;

// The value that makes a selector read as int(factor x v) pick entry i.
inline float pick(int i, float factor)
{
    return (static_cast<float>(i) + 0.5f) / factor;
}
inline float syncPick(int i)
{
    return pick(i, 30.99f);
}

// Whole notes as samples, worked out in double: sampleRate / tempo x 240 x wholeNotes + 1, truncated.
inline double syncedSamples(double sampleRate, double tempo, double wholeNotes)
{
    return static_cast<double>(static_cast<int64_t>(sampleRate / tempo * 240.0 * wholeNotes + 1.0));
}

// Neutral parameters: every speed factor 1, every curve straight, every slot on at full amount with
// no pre-delay and no retrigger, the shortest attack, hold and decay, sustain 0.99, no fade, a
// 128 ms release, Poly play mode.
struct EnvelopePatch
{
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    EnvelopePatch()
    {
        params[kGlobalEnvSpeedParam] = params[kGlobalEnvAttackParam] = params[kGlobalEnvReleaseParam] = 0.5f;
        for (int e = 0; e < 10; ++e)
        {
            params[kAttackCurveBase + e] = params[kDecayCurveBase + e] = params[kReleaseCurveBase + e] = 0.5f;
            params[kKeyToSpeedBase + e] = params[kVelocityToSpeedBase + e] = 0.5f;
            params[kEnvelopeAmountBase + e] = 1.0f;
            params[kSustainLevelBase + e] = 1.0f;
            params[kFadeLevelBase + e] = 0.5f;
            params[kReleaseTimeBase + e] = 0.5f;
        }
    }
    float& operator[](int index) { return params[index]; }
};

struct EnvelopeRig
{
    EnvelopePatch patch;
    float sampleRateHz = 44100.0f;
    float tempo = 120.0f;
    int voice = 5;

    EnvelopeSettings settings;
    EnvelopeState state;
    EnvelopeOutputs outputs;
    int32_t playMode = -1; // the stored play mode the update writes

    uint8_t oscEnabled[6] = {1, 1, 1, 1, 1, 1};
    uint8_t oscInvert[6] = {};
    int32_t oscOutputBus[6] = {};
    float smoothedOscVolume[6] = {0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f}; // 0 dB on the -30 dB range
    std::vector<float> destinations = std::vector<float>(kDestinationRow, 1.0f);
    EnvelopeContext context;
    EnvelopeVoiceInputs inputs;
    int rendered = 0; // samples since the note start

    EnvelopeRig()
    {
        outputs.playMode = &playMode;
        context.params = patch.params.data();
        context.oscEnabled = oscEnabled;
        context.oscInvert = oscInvert;
        context.oscOutputBus = oscOutputBus;
        context.smoothedOscVolume = smoothedOscVolume;
        context.filterAActive = 1;
        context.filterBActive = 1;
        inputs.voiceDestinations = destinations.data();
        inputs.velocityCurveValue = 1.0f;
    }
    EnvelopeRig(const EnvelopeRig&) = delete;
    EnvelopeRig& operator=(const EnvelopeRig&) = delete;

    void computeSettings()
    {
        computeEnvelopeSettings(settings, patch.params.data(), sampleRateHz, 1.0f / sampleRateHz,
                                sampleRateHz / tempo);
    }
    // The note start: the engine update's envelope step, then the voice's reset, key down.
    void noteOn(float voicePitch = 0.0f, float velocityCurveValue = 1.0f)
    {
        computeSettings();
        startEnvelopes(state, patch.params.data(), voice, voicePitch, velocityCurveValue);
        inputs.gate = 1;
        inputs.velocityCurveValue = velocityCurveValue;
        rendered = 0;
    }
    void block()
    {
        updateEnvelopes(state, settings, context, inputs, voice, kBlock, outputs);
        rendered += kBlock;
    }
    // Runs blocks until done() holds after one; the samples rendered then, or -1 after limit samples.
    template <class Done> int runUntil(Done done, int limit)
    {
        for (int start = rendered; rendered - start < limit;)
        {
            block();
            if (done())
                return rendered;
        }
        return -1;
    }

    float& level(int e = 0) { return state.level[e][voice]; }
    float& target(int e = 0) { return state.target[e][voice]; }
    int32_t stage(int e = 0) const { return state.stage[e][voice]; }
};
} // namespace envtest
