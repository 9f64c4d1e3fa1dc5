#include "engine/GlobalControl.h"

#include "dsp/Convert.h"
#include "engine/VoiceState.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <bit>
#include <cmath>

namespace
{
// "Sequencer Syncing" is int(2.99 v): 0 Off, 1 On, 2 Auto.
constexpr float kSeqSyncingFactor = 2.99f;
constexpr int32_t kSeqSyncingAuto = 2;
constexpr int kPlayModeCount = 5;

constexpr float kFollowerKeep = 0.99f;
constexpr float kFollowerTake = 0.01f;
constexpr float kAntiDenormal = 1e-15f;

// The full 23-bit phase range of the oscillators.
constexpr float kPhaseRange = 8388607.0f;

float follow(float y, float target)
{
    return kFollowerKeep * y + kFollowerTake * target + kAntiDenormal;
}

void readHostTime(GlobalControlState& state, const float* params, const HostTime& host)
{
    state.hostTempo = hostTempoOf(host);
    // A position that is not finite is no position: the tick behaves as without time info. Without
    // time info there is no grid to wait for, so the arpeggiator runs as with the transport stopped.
    if (!host.present || !std::isfinite(host.ppqPos))
    {
        state.arpRunning = 1;
        return;
    }
    const int32_t previous = state.hostSixteenth;
    const int32_t sixteenth = dsp::truncateToInt(host.ppqPos * 4.0);
    state.hostSixteenth = sixteenth;
    // The distance from the sixteenth below, in single precision as the position is kept.
    const float x = static_cast<float>(host.ppqPos * 4.0);
    const float frac = std::fabs(x - std::trunc(x));
    const bool moved = sixteenth != previous;
    if (moved || frac < 0.001f)
        state.seqSyncPointPassed = 1;
    if (dsp::truncateToInt(params[kSequencerSyncingParam] * kSeqSyncingFactor) == kSeqSyncingAuto &&
        host.playing)
        state.seqSyncStart = 1;
    if (!host.playing || moved || frac < 0.0001f)
        state.arpRunning = 1;
    if (params[kArpSyncParam] > 0.5f)
        state.arpRunning = 1;
}

// float(base^exponent) in double precision, from the memo while exponent has its bits.
float memoPower(GlobalControlState::PowerMemo& memo, double base, float exponent)
{
    const uint32_t bits = std::bit_cast<uint32_t>(exponent);
    if (!memo.formed || memo.exponentBits != bits)
    {
        memo.power = static_cast<float>(std::pow(base, exponent));
        memo.exponentBits = bits;
        memo.formed = true;
    }
    return memo.power;
}

void forEachStepModulatorInUse(const uint8_t* inUse, GlobalControlHooks& hooks,
                               void (GlobalControlHooks::*step)(int))
{
    for (int s = 0; s < kStepModulators; ++s)
        if (inUse[s])
            (hooks.*step)(s);
}
} // namespace

float hostTempoOf(const HostTime& host)
{
    if (!host.present || !std::isfinite(host.ppqPos) || !host.tempoValid)
        return 0.0f;
    const float tempo = static_cast<float>(host.tempo);
    return std::isfinite(tempo) && tempo > 0.0f ? tempo : 0.0f;
}

void tickGlobalControl(GlobalControlState& state, const GlobalControlInputs& in, GlobalControlTargets& out,
                       GlobalControlHooks& hooks)
{
    const float* p = in.params;
    SequencerOutputs& seq = *out.sequencer;

    readHostTime(state, p, in.hostTime);

    const int32_t playMode = dsp::boundedIndex(p[kPlayModeParam] * kPlayModeFactor, kPlayModeCount);
    *out.playMode = playMode;
    const auto sequencerMode = static_cast<int32_t>(PlayMode::Sequencer);

    if (playMode >= sequencerMode && seq.sequencerRunning)
        hooks.sequencerClockStep();
    else
    {
        seq.seqTuneOffset = 0;
        seq.seqVoiceGain = 1;
        seq.seqFilterAOffset = 0;
        seq.seqFilterBOffset = 0;
    }
    // Until the host's grid is reached the waiting sequence stays silent and at step 0.
    if (state.seqSyncStart && playMode == sequencerMode && !state.seqSyncPointPassed)
    {
        seq.seqVoiceGain = 0;
        seq.sequencerPosition = 0;
    }

    // tune = 2^((2 p102 - 1) / 12), transpose in whole semitones -36..+36.
    const float tune = memoPower(state.tunePower, 2.0, (2.0f * p[kGlobalTuningParam] - 1.0f) / 12.0f);
    const float transpose = std::floor(72.99f * p[kGlobalTransposeParam] - 36.0f);
    const float transposeFactor = memoPower(state.transposePower, 2.0, transpose / 12.0f);
    state.tunedBaseIncrement = kPhaseRange * in.rateScale110 * tune * transposeFactor;

    // -35 dB .. +5 dB from the follower as it stood before this tick's step.
    const float gainDb = 40.0f * state.smoothedVolume - 35.0f;
    state.masterGain = 0.16f * memoPower(state.gainPower, 10.0, gainDb / 20.0f);

    state.globalFmAmount = 2.0f * p[kGlobalFmParam] * 4096.0f;

    forEachStepModulatorInUse(in.stepSeqInUse, hooks, &GlobalControlHooks::stepModulatorSpeedStep);

    state.smoothedVolume = follow(state.smoothedVolume, p[kVolumeParam]);
    for (int n = 0; n < kOscillators; ++n)
        state.smoothedOscVolume[n] = follow(state.smoothedOscVolume[n], p[kOscVolumeBase + n]);
    for (int n = 0; n < 2; ++n)
        state.smoothedSymmetry[n] = follow(state.smoothedSymmetry[n], p[kOscSymmetryBase + n]);
    state.modWheelSmoothed = follow(state.modWheelSmoothed, in.modWheel);
    for (int v = 0; v < kMaxVoices; ++v)
        out.rows.set(v, kModWheelSource, state.modWheelSmoothed);

    for (int e = 0; e < kEnvelopesPerVoice; ++e)
        out.sustainLevel[e] = 0.99f * p[kSustainLevelBase + e];

    forEachStepModulatorInUse(in.stepSeqInUse, hooks, &GlobalControlHooks::stepModulatorSharedClockStep);
}
