// The per-block audio entry: the block head (time info and tempo), then one sample at a time the
// queued MIDI, the filter history rotation, the control-rate schedule, the voices into the dry and
// effect buses, the effect routing, the equaliser and the soft clipper.

#include "plugin/SynthPlugin.h"

#include "dsp/Convert.h"
#include "engine/BlockTempo.h"
#include "params/OptionLists.h"
#include "platform/FloatEnvironment.h"

namespace
{
constexpr int kParamTempo = 78;       // "Tempo": internal BPM, or the ratio to the host's
constexpr int kParamTempoMode = 1397; // "Tempo Mode": internal above 0.5
constexpr int kParamPlayMode = 1398;  // "Play Mode"
constexpr int kParamFxRouting = 1414; // "FX Routing": serial at 0.5 and above
constexpr int kParamEqualizer = 1418; // "Equalizer": on at 0.5 and above
constexpr int kPlayModeArpeggiator = 4;
constexpr int kArpModeChord = 9;

constexpr uint32_t kCoefficientPeriod = 1024;
constexpr uint32_t kGlobalTickPeriod = 16;
constexpr uint32_t kGlobalModPeriod = 128;
constexpr uint32_t kEnvelopePeriod = 4;
constexpr uint32_t kVoiceTickPeriod = 16;
constexpr uint32_t kVoiceModPeriod = 128;
constexpr float kSoundingLevel = 0.001f; // a released voice is worked while its volume is above this

// Mix bus order.
enum MixBus
{
    kFxALeft,
    kFxARight,
    kFxBLeft,
    kFxBRight,
    kDryLeft,
    kDryRight
};

// Rotation of the filter history slots: the rotation state steps first, and the three slots are
// read from the new state, so the current slot runs 1, 0, 2, 1, ...
constexpr int32_t kNextRotation[3] = {1, 2, 0};
constexpr int32_t kCurrentSlot[3] = {2, 1, 0};
constexpr int32_t kPreviousSlot[3] = {0, 2, 1};
constexpr int32_t kOlderSlot[3] = {1, 0, 2};
} // namespace

void SynthPlugin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    (void)inputs; // an instrument: the inputs may be dummy buffers and are never read
    platform::ScopedFlushDenormals denormalsOff;
    AudioThreadScope audioScope(audioThread);
    // A program change made on another thread left its engine resets for this block to run.
    runPendingEngineReset();

    // Block head, also for an empty block: the time info serves the whole block, and the tempo it
    // decides uses the host tempo the global tick stored during the blocks before.
    timeInfo = getTimeInfo(kVstPpqPosValid | kVstTempoValid);
    const float* params = parameters.params;
    timing.tempo = blockTempo(params[kParamTempo], params[kParamTempoMode], timing.hostTempo);
    timing.rateOverTempo = timing.sampleRateHz / timing.tempo;

    if (!outputs || sampleFrames <= 0)
        return;
    float* left = outputs[0];
    float* right = outputs[1];
    for (VstInt32 s = 0; s < sampleFrames; ++s)
    {
        float outL, outR;
        renderSample(outL, outR);
        if (left)
            left[s] = outL;
        if (right)
            right[s] = outR;
    }
}

void SynthPlugin::renderSample(float& outL, float& outR)
{
    const float* params = parameters.params;
    if (midi.eventCount > 0)
        processMidiQueue();

    const int32_t n = kNextRotation[voices.biquadHistoryIndex];
    voices.biquadHistoryIndex = n;
    voices.historyCurrent = kCurrentSlot[n];
    voices.historyPrevious = kPreviousSlot[n];
    voices.historyOlder = kOlderSlot[n];

    const uint32_t counter = ++timing.sampleCounter;
    if (counter % kCoefficientPeriod == 0)
    {
        setupLfos();
        updateFxCoefficients();
    }

    float* bus = fx.mixBus;
    for (int b = 0; b < 6; ++b)
        bus[b] = 0;

    if (counter % kGlobalTickPeriod == 0)
    {
        tickGlobalControl();
        if (dsp::truncateToInt(params[kParamPlayMode] * kPlayModeFactor) == kPlayModeArpeggiator)
        {
            // A change of arpeggiator mode sends the notes it played into their release.
            if (arp.arpDispatchMode != arp.arpDispatchModePrevious)
                for (uint8_t& gate : notes.gate)
                    gate = 0;
            arp.arpDispatchModePrevious = arp.arpDispatchMode;
            if (arp.arpDispatchMode == kArpModeChord)
                tickArpChord();
            else
                tickArpeggiator();
        }
        if (counter % kGlobalModPeriod == 0)
        {
            evaluateGlobalModMatrix();
            advanceGlobalLfoPhases();
        }
    }

    const int32_t voiceCount = notes.voiceCount;
    for (int v = 0; v < voiceCount; ++v)
    {
        const uint32_t voiceCounter = ++timing.voiceCounter[v];
        float& level = modulation.envelopeOutput[v][0];
        if (!notes.gate[v] && !(level > kSoundingLevel))
            continue;
        if (voiceCounter % kEnvelopePeriod == 0)
            updateEnvelopes(v, kEnvelopePeriod);
        if (voiceCounter % kVoiceTickPeriod == 0)
        {
            tickVoiceControl(v);
            if (voiceCounter % kVoiceModPeriod == 0)
                updateVoiceModulation(v);
        }
        level += modulation.envelopeIncrement[v][0];
        level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
        renderVoice(v);
        const float gain = level * notes.velocityVolume[v] * sequencer.seqVoiceGain;
        const float* out = voices.voiceOut;
        bus[kDryLeft] += out[0] * gain;
        bus[kDryRight] += out[1] * gain;
        bus[kFxALeft] += out[2] * gain;
        bus[kFxARight] += out[3] * gain;
        bus[kFxBLeft] += out[4] * gain;
        bus[kFxBRight] += out[5] * gain;
    }

    processFxA();
    if (params[kParamFxRouting] >= 0.5f)
    {
        // Serial: FX A is heard only through FX B.
        bus[kFxBLeft] += bus[kFxALeft];
        bus[kFxBRight] += bus[kFxARight];
        processFxB();
        fx.outLeft = (bus[kDryLeft] + bus[kFxBLeft]) * fx.masterGain;
        fx.outRight = (bus[kDryRight] + bus[kFxBRight]) * fx.masterGain;
    }
    else
    {
        processFxB();
        fx.outLeft = (bus[kDryLeft] + bus[kFxALeft] + bus[kFxBLeft]) * fx.masterGain;
        fx.outRight = (bus[kDryRight] + bus[kFxARight] + bus[kFxBRight]) * fx.masterGain;
    }

    if (params[kParamEqualizer] >= 0.5f)
    {
        const int c = voices.historyCurrent, p = voices.historyPrevious, o = voices.historyOlder;
        fx.outLeft = runEqStage(fx.eq, 1, runEqStage(fx.eq, 0, fx.outLeft, c, p, o), c, p, o);
        fx.outRight = runEqStage(fx.eq, 3, runEqStage(fx.eq, 2, fx.outRight, c, p, o), c, p, o);
    }

    outL = softClip(fx.outLeft);
    outR = softClip(fx.outRight);
}
