// The per-block audio entry: the block head (time info and tempo), then one sample at a time the
// queued MIDI, the filter history rotation, the control-rate schedule, the voices into the dry and
// effect buses, the effect routing, the equaliser and the soft clipper.
//
// The samples run in runs: a run starts with a full sample (MIDI, the global schedule and the
// voices' control work, as due) and goes on with plain samples, on which by construction no event
// falls due and no global or voice control work is scheduled. A plain sample does exactly what a
// full one would do there, so the output does not depend on where runs (or blocks) end.

#include "plugin/SynthPlugin.h"

#include "dsp/Convert.h"
#include "engine/BlockTempo.h"
#include "params/OptionLists.h"
#include "platform/FloatEnvironment.h"
#include "voice/FilterCoefficients.h"
#include "voice/VoiceLanes.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr int kPlayModeArpeggiator = 4;

constexpr uint32_t kCoefficientPeriod = 1024;
constexpr uint32_t kGlobalTickPeriod = 16;
constexpr uint32_t kGlobalModPeriod = 128;
constexpr uint32_t kEnvelopePeriod = 4;
constexpr uint32_t kVoiceTickPeriod = 16;
constexpr uint32_t kVoiceModPeriod = 128;
constexpr float kSoundingLevel = 0.001f; // a released voice is worked while its volume is above this
// Below this many worked voices a sample renders one voice at a time even on a lane path: the lanes
// cost nearly the same for one voice as for sixteen.
constexpr int kFewestLaneVoices = 4;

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

// Samples after the current counter value before the next one that is a multiple of period.
constexpr uint32_t samplesBeforeMultiple(uint32_t counter, uint32_t period)
{
    return period - 1 - counter % period;
}

// What the host's time info says of the block's first sample. The ticks take the position whether or
// not the host flags it valid; the host clock carries it only when flagged.
HostTime hostReportOf(const VstTimeInfo* info)
{
    HostTime report;
    if (!info)
        return report;
    report.present = true;
    report.ppqPos = info->ppqPos;
    report.tempo = info->tempo;
    report.tempoValid = (info->flags & kVstTempoValid) != 0;
    report.playing = (info->flags & kVstTransportPlaying) != 0;
    report.ppqValid = (info->flags & kVstPpqPosValid) != 0;
    return report;
}

// True when mask has fewer than count bits set (the base instruction set has no bit count
// instruction, and std::popcount becomes a library call there).
constexpr bool fewerBitsThan(uint32_t mask, int count)
{
    if (count <= 0)
        return false;
    for (int i = 1; i < count; ++i) // clears the lowest count - 1 set bits
        mask &= mask - 1;
    return mask == 0;
}
static_assert(fewerBitsThan(0b111u, 4) && !fewerBitsThan(0b1111u, 4) && !fewerBitsThan(0xFFFFu, 4));
static_assert(fewerBitsThan(0u, 1) && !fewerBitsThan(1u, 1) && !fewerBitsThan(0u, 0));

// Mix bus entry of each voiceOut entry.
constexpr int kMixBusOf[kVoiceOutCount] = {kDryLeft, kDryRight, kFxALeft, kFxARight, kFxBLeft, kFxBRight};

} // namespace

void SynthPlugin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    (void)inputs; // an instrument: the inputs may be dummy buffers and are never read
    platform::ScopedFlushDenormals denormalsOff;
    AudioThreadScope audioScope(audioThread);
    // A program change made on another thread left its engine resets for this block to run.
    runPendingEngineReset();
    // A sample rate set since the last block (from any thread) takes effect here, between blocks.
    if (const float rate = pendingSampleRate.exchange(0.0f, std::memory_order_acq_rel); rate > 0.0f)
        applySampleRate(rate);

    // Block head, also for an empty block. The time info serves the whole block: the host clock
    // carries its position to every tick's sample, and the tempo is decided from the host tempo that
    // this block's ticks take. Both thus change where the host's reports change, whatever the block
    // size (a tempo taken from the ticks of the block before would change a block later).
    timeInfo = getTimeInfo(kVstPpqPosValid | kVstTempoValid);
    const HostTime report = hostReportOf(timeInfo);
    beginHostBlock(hostClock, report, timing.sampleRateHz, timing.sampleCounter);
    const float* params = parameters.params;
    timing.tempo = blockTempo(params[kTempoParam], params[kTempoModeParam], hostTempoOf(report));
    timing.rateOverTempo = timing.sampleRateHz / timing.tempo;
    refreshEffectBlockContext();

    if (!outputs || sampleFrames <= 0)
        return;
    float* left = outputs[0];
    float* right = outputs[1];
    for (VstInt32 s = 0; s < sampleFrames;)
    {
        float outL, outR;
        uint32_t plain = 0;
        if (voicePath != dsp::LaneIsa::Scalar && !sampleProbe)
        {
            // A full sample and the plain ones after it, their voices rendered as one run.
            const uint32_t remaining = static_cast<uint32_t>(sampleFrames - s - 1);
            const uint32_t done = renderLaneRun(left, right, static_cast<uint32_t>(s), remaining, plain);
            s += static_cast<VstInt32>(done);
        }
        else
        {
            renderSample(outL, outR, true);
            if (left)
                left[s] = outL;
            if (right)
                right[s] = outR;
            ++s;
            plain = std::min<uint32_t>(plainSamplesAhead(), static_cast<uint32_t>(sampleFrames - s));
            if (plain > 0)
                skipMidiCountdown(plain);
        }
        for (uint32_t k = 0; k < plain; ++k, ++s)
        {
            renderSample(outL, outR, false);
            if (left)
                left[s] = outL;
            if (right)
                right[s] = outR;
        }
    }
    endHostBlock(hostClock, timing.sampleCounter);
}

uint32_t SynthPlugin::renderLaneRun(float* left, float* right, uint32_t first, uint32_t remaining,
                                    uint32_t& plainLeft)
{
    beginSample(true);
    const uint32_t active = runLaneControl(true);
    const uint32_t plain = std::min(plainSamplesAhead(), remaining);
    if (plain > 0)
        skipMidiCountdown(plain);

    // The plain samples that join the run: on them the same voices are worked (a released voice
    // whose volume falls below the sounding level leaves the run), the oscillators draw nothing, and
    // every voice sees the same shaping amounts as on the full sample (a modulation update on the
    // full sample leaves per-voice amounts that the next sample replaces). Their volume ramps and
    // counters run here, ahead of the render: nothing else reads them until the run is over.
    float* volume = envelopes.envelopeOutput[kEnvelopeSlotVolume];
    const float* step = envelopes.envelopeIncrement[kEnvelopeSlotVolume];
    const int32_t voiceCount = notes.voiceCount < kLanes ? notes.voiceCount : kLanes;
    std::copy(volume, volume + kLanes, laneRunVolume[0]);
    uint32_t joined = 0;
    if (active != 0 && laneSnapshotUniform && !oscillatorsMayDraw(renderInputs.oscillators))
    {
        int32_t selected[kLanes];
        for (int v = 0; v < kLanes; ++v)
            selected[v] = static_cast<int32_t>((active >> v) & 1u);
        // The gates stay as they are on plain samples, and a voice that is not worked is not ramped,
        // so it stays unworked: the worked voices stay the same while every released one among
        // them stays above the sounding level.
        uint32_t gated = 0;
        for (int v = 0; v < voiceCount; ++v)
            gated |= static_cast<uint32_t>(notes.gate[v] != 0) << v;
        const uint32_t released = active & ~gated;
        const uint32_t most = std::min<uint32_t>(plain, kMaxLaneRun - 1);
        for (; joined < most; ++joined)
        {
            const float* before = laneRunVolume[joined];
            bool sounding = true;
            for (uint32_t r = released; r != 0; r &= r - 1)
                sounding = sounding && before[std::countr_zero(r)] > kSoundingLevel;
            if (!sounding)
                break;
            float* after = laneRunVolume[joined + 1];
            for (int v = 0; v < kLanes; ++v)
            {
                const float level = before[v] + step[v];
                const float low = level < 0.0f ? 0.0f : level;
                const float ramped = low > 1.0f ? 1.0f : low;
                after[v] = selected[v] ? ramped : before[v];
            }
        }
        for (int v = 0; v < voiceCount; ++v)
            timing.voiceCounter[v] += joined;
        std::copy(laneRunVolume[joined], laneRunVolume[joined] + kLanes, volume);
    }

    // The filter clock of each sample of the run, as the per-sample rotation will leave it.
    FilterClock clocks[kMaxLaneRun];
    int32_t rotation = voices.biquadHistoryIndex;
    for (uint32_t j = 0; j <= joined; ++j)
    {
        clocks[j] = {kCurrentSlot[rotation], kPreviousSlot[rotation], kOlderSlot[rotation],
                     timing.sampleCounter + j};
        rotation = kNextRotation[rotation];
    }
    if (active != 0)
    {
        renderVoiceLaneRun(voicePath, renderInputs, {oscillators, filters, laneOutputs}, laneSnapshot, active,
                           static_cast<int>(joined + 1), clocks, laneRun);
        mixLaneRun(static_cast<int>(joined + 1), active);
    }
    for (uint32_t j = 0; j <= joined; ++j)
    {
        if (j > 0)
            beginSample(false);
        // The bus is clear here (the lanes rendered every worked voice), so the run's sums are the mix.
        if (active != 0)
            std::copy(laneRunMix[j], laneRunMix[j] + kVoiceOutCount, fx.mixBus);
        float outL, outR;
        finishSample(outL, outR);
        if (left)
            left[first + j] = outL;
        if (right)
            right[first + j] = outR;
    }
    plainLeft = plain - joined;
    return joined + 1;
}

uint32_t SynthPlugin::plainSamplesAhead() const
{
    uint32_t plain = renderRunLimit > 1 ? static_cast<uint32_t>(renderRunLimit - 1) : 0;
    // The next global tick (the 128- and 1024-sample work falls on multiples of 16 too).
    plain = std::min(plain, samplesBeforeMultiple(timing.sampleCounter, kGlobalTickPeriod));
    // The next due event: an entry counting d is performed at the (d + 1)-th sample from here, so
    // the d samples before it only count it down.
    midi.forEachQueued(
        [&](const VstMidiEvent& entry)
        {
            const int32_t d = entry.deltaFrames;
            plain = std::min(plain, d > 0 ? static_cast<uint32_t>(d) : 0u);
        });
    // The next 4-sample work of a worked voice. A voice that is not worked stays so until an event
    // or a tick changes its gate, and both end the run.
    const int32_t voiceCount = notes.voiceCount;
    for (int v = 0; v < voiceCount && plain > 0; ++v)
        if (notes.gate[v] || envelopes.envelopeOutput[kEnvelopeSlotVolume][v] > kSoundingLevel)
            plain = std::min(plain, samplesBeforeMultiple(timing.voiceCounter[v], kEnvelopePeriod));
    return plain;
}

void SynthPlugin::skipMidiCountdown(uint32_t samples)
{
    // What the per-sample walk would have done on plain samples: count every queued entry down.
    midi.forEachQueued([&](VstMidiEvent& entry) { entry.deltaFrames -= static_cast<int32_t>(samples); });
}

void SynthPlugin::renderSample(float& outL, float& outR, bool full)
{
    beginSample(full);
    if (voicePath == dsp::LaneIsa::Scalar)
        renderVoicesScalar(full);
    else
        renderVoicesInLanes(full);
    finishSample(outL, outR);
}

void SynthPlugin::beginSample(bool full)
{
    const float* params = parameters.params;
    if (full && midi.eventCount > 0)
        processMidiQueue();

    const int32_t n = kNextRotation[voices.biquadHistoryIndex];
    voices.biquadHistoryIndex = n;
    voices.historyCurrent = kCurrentSlot[n];
    voices.historyPrevious = kPreviousSlot[n];
    voices.historyOlder = kOlderSlot[n];

    const uint32_t counter = ++timing.sampleCounter;
    if (full && counter % kCoefficientPeriod == 0)
    {
        setupLfos();
        updateFxCoefficients();
    }

    float* bus = fx.mixBus;
    for (int b = 0; b < 6; ++b)
        bus[b] = 0;

    if (full && counter % kGlobalTickPeriod == 0)
    {
        tickGlobalControl();
        if (dsp::truncateToInt(params[kPlayModeParam] * kPlayModeFactor) == kPlayModeArpeggiator)
        {
            // A change of arpeggiator mode sends the notes it played into their release.
            if (notes.arp.arpDispatchMode != arp.arpDispatchModePrevious)
                for (uint8_t& gate : notes.gate)
                    gate = 0;
            arp.arpDispatchModePrevious = notes.arp.arpDispatchMode;
            if (notes.arp.arpDispatchMode == kArpModeChord)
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

    refreshRenderInputs();
}

void SynthPlugin::finishSample(float& outL, float& outR)
{
    const float* params = parameters.params;
    float* bus = fx.mixBus;
    // Both slots read one context for the sample: its counter, position and filter histories.
    refreshEffectSampleContext();
    processFxA();
    const float masterGain = global.masterGain;
    if (params[kFxRoutingParam] >= 0.5f)
    {
        // Serial: FX A is heard only through FX B.
        bus[kFxBLeft] += bus[kFxALeft];
        bus[kFxBRight] += bus[kFxARight];
        processFxB();
        fx.outLeft = (bus[kDryLeft] + bus[kFxBLeft]) * masterGain;
        fx.outRight = (bus[kDryRight] + bus[kFxBRight]) * masterGain;
    }
    else
    {
        processFxB();
        fx.outLeft = (bus[kDryLeft] + bus[kFxALeft] + bus[kFxBLeft]) * masterGain;
        fx.outRight = (bus[kDryRight] + bus[kFxARight] + bus[kFxBRight]) * masterGain;
    }

    if (params[kEqualizerParam] >= 0.5f)
    {
        runEqualizerStep(fx.eq, fx.outLeft, fx.outRight, voices.historyCurrent, voices.historyPrevious,
                         voices.historyOlder);
    }

    outL = softClip(fx.outLeft);
    outR = softClip(fx.outRight);
    if (sampleProbe)
        sampleProbe(*this, sampleProbeContext);
}

bool SynthPlugin::runVoiceControl(int v, bool full)
{
    // A voice is worked while its gate is on or its volume is still above the sounding level; its
    // counter runs either way.
    const uint32_t voiceCounter = ++timing.voiceCounter[v];
    float* levels = envelopes.envelopeOutput[kEnvelopeSlotVolume];
    if (!notes.gate[v] && !(levels[v] > kSoundingLevel))
        return false;
    if (full && voiceCounter % kEnvelopePeriod == 0)
    {
        updateEnvelopes(v, kEnvelopePeriod);
        if (voiceCounter % kVoiceTickPeriod == 0)
        {
            tickVoiceControl(v);
            if (voiceCounter % kVoiceModPeriod == 0)
                updateVoiceModulation(v);
        }
    }
    const float level = levels[v] + envelopes.envelopeIncrement[kEnvelopeSlotVolume][v];
    levels[v] = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    return true;
}

void SynthPlugin::mixVoice(const float* out, int v, float seqGain)
{
    const float gain = envelopes.envelopeOutput[kEnvelopeSlotVolume][v] * notes.velocityVolume[v] * seqGain;
    float* bus = fx.mixBus;
    bus[kDryLeft] += out[0] * gain;
    bus[kDryRight] += out[1] * gain;
    bus[kFxALeft] += out[2] * gain;
    bus[kFxARight] += out[3] * gain;
    bus[kFxBLeft] += out[4] * gain;
    bus[kFxBRight] += out[5] * gain;
}

void SynthPlugin::renderVoicesScalar(bool full)
{
    // Each worked voice's control work, then its sample, voice after voice.
    const int32_t voiceCount = notes.voiceCount;
    const float seqGain = sequencerOut.seqVoiceGain;
    for (int v = 0; v < voiceCount; ++v)
    {
        if (!runVoiceControl(v, full))
            continue;
        renderVoice(v);
        mixVoice(voices.voiceOut, v, seqGain);
    }
}

void SynthPlugin::renderVoicesInLanes(bool full)
{
    const uint32_t active = runLaneControl(full);
    if (active == 0)
        return;
    renderVoiceLanes(voicePath, renderInputs, {oscillators, filters, laneOutputs}, laneSnapshot, active);
    // The lanes rendered every worked voice, so the bus is clear and the sums are the mix.
    float sums[kVoiceOutCount];
    mixVoiceLanes(voicePath, laneOutputs, envelopes.envelopeOutput[kEnvelopeSlotVolume], notes.velocityVolume,
                  sequencerOut.seqVoiceGain, active, sums);
    for (int k = 0; k < kVoiceOutCount; ++k)
        fx.mixBus[kMixBusOf[k]] = sums[k];
}

uint32_t SynthPlugin::runLaneControl(bool full)
{
    // The control work of every worked voice first, in voice order; what the voice's sample would
    // have read and a later voice's control work may change is kept per voice: the shared shaping
    // amounts, and the generator's values for its noise oscillators, drawn now, where the scalar
    // path draws them. Then all voices render at once and are mixed in voice order.
    const int32_t voiceCount = notes.voiceCount < kLanes ? notes.voiceCount : kLanes;
    const float seqGain = sequencerOut.seqVoiceGain;
    // The oscillator kinds and the algorithm change only at note starts, which come before the
    // voices' control work, so every voice of the sample draws the same count.
    const int draws = oscillatorRandomDraws(renderInputs.oscillators);

    // Which voices are worked and which control work falls due for each (the counters run for all).
    const float* levels = envelopes.envelopeOutput[kEnvelopeSlotVolume];
    uint8_t worked[kLanes], envelope[kLanes], tick[kLanes], modulation[kLanes];
    const uint8_t controlDue = full ? 1 : 0;
    for (int v = 0; v < kLanes; ++v)
    {
        // Branch-free over the 16 lanes; lanes at or past the voice count take no part.
        const uint32_t counted = v < voiceCount ? 1u : 0u;
        const uint32_t counter = timing.voiceCounter[v] + counted;
        timing.voiceCounter[v] = counter;
        worked[v] = static_cast<uint8_t>(counted & ((notes.gate[v] != 0) | (levels[v] > kSoundingLevel)));
        envelope[v] = static_cast<uint8_t>(worked[v] & controlDue & (counter % kEnvelopePeriod == 0));
        tick[v] = static_cast<uint8_t>(envelope[v] & (counter % kVoiceTickPeriod == 0));
        modulation[v] = static_cast<uint8_t>(tick[v] & (counter % kVoiceModPeriod == 0));
    }
    const uint32_t active = dsp::laneBits(worked);
    const uint32_t envelopesDue = dsp::laneBits(envelope);
    const uint32_t ticksDue = dsp::laneBits(tick);
    const uint32_t modulationDue = dsp::laneBits(modulation);
    if (active == 0)
        return 0;
    const int32_t factor = renderInputs.oscillators.oversampleFactor;
    if (fewerBitsThan(active, kFewestLaneVoices) || (factor != 1 && factor != 2 && factor != 4))
    {
        // So few voices cost less one at a time (and the lanes take 1, 2 or 4 sub-steps only): the
        // scalar order, control work then sample.
        for (int v = 0; v < voiceCount; ++v)
        {
            const uint32_t bit = 1u << v;
            if (!(active & bit))
                continue;
            if (envelopesDue & bit)
            {
                updateEnvelopes(v, kEnvelopePeriod);
                if (ticksDue & bit)
                {
                    tickVoiceControl(v);
                    if (modulationDue & bit)
                        updateVoiceModulation(v);
                }
            }
            const float level = levels[v] + envelopes.envelopeIncrement[kEnvelopeSlotVolume][v];
            envelopes.envelopeOutput[kEnvelopeSlotVolume][v] =
                level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
            renderVoice(v);
            mixVoice(voices.voiceOut, v, seqGain);
        }
        return 0;
    }
    // The envelope updates run across the due voices at once, ahead of the per-voice work. In voice
    // order each would follow the ticks and modulation updates of the voices before it; it gives
    // the same results here because of what each side reads and writes:
    // - the update of voice v reads v's own generators, gate, velocity, tremolo output and
    //   destination row, and the envelope settings, parameters, hold pedal, oscillator and routing
    //   state, smoothed oscillator volumes and the tremolo amount; it writes v's generators and
    //   levels, and the play mode, one value from the parameters for every voice;
    // - the tick of a voice u writes u's glide, pitch and filter values; the modulation update of u
    //   writes u's destination row, envelope speeds, LFO state and outputs, multi-envelopes, step
    //   modulators and drift, the shared shaping amounts and pan smoother, draws from the random
    //   generator, and the shared LFO amounts, of which only the tremolo amount is read here (by
    //   the oscillator levels, not by the generators);
    // - neither reads another voice's generators or levels (the tick reads its own voice's filter
    //   envelopes).
    // So every voice's generators step as in voice order, and so do its levels unless the
    // modulation update of an earlier voice has changed the tremolo amount since: then the levels
    // are formed again at the voice's place in the order, from its generators and its inputs, which
    // only its own later work changes.
    if (envelopesDue != 0)
        updateEnvelopeLanes(envelopesDue, kEnvelopePeriod);
    const uint32_t tremoloOfLanes = std::bit_cast<uint32_t>(lfos.amount[kLfoSlotTremolo]);
    // The per-voice control work in voice order. The shaping amounts change only in modulation
    // updates: every voice sees the amounts as they are now, and each update passes its amounts on
    // to its own voice and the voices after it.
    bool sameAmounts = laneSnapshotUniform;
    for (int n = 0; n < kOscillators; ++n)
        sameAmounts = sameAmounts && std::bit_cast<uint32_t>(laneSnapshot.shapingAmount[n][0]) ==
                                         std::bit_cast<uint32_t>(voiceModulationState.shapingAmount[n]);
    if (!sameAmounts)
        for (int n = 0; n < kOscillators; ++n)
            for (int v = 0; v < kLanes; ++v)
                laneSnapshot.shapingAmount[n][v] = voiceModulationState.shapingAmount[n];
    laneSnapshotUniform = modulationDue == 0;
    // Where the per-voice work would be the ticks alone, they run across the due voices at once: no
    // voice's tick reads what another's writes.
    const bool ticksAtOnce = modulationDue == 0 && draws == 0;
    if (ticksAtOnce && ticksDue != 0)
        tickVoiceControlLanes(ticksDue);
    // Without modulation updates the tremolo amount stays as it is: no levels need forming again.
    const uint32_t perVoiceWork =
        ticksAtOnce ? 0u : (modulationDue == 0 ? ticksDue : envelopesDue) | (draws > 0 ? active : 0u);
    // Several modulation updates on one sample (the voices of a chord) each evaluate the matrix for
    // their voice. An evaluation reads the parameters and the voice's own source rows, and writes the
    // voice's rows and lanes and the use flags; what it takes from the parameters alone (the values
    // without modulation, the decoded slots, the use flags) is decoded once here for all of them.
    // Parameters are written on this thread between samples only (MIDI, automation), never by the
    // control work below, so each voice's evaluation from the plan, still at its place in voice
    // order (after its tick and multi-envelopes, before its LFOs), gives the bits of its own.
    matrixPlanActive = (modulationDue & (modulationDue - 1)) != 0; // two or more due
    if (matrixPlanActive)
        prepareModMatrixPlan(matrixPlan, parameters.params);
    // The ticks of the loop below, worked out ahead across voices (each voice's tick is done again
    // in its place where an earlier voice's modulation update has changed what it reads).
    if (!ticksAtOnce)
        prepareVoiceTicks(perVoiceWork & envelopesDue & ticksDue);
    for (int v = 0; v < voiceCount; ++v)
    {
        const uint32_t bit = 1u << v;
        if (!(perVoiceWork & bit))
            continue;
        if (envelopesDue & bit)
        {
            if (std::bit_cast<uint32_t>(lfos.amount[kLfoSlotTremolo]) != tremoloOfLanes)
                updateOscillatorLevels(v);
            if (ticksDue & bit)
            {
                tickVoiceControl(v);
                if (modulationDue & bit)
                {
                    updateVoiceModulation(v);
                    for (int n = 0; n < kOscillators; ++n)
                        for (int u = v; u < kLanes; ++u)
                            laneSnapshot.shapingAmount[n][u] = voiceModulationState.shapingAmount[n];
                }
            }
        }
        for (int d = 0; d < draws; ++d)
            laneSnapshot.draws[d][v] = random.next();
    }
    matrixPlanActive = false;
    // Each worked voice's volume ramp: it reads only the voice's own envelope output, which its
    // control work above has left for this sample.
    float* volume = envelopes.envelopeOutput[kEnvelopeSlotVolume];
    const float* step = envelopes.envelopeIncrement[kEnvelopeSlotVolume];
    for (int v = 0; v < kLanes; ++v)
    {
        const float level = volume[v] + step[v];
        const float ramped = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
        volume[v] = (active >> v) & 1u ? ramped : volume[v];
    }
    return active;
}

void SynthPlugin::mixLaneRun(int samples, uint32_t active)
{
    for (int j = 0; j < samples; ++j)
    {
        float sums[kVoiceOutCount];
        mixVoiceLanes(voicePath, laneRun.outputs[j], laneRunVolume[j], notes.velocityVolume, sequencerOut.seqVoiceGain,
                      active, sums);
        for (int k = 0; k < kVoiceOutCount; ++k)
            laneRunMix[j][kMixBusOf[k]] = sums[k];
    }
}

