// The per-block audio entry: the block head (time info and tempo), then one sample at a time the
// queued MIDI, the filter history rotation, the control-rate schedule, the voices into the dry and
// effect buses, the effect routing, the equaliser and the soft clipper.
//
// The samples run in runs: a run starts with a full sample (MIDI, the global schedule and the
// voices' control work, as due) and goes on with plain samples, on which by construction no event
// falls due and no global or voice control work is scheduled. A plain sample does exactly what a
// full one would do there, so the output does not depend on where runs (or blocks) end. On a lane
// path a run also takes in the samples whose only work is some of its voices' 4-sample envelope
// work, and a global tick that changes nothing its voices read (renderLaneRun).

#include "plugin/SynthPlugin.h"

#include "dsp/Convert.h"
#include "effects/OutputStage.h"
#include "engine/BlockTempo.h"
#include "params/OptionLists.h"
#include "platform/FloatEnvironment.h"
#include "voice/FilterCoefficients.h"
#include "voice/VoiceLanes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <emmintrin.h>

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
static_assert(kNextRotation[0] == 1 && kNextRotation[1] == 2 && kNextRotation[2] == 0, "steps of one, mod 3");
// The three slots of each rotation state, as the first three fields of its filter clock.
alignas(16) constexpr int32_t kClockSlots[3][4] = {{kCurrentSlot[0], kPreviousSlot[0], kOlderSlot[0], 0},
                                                   {kCurrentSlot[1], kPreviousSlot[1], kOlderSlot[1], 0},
                                                   {kCurrentSlot[2], kPreviousSlot[2], kOlderSlot[2], 0}};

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

// Lane masks, four lanes to an SSE2 register (the base instruction set of every x86-64 processor).
// The bits of the lanes q..q+3 whose 32-bit mask entries are set.
inline uint32_t maskBits(__m128i mask, int q)
{
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(mask))) << q;
}
inline uint32_t maskBits(__m128 mask, int q)
{
    return static_cast<uint32_t>(_mm_movemask_ps(mask)) << q;
}

// The 32-bit mask of lanes q..q+3 whose bit is set in lanes.
inline __m128 laneMask(uint32_t lanes, int q)
{
    const __m128i laneBit = _mm_setr_epi32(1, 2, 4, 8);
    const __m128i bits = _mm_set1_epi32(static_cast<int32_t>((lanes >> q) & 0xFu));
    return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(bits, laneBit), laneBit));
}

// The voices whose gate is on.
inline uint32_t gateBits(const uint8_t (&gate)[kLanes])
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gate));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()))) ^ 0xFFFFu;
}

// The voices whose level is above the sounding level.
inline uint32_t soundingBits(const float* levels)
{
    const __m128 sounding = _mm_set1_ps(kSoundingLevel);
    uint32_t bits = 0;
    for (int q = 0; q < kLanes; q += 4)
        bits |= maskBits(_mm_cmpgt_ps(_mm_loadu_ps(levels + q), sounding), q);
    return bits;
}

// The voices below count (voice v for v < count).
constexpr uint32_t voicesBelow(int32_t count)
{
    return count <= 0 ? 0u : (count >= kLanes ? (1u << kLanes) - 1u : (1u << count) - 1u);
}

// The volume ramp of the voices in lanes: level + step held to 0..1 as the one-voice path holds it
// (a level below 0 becomes +0; -0 and NaN pass), the other voices' levels kept. after may be before.
// max(0, x) gives x wherever 0 > x fails, min(1, x) x wherever 1 < x fails.
inline void rampVolumes(const float* before, const float* step, uint32_t lanes, float* after)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    for (int q = 0; q < kLanes; q += 4)
    {
        const __m128 kept = _mm_loadu_ps(before + q);
        const __m128 ramped = _mm_min_ps(one, _mm_max_ps(zero, _mm_add_ps(kept, _mm_loadu_ps(step + q))));
        const __m128 chosen = laneMask(lanes, q);
        _mm_storeu_ps(after + q, _mm_or_ps(_mm_and_ps(chosen, ramped), _mm_andnot_ps(chosen, kept)));
    }
}

// Whether every lane of each oscillator's row holds the bits of its amount.
inline bool lanesHoldAmounts(const float (&rows)[kOscCount][kLanes], const float (&amounts)[kOscillators])
{
    __m128i differs = _mm_setzero_si128();
    for (int n = 0; n < kOscillators; ++n)
    {
        const __m128i amount = _mm_set1_epi32(std::bit_cast<int32_t>(amounts[n]));
        for (int q = 0; q < kLanes; q += 4)
            differs = _mm_or_si128(
                differs,
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[n] + q)), amount));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi32(differs, _mm_setzero_si128())) == 0xFFFF;
}

// softClip on four values at once, every value through the very operations of its own branch.
inline __m128 softClipFour(__m128 x)
{
    const __m128 bias = _mm_set1_ps(kAntiDenormal);
    const __m128 square = _mm_mul_ps(x, x);
    const __m128 above =
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.5f), _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(3.0f), x), square)), bias);
    const __m128 below = _mm_sub_ps(
        _mm_mul_ps(_mm_set1_ps(-0.5f), _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(-3.0f), x), square)), bias);
    const __m128 over = _mm_cmpgt_ps(x, _mm_set1_ps(1.0f));
    const __m128 positive = _mm_cmpge_ps(x, _mm_setzero_ps());
    const __m128 inside = _mm_cmpge_ps(x, _mm_set1_ps(-1.0f));
    __m128 y = _mm_or_ps(_mm_and_ps(inside, below), _mm_andnot_ps(inside, _mm_set1_ps(-1.0f)));
    y = _mm_or_ps(_mm_and_ps(positive, above), _mm_andnot_ps(positive, y));
    return _mm_or_ps(_mm_and_ps(over, _mm_set1_ps(1.0f)), _mm_andnot_ps(over, y));
}

// Samples before the next 4-sample work of the worked voices, from bits 0 and 1 of each voice's
// counter: 3 - (counter & 3) for the largest remainder among them (~0 when no voice is worked).
constexpr uint32_t samplesBeforeEnvelopeWork(uint32_t worked, uint32_t remainderOne, uint32_t remainderTwo)
{
    static_assert(kEnvelopePeriod == 4, "the remainders are two bits");
    if (worked == 0)
        return ~0u;
    const uint32_t odd = worked & remainderOne, high = worked & remainderTwo;
    const uint32_t remainder = (odd & high) != 0 ? 3u : (high != 0 ? 2u : (odd != 0 ? 1u : 0u));
    return kEnvelopePeriod - 1 - remainder;
}
static_assert(samplesBeforeEnvelopeWork(0b11u, 0b01u, 0b10u) == 1 &&
              samplesBeforeEnvelopeWork(0b1u, 0u, 0u) == 3);

// The volume ramps of the samples first + 1, first + 2, .. up to most, each into its row of rows, as
// rampVolumes ramps them (the lanes not chosen keep their levels), while before each sample every
// released voice stays above the sounding level. Returns the last sample ramped (first for none)
// and leaves level at its levels. Where all lanes are chosen no lane needs keeping; the levels stay
// in registers from sample to sample either way.
template <bool AllChosen>
[[gnu::noinline]] uint32_t rampRun(__m128 (&level)[kLanes / 4], const __m128 (&increment)[kLanes / 4],
                                   const __m128 (&chosen)[kLanes / 4], uint32_t released, uint32_t first,
                                   uint32_t most, float (*rows)[kLanes])
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    __m128 l0 = level[0], l1 = level[1], l2 = level[2], l3 = level[3];
    uint32_t j = first;
    for (; j < most; ++j)
    {
        if (released != 0)
        {
            const __m128 sounding = _mm_set1_ps(kSoundingLevel);
            const uint32_t above =
                maskBits(_mm_cmpgt_ps(l0, sounding), 0) | maskBits(_mm_cmpgt_ps(l1, sounding), 4) |
                maskBits(_mm_cmpgt_ps(l2, sounding), 8) | maskBits(_mm_cmpgt_ps(l3, sounding), 12);
            if ((above & released) != released)
                break;
        }
        const auto step = [&](__m128& l, int q)
        {
            const __m128 ramped = _mm_min_ps(one, _mm_max_ps(zero, _mm_add_ps(l, increment[q])));
            l = AllChosen ? ramped : _mm_or_ps(_mm_and_ps(chosen[q], ramped), _mm_andnot_ps(chosen[q], l));
            _mm_storeu_ps(rows[j + 1] + 4 * q, l);
        };
        step(l0, 0);
        step(l1, 1);
        step(l2, 2);
        step(l3, 3);
    }
    level[0] = l0;
    level[1] = l1;
    level[2] = l2;
    level[3] = l3;
    return j;
}
static_assert(kLanes == 16, "four registers of four lanes");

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
    const uint32_t eventGap = std::min(plainSamplesBeforeEvents(), remaining);
    const uint32_t voiceGap = laneVoiceGap();
    const uint32_t tickGap = samplesBeforeMultiple(timing.sampleCounter, kGlobalTickPeriod);
    uint32_t plain = std::min({eventGap, voiceGap, tickGap});
    const bool mayJoin = active != 0 && laneSnapshotUniform && !laneSchedule.oscillatorsMayDraw;
    // A global tick that changes nothing the voices of the run read falls inside the run: it runs
    // at its sample between the finish of the samples before it and its own (the next tick is 16
    // samples on, beyond the voices' next 4-sample work).
    uint32_t tickAt = 0;
    if (mayJoin && tickGap < std::min(eventGap, voiceGap) &&
        globalTickKeepsVoices(timing.sampleCounter + tickGap + 1))
    {
        tickAt = tickGap + 1;
        plain = std::min(eventGap, voiceGap);
    }

    // The plain samples that join the run: on them the same voices are worked (a released voice
    // whose volume falls below the sounding level leaves the run), the oscillators draw nothing, and
    // every voice sees the same shaping amounts as on the full sample (a modulation update on the
    // full sample leaves per-voice amounts that the next sample replaces). Their volume ramps and
    // counters run here, ahead of the render: nothing else reads them until the run is over.
    float* volume = envelopes.envelopeOutput[kEnvelopeSlotVolume];
    const float* step = envelopes.envelopeIncrement[kEnvelopeSlotVolume];
    std::copy(volume, volume + kLanes, laneRunVolume[0]);
    uint32_t joined = 0;

    // The filter clock of each sample of the run, as the per-sample rotation will leave it, formed
    // as far as the samples rendered need them.
    // Each clock is stored whole, so that its readers' loads find it in one store.
    static_assert(sizeof(FilterClock) == sizeof(__m128i) && offsetof(FilterClock, sampleCounter) == 12);
    alignas(16) FilterClock clocks[kMaxLaneRun];
    int clocked = 0;
    int32_t rotation = voices.biquadHistoryIndex;
    __m128i counter = _mm_setr_epi32(0, 0, 0, static_cast<int32_t>(timing.sampleCounter));
    const auto formClocks = [&](int end)
    {
        const __m128i nextCounter = _mm_setr_epi32(0, 0, 0, 1);
        for (; clocked < end; ++clocked)
        {
            const __m128i slots = _mm_load_si128(reinterpret_cast<const __m128i*>(kClockSlots[rotation]));
            _mm_store_si128(reinterpret_cast<__m128i*>(&clocks[clocked]), _mm_add_epi32(slots, counter));
            counter = _mm_add_epi32(counter, nextCounter);
            rotation = rotation == 2 ? 0 : rotation + 1; // kNextRotation
        }
    };
    // The voices of the samples from rendered up to end, rendered and mixed into their rows (the
    // bus is clear: the lanes render every worked voice, so the sums are the mix).
    int rendered = 0;
    const auto renderSamples = [&](int end)
    {
        formClocks(end);
        renderVoiceLaneRun(voicePath, renderInputs, laneTargets, laneSnapshot, active, end - rendered,
                           clocks + rendered, laneRun);
        mixVoiceLaneRun(voicePath, laneRun.outputs, laneRunVolume + rendered, notes.velocityVolume,
                        sequencerOut.seqVoiceGain, active, end - rendered, laneRunMix + rendered);
        rendered = end;
    };

    if (mayJoin)
    {
        // The gates stay as they are on plain samples, and a voice that is not worked is not ramped,
        // so it stays unworked: the worked voices stay the same while every released one among
        // them stays above the sounding level.
        const uint32_t released = active & ~gateBits(notes.gate);
        uint32_t most = std::min<uint32_t>(plain, kMaxLaneRun - 1);
        // The levels stay in registers from sample to sample, four voices to each, ramped as
        // rampVolumes ramps them.
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), sounding = _mm_set1_ps(kSoundingLevel);
        __m128 level[kLanes / 4], increment[kLanes / 4], chosen[kLanes / 4];
        for (int q = 0; q < kLanes / 4; ++q)
        {
            level[q] = _mm_loadu_ps(laneRunVolume[0] + 4 * q);
            increment[q] = _mm_loadu_ps(step + 4 * q);
            chosen[q] = laneMask(active, 4 * q);
        }
        const auto releasedStayAbove = [&]
        {
            if (released == 0)
                return true;
            uint32_t above = 0;
            for (int q = 0; q < kLanes / 4; ++q)
                above |= maskBits(_mm_cmpgt_ps(level[q], sounding), 4 * q);
            return (above & released) == released;
        };
        const auto ramp = [&](uint32_t j)
        {
            for (int q = 0; q < kLanes / 4; ++q)
            {
                const __m128 ramped = _mm_min_ps(one, _mm_max_ps(zero, _mm_add_ps(level[q], increment[q])));
                level[q] = _mm_or_ps(_mm_and_ps(chosen[q], ramped), _mm_andnot_ps(chosen[q], level[q]));
                _mm_storeu_ps(laneRunVolume[j] + 4 * q, level[q]);
            }
        };
        const uint32_t sampleGap = std::min(eventGap, tickGap);
        // The voices whose levels the last joined envelope work left as those of the inputs as they
        // stood: up to the next one, nothing changes those inputs but the generators.
        uint32_t settled = 0;
        for (;;)
        {
            joined = active == (1u << kLanes) - 1u
                         ? rampRun<true>(level, increment, chosen, released, joined, most, laneRunVolume)
                         : rampRun<false>(level, increment, chosen, released, joined, most, laneRunVolume);
            // The sample after the plain ones joins the run as well where its only work is the
            // 4-sample envelope work of some of the run's voices (no event, no global work, no
            // voice's tick, and the same voices worked). That work reads nothing the render of the
            // samples before it writes, and writes nothing that render reads but the oscillator
            // levels and bus level sums: it runs ahead of that render, and where it would change
            // the levels, the samples before it are rendered first.
            const uint32_t k = joined + 1;
            if (tickAt != 0 || joined != plain || k > sampleGap || k >= kMaxLaneRun)
                break;
            // The counters at sample k of the voices below the voice count (the worked ones among
            // them): the envelope work falls due on multiples of 4, the tick on multiples of 16.
            const __m128i ahead = _mm_set1_epi32(static_cast<int32_t>(k));
            uint32_t envelopeStep = 0, tickStep = 0, odd = 0, high = 0;
            for (int q = 0; q < kLanes; q += 4)
            {
                const __m128i at = _mm_add_epi32(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(timing.voiceCounter + q)), ahead);
                envelopeStep |=
                    maskBits(_mm_cmpeq_epi32(_mm_and_si128(at, _mm_set1_epi32(kEnvelopePeriod - 1)),
                                             _mm_setzero_si128()),
                             q);
                tickStep |= maskBits(_mm_cmpeq_epi32(_mm_and_si128(at, _mm_set1_epi32(kVoiceTickPeriod - 1)),
                                                     _mm_setzero_si128()),
                                     q);
                odd |= maskBits(_mm_slli_epi32(at, 31), q);
                high |= maskBits(_mm_slli_epi32(at, 30), q);
            }
            const uint32_t due = active & envelopeStep;
            if (due == 0 || (due & tickStep) != 0 || !releasedStayAbove())
                break;
            for (int q = 0; q < kLanes / 4; ++q)
                _mm_storeu_ps(volume + 4 * q, level[q]);
            if (!stepEnvelopeLanesKeepingLevels(due, kEnvelopePeriod, settled))
            {
                renderSamples(static_cast<int>(k));
                updateOscillatorLevelLanes(due);
            }
            settled = due;
            // The ramp of sample k from the outputs and increments the work left.
            for (int q = 0; q < kLanes / 4; ++q)
            {
                level[q] = _mm_loadu_ps(volume + 4 * q);
                increment[q] = _mm_loadu_ps(step + 4 * q);
            }
            ramp(k);
            joined = k;
            // The plain samples after it, up to the worked voices' next 4-sample work; a global
            // tick before that work falls inside the run as above (no envelope work joins after it).
            const uint32_t envelopeGap = k + samplesBeforeEnvelopeWork(active, odd, high);
            const uint32_t longest = kMaxLaneRun - 1;
            plain = std::min({envelopeGap, sampleGap, longest});
            if (tickGap < std::min({eventGap, envelopeGap, longest}) &&
                globalTickKeepsVoices(timing.sampleCounter + tickGap + 1))
            {
                tickAt = tickGap + 1;
                plain = std::min({envelopeGap, eventGap, longest});
            }
            most = plain;
        }
        if (tickAt != 0 && joined < plain)
        {
            // The run ends early: it ends before the tick then, which a full sample runs.
            plain = tickGap;
            joined = std::min(joined, tickGap);
            tickAt = 0;
        }
        // The counters of the voices below the voice count run on.
        const uint32_t counted = voicesBelow(notes.voiceCount);
        const __m128i steps = _mm_set1_epi32(static_cast<int32_t>(joined));
        for (int q = 0; q < kLanes; q += 4)
        {
            auto* counters = reinterpret_cast<__m128i*>(timing.voiceCounter + q);
            const __m128i taken = _mm_and_si128(steps, _mm_castps_si128(laneMask(counted, q)));
            _mm_storeu_si128(counters, _mm_add_epi32(_mm_loadu_si128(counters), taken));
        }
        std::copy(laneRunVolume[joined], laneRunVolume[joined] + kLanes, volume);
    }

    if (plain > 0)
        skipMidiCountdown(plain);

    const int samples = static_cast<int>(joined + 1);
    if (active != 0)
        renderSamples(samples);
    else
    {
        formClocks(samples);
        std::copy(fx.mixBus, fx.mixBus + kVoiceOutCount, laneRunMix[0]); // as the control work left it
    }
    finishLaneRun(samples, clocks, static_cast<int>(tickAt), left ? left + first : nullptr,
                  right ? right + first : nullptr);
    plainLeft = plain - joined;
    return joined + 1;
}

void SynthPlugin::enterRunSample(const FilterClock& clock, int steps)
{
    // What beginSample does on plain samples before their voices: the history rotation and the
    // counter (the bus is the run's row, and the render inputs are refreshed once the run is over).
    voices.biquadHistoryIndex = (voices.biquadHistoryIndex + steps) % 3;
    voices.historyCurrent = clock.historyCurrent;
    voices.historyPrevious = clock.historyPrevious;
    voices.historyOlder = clock.historyOlder;
    timing.sampleCounter = clock.sampleCounter;
}

bool SynthPlugin::globalTickKeepsVoices(uint32_t counter) const
{
    // The tick alone: no 128- or 1024-sample work on its sample, and no arpeggiator.
    if (counter % kGlobalModPeriod == 0)
        return false;
    const float* params = parameters.params;
    const float mode = params[kPlayModeParam] * kPlayModeFactor;
    if (dsp::boundedIndex(mode, kPlayModeArpeggiator + 1) >= static_cast<int32_t>(PlayMode::Sequencer) ||
        dsp::truncateToInt(mode) == kPlayModeArpeggiator)
        return false;
    // No step modulator steps in it, and what the run's voices read of it stays as it is: outside
    // the sequencer's play modes it sets the sequencer gain to 1, and the Global FM amount follows
    // its parameter.
    for (const uint8_t inUse : matrix.stepSeqInUse)
        if (inUse)
            return false;
    return std::bit_cast<uint32_t>(sequencerOut.seqVoiceGain) == std::bit_cast<uint32_t>(1.0f) &&
           std::bit_cast<uint32_t>(global.globalFmAmount) ==
               std::bit_cast<uint32_t>(2.0f * params[kGlobalFmParam] * 4096.0f);
}

void SynthPlugin::finishLaneRun(int samples, const FilterClock* clocks, int tickAt, float* left, float* right)
{
    const float* params = parameters.params;
    if (engine.routing.fxType[0] == kNoneFxType && engine.routing.fxType[1] == kNoneFxType &&
        !(params[kEqualizerParam] >= 0.5f))
    {
        int at = 0; // the sample the state stands at
        if (tickAt > 0)
        {
            finishPlainOutputRun(0, tickAt, left, right);
            enterRunSample(clocks[tickAt], tickAt);
            at = tickAt;
            tickGlobalControl();
        }
        finishPlainOutputRun(at, samples - at, left, right);
        if (samples - 1 > at)
            enterRunSample(clocks[samples - 1], samples - 1 - at);
        // The context as the last sample's slots would have left it.
        refreshEffectSampleContext(clocks[samples - 1]);
    }
    else
        for (int j = 0; j < samples; ++j)
        {
            if (j > 0)
                enterRunSample(clocks[j], 1);
            if (j == tickAt && j > 0)
                tickGlobalControl();
            std::copy(laneRunMix[j], laneRunMix[j] + kVoiceOutCount, fx.mixBus);
            float outL, outR;
            finishSampleAt(clocks[j], outL, outR);
            if (left)
                left[j] = outL;
            if (right)
                right[j] = outR;
        }
    if (samples > 1)
    {
        // What refreshRenderInputs would change on the last sample: only the counter and clock.
        renderInputs.oscillators.sampleCounter = timing.sampleCounter;
        renderInputs.filterClock = clocks[samples - 1];
    }
}

void SynthPlugin::finishPlainOutputRun(int first, int samples, float* left, float* right)
{
    // finishSample with both slots "None" and the equaliser off on the run's rows, two samples at
    // a time: each slot puts its factor on its pair, the pairs meet as the routing says, the master
    // gain and the clipper follow, lanes 0 and 1 the left and right of sample j, lanes 2 and 3
    // those of sample j + 1, in the same operations in the same order (an odd last sample is
    // paired with itself).
    if (samples <= 0)
        return;
    const __m128 factorA = _mm_set1_ps(noneSlotFactor(fx.slots[0]));
    const __m128 factorB = _mm_set1_ps(noneSlotFactor(fx.slots[1]));
    const __m128 masterGain = _mm_set1_ps(global.masterGain);
    const bool serial = parameters.params[kFxRoutingParam] >= 0.5f;
    __m128 sendA = _mm_setzero_ps(), sendB = _mm_setzero_ps(), out = _mm_setzero_ps();
    float* const leftAt = left ? left + first : nullptr;
    float* const rightAt = right ? right + first : nullptr;
    for (int j = 0; j < samples; j += 2)
    {
        const float* rowJ = laneRunMix[first + j];
        const float* rowK = laneRunMix[first + (j + 1 < samples ? j + 1 : j)];
        const __m128 sendsJ = _mm_loadu_ps(rowJ + kFxALeft); // A left, A right, B left, B right
        const __m128 sendsK = _mm_loadu_ps(rowK + kFxALeft);
        const __m128 dry =
            _mm_castpd_ps(_mm_unpacklo_pd(_mm_load_sd(reinterpret_cast<const double*>(rowJ + kDryLeft)),
                                          _mm_load_sd(reinterpret_cast<const double*>(rowK + kDryLeft))));
        sendA = _mm_mul_ps(_mm_movelh_ps(sendsJ, sendsK), factorA);
        sendB = _mm_movehl_ps(sendsK, sendsJ);
        if (serial)
        {
            // FX A is heard only through FX B.
            sendB = _mm_mul_ps(_mm_add_ps(sendB, sendA), factorB);
            out = _mm_mul_ps(_mm_add_ps(dry, sendB), masterGain);
        }
        else
        {
            sendB = _mm_mul_ps(sendB, factorB);
            out = _mm_mul_ps(_mm_add_ps(_mm_add_ps(dry, sendA), sendB), masterGain);
        }
        // Samples j and j + 1: the lefts of both to the left output, the rights to the right one.
        const __m128 clipped = softClipFour(out);
        const __m128 lefts = _mm_shuffle_ps(clipped, clipped, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 rights = _mm_shuffle_ps(clipped, clipped, _MM_SHUFFLE(3, 1, 3, 1));
        if (j + 1 < samples)
        {
            if (leftAt)
                _mm_storel_pi(reinterpret_cast<__m64*>(leftAt + j), lefts);
            if (rightAt)
                _mm_storel_pi(reinterpret_cast<__m64*>(rightAt + j), rights);
        }
        else
        {
            if (leftAt)
                _mm_store_ss(leftAt + j, lefts);
            if (rightAt)
                _mm_store_ss(rightAt + j, rights);
        }
    }
    // The buses and the output pair as the last sample leaves them (lanes 2 and 3 of the last pair
    // hold the last sample either way).
    alignas(16) float last[3][4];
    _mm_store_ps(last[0], sendA);
    _mm_store_ps(last[1], sendB);
    _mm_store_ps(last[2], out);
    float* bus = fx.mixBus;
    bus[kFxALeft] = last[0][2];
    bus[kFxARight] = last[0][3];
    bus[kFxBLeft] = last[1][2];
    bus[kFxBRight] = last[1][3];
    bus[kDryLeft] = laneRunMix[first + samples - 1][kDryLeft];
    bus[kDryRight] = laneRunMix[first + samples - 1][kDryRight];
    fx.outLeft = last[2][2];
    fx.outRight = last[2][3];
}

uint32_t SynthPlugin::plainSamplesBeforeEvents() const
{
    uint32_t plain = renderRunLimit > 1 ? static_cast<uint32_t>(renderRunLimit - 1) : 0;
    // The next due event: an entry counting d is performed at the (d + 1)-th sample from here, so
    // the d samples before it only count it down.
    midi.forEachQueued(
        [&](const VstMidiEvent& entry)
        {
            const int32_t d = entry.deltaFrames;
            plain = std::min(plain, d > 0 ? static_cast<uint32_t>(d) : 0u);
        });
    return plain;
}

uint32_t SynthPlugin::laneVoiceGap() const
{
    // The voices worked on the full sample stand for those worked after it: the same voices but
    // for released ones that fell below the sounding level on it, which can only cut the run
    // sooner. The fewest samples before a counter's next multiple of 4 belong to the largest
    // remainder among the voices.
    return samplesBeforeEnvelopeWork(laneSchedule.worked, laneSchedule.remainderOne,
                                     laneSchedule.remainderTwo);
}

uint32_t SynthPlugin::plainSamplesAhead() const
{
    // The next global tick (the 128- and 1024-sample work falls on multiples of 16 too).
    uint32_t plain =
        std::min(plainSamplesBeforeEvents(), samplesBeforeMultiple(timing.sampleCounter, kGlobalTickPeriod));
    // The next 4-sample work of a worked voice. A voice that is not worked stays so until an event
    // or a tick changes its gate, and both end the run.
    const uint32_t worked =
        voicesBelow(notes.voiceCount) &
        (gateBits(notes.gate) | soundingBits(envelopes.envelopeOutput[kEnvelopeSlotVolume]));
    if (worked == 0 || plain == 0)
        return plain;
    uint32_t remainderOne = 0, remainderTwo = 0;
    for (int v = 0; v < kLanes; ++v)
    {
        remainderOne |= (timing.voiceCounter[v] & 1u) << v;
        remainderTwo |= ((timing.voiceCounter[v] >> 1) & 1u) << v;
    }
    return std::min(plain, samplesBeforeEnvelopeWork(worked, remainderOne, remainderTwo));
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
    finishSampleAt(
        FilterClock{voices.historyCurrent, voices.historyPrevious, voices.historyOlder, timing.sampleCounter},
        outL, outR);
}

void SynthPlugin::finishSampleAt(const FilterClock& clock, float& outL, float& outR)
{
    const float* params = parameters.params;
    float* bus = fx.mixBus;
    // Both slots read one context for the sample: its counter, position and filter histories.
    refreshEffectSampleContext(clock);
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
        runEqualizerStep(fx.eq, fx.outLeft, fx.outRight, clock.historyCurrent, clock.historyPrevious,
                         clock.historyOlder);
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
    renderVoiceLanes(voicePath, renderInputs, laneTargets, laneSnapshot, active);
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
    // voices' control work, so every voice of the sample draws the same count (none without a
    // noise oscillator).
    const bool mayDraw = oscillatorsMayDraw(renderInputs.oscillators);
    const int draws = mayDraw ? oscillatorRandomDraws(renderInputs.oscillators) : 0;

    // Which voices are worked and which control work falls due for each (the counters run for all
    // voices below the voice count), four lanes at a time.
    const float* levels = envelopes.envelopeOutput[kEnvelopeSlotVolume];
    const __m128i count = _mm_set1_epi32(voiceCount);
    uint32_t counted = 0, envelopeStep = 0, tickStep = 0, modulationStep = 0, odd = 0, high = 0;
    for (int q = 0; q < kLanes; q += 4)
    {
        auto* counters = reinterpret_cast<__m128i*>(timing.voiceCounter + q);
        const __m128i below = _mm_cmpgt_epi32(count, _mm_setr_epi32(q, q + 1, q + 2, q + 3)); // -1 or 0
        const __m128i counter = _mm_sub_epi32(_mm_loadu_si128(counters), below);
        _mm_storeu_si128(counters, counter);
        const auto multipleOf = [&counter](uint32_t period)
        {
            const __m128i rest = _mm_and_si128(counter, _mm_set1_epi32(static_cast<int32_t>(period - 1)));
            return _mm_cmpeq_epi32(rest, _mm_setzero_si128());
        };
        counted |= maskBits(below, q);
        odd |= maskBits(_mm_slli_epi32(counter, 31), q);  // bit 0 of the counter
        high |= maskBits(_mm_slli_epi32(counter, 30), q); // bit 1
        envelopeStep |= maskBits(multipleOf(kEnvelopePeriod), q);
        tickStep |= maskBits(multipleOf(kVoiceTickPeriod), q);
        modulationStep |= maskBits(multipleOf(kVoiceModPeriod), q);
    }
    const uint32_t active = counted & (gateBits(notes.gate) | soundingBits(levels));
    laneSchedule = {active, odd, high, mayDraw};
    const uint32_t envelopesDue = full ? active & envelopeStep : 0u;
    const uint32_t ticksDue = envelopesDue & tickStep;
    const uint32_t modulationDue = ticksDue & modulationStep;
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
    for (uint32_t work = perVoiceWork; work != 0; work &= work - 1)
    {
        const int v = std::countr_zero(work);
        const uint32_t bit = 1u << v;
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
                    // Up to the next voice whose update passes its own amounts on.
                    const uint32_t later = modulationDue & ~((bit << 1) - 1u);
                    const int end = later != 0 ? std::countr_zero(later) : kLanes;
                    for (int n = 0; n < kOscillators; ++n)
                        for (int u = v; u < end; ++u)
                            laneSnapshot.shapingAmount[n][u] = voiceModulationState.shapingAmount[n];
                }
            }
        }
        for (int d = 0; d < draws; ++d)
            laneSnapshot.draws[d][v] = random.next();
    }
    matrixPlanActive = false;
    // Where the modulation updates left every voice the amounts they left shared (the usual case:
    // amounts without per-voice modulation), the voices' amounts on the plain samples after this
    // one are those the lanes hold: such samples may join this sample's run.
    if (modulationDue != 0)
        laneSnapshotUniform =
            lanesHoldAmounts(laneSnapshot.shapingAmount, voiceModulationState.shapingAmount);
    // Each worked voice's volume ramp: it reads only the voice's own envelope output, which its
    // control work above has left for this sample.
    rampVolumes(envelopes.envelopeOutput[kEnvelopeSlotVolume],
                envelopes.envelopeIncrement[kEnvelopeSlotVolume], active,
                envelopes.envelopeOutput[kEnvelopeSlotVolume]);
    return active;
}
