#pragma once
// What the lane render does after the oscillators, written once and compiled for each instruction
// set (included only by the translation units compiled for one; internal linkage): the sends, the
// filters, the filter levels and pans and the dry gains across the 16 lanes, each lane as
// renderVoice does it for its voice. The loops are plain element-wise arithmetic in voice order.

#include "voice/VoiceLanes.h"

#include <cstring>
#include <immintrin.h>

namespace
{
using FilterLaneRunStep = void (*)(FilterBank& bank, int first, int count, int samples, const float* input,
                                   int stride, const float* gain, const FilterClock* clocks, float* output);
using SerialFilterLaneRunStep = bool (*)(FilterBank& bank, int samples, const SerialFilterRun& run);
// The serial form of the filters a path has (SerialForm of its step), or none (NoSerialForm).
struct NoSerialForm
{
    static constexpr bool exists = false;
    static bool run(FilterBank&, int, const SerialFilterRun&) { return false; }
};
template <SerialFilterLaneRunStep Step> struct SerialForm
{
    static constexpr bool exists = true;
    static bool run(FilterBank& bank, int samples, const SerialFilterRun& r) { return Step(bank, samples, r); }
};
static_assert(kOscEpsilon == kFilterEpsilon, "the serial filters add the epsilon the finish stage names");

// The six voiceOut rows of the lanes as renderVoice forms them after its oscillators: the sums are
// formed in the outputs themselves (the dry pair is scaled by its gains last), so that no copy of
// them goes through the stack.
struct LaneSums
{
    float *dryL, *dryR;
    float *fxAL, *fxAR;
    float *fxBL, *fxBR;
};

LaneSums sumsOf(VoiceLaneOutputs& outputs)
{
    float(*voiceOut)[kLanes] = outputs.voiceOut;
    return {voiceOut[0], voiceOut[1], voiceOut[2], voiceOut[3], voiceOut[4], voiceOut[5]};
}

// Eight lanes in one register of the compiler's generic vectors (the translation unit's instruction
// set has them), so that the element-wise loops below are vector code whatever the compiler proves of
// their pointers. Each operation is the IEEE single-precision one, lane by lane.
typedef float LaneEight __attribute__((vector_size(32)));
constexpr int kLaneEight = 8;

inline LaneEight loadEight(const float* p)
{
    LaneEight v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeEight(float* p, LaneEight v)
{
    std::memcpy(p, &v, sizeof v);
}

// f(l) for the first lane l of each group of eight.
template <class F> inline void forEights(F&& f)
{
    for (int l = 0; l < kLanes; l += kLaneEight)
        f(l);
}

bool rendersLane(uint32_t activeMask, int l)
{
    return ((activeMask >> l) & 1u) != 0;
}

// All ones in the lanes of the eight from first whose bit is set in activeMask, zeros elsewhere.
inline LaneEight laneMaskOf(uint32_t activeMask, int first)
{
    const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i bits = _mm256_set1_epi32(static_cast<int32_t>((activeMask >> first) & 0xFFu));
    return reinterpret_cast<LaneEight>(_mm256_cmpeq_epi32(_mm256_and_si256(bits, laneBit), laneBit));
}

// v where mask is all ones, +0 where it is all zeros.
inline LaneEight maskedEight(LaneEight mask, LaneEight v)
{
    return reinterpret_cast<LaneEight>(
        _mm256_and_ps(reinterpret_cast<__m256>(mask), reinterpret_cast<__m256>(v)));
}

// The gains of one filter's lanes for a run, where a lane that does not render takes gain 0, which
// leaves its state, and keeps its output, as an instance not run does (in the bank and in every row
// the filter's outputs go to). The gains are formed and stored eight lanes at a time, so that the
// kernel's vector loads of them take the stored values at once rather than waiting for single floats
// to reach the cache.
struct FilterLaneGate
{
    alignas(32) float gain[kLanes];
    alignas(32) float kept[kLanes];
    const float* gains; // the gains to run with: the given ones where every lane renders
    bool everyLane;

    FilterLaneGate(const FilterBank& bank, int first, const float* given, uint32_t activeMask)
    {
        constexpr uint32_t kAllLanes = (1u << kLanes) - 1u;
        everyLane = (activeMask & kAllLanes) == kAllLanes;
        gains = given;
        if (everyLane)
            return;
        forEights(
            [&](int l)
            {
                storeEight(gain + l, maskedEight(laneMaskOf(activeMask, l), loadEight(given + l)));
                storeEight(kept + l, loadEight(bank.output + first + l));
            });
        gains = gain;
    }

    // Puts back the outputs of the lanes that do not render, in the bank and in samples rows of
    // outputs.
    void restore(FilterBank& bank, int first, uint32_t activeMask, int samples,
                 float (*outputs)[kLanes]) const
    {
        if (everyLane)
            return;
        for (int l = 0; l < kLanes; ++l)
            if (!rendersLane(activeMask, l))
            {
                bank.output[first + l] = kept[l];
                for (int s = 0; s < samples; ++s)
                    outputs[s][l] = kept[l];
            }
    }
};

// One filter across the lanes over the samples of a run (rows of kLanes), gated as FilterLaneGate
// says.
template <FilterLaneRunStep Run>
void runFilterLanes(FilterBank& bank, int first, int samples, const float (*input)[kLanes], const float* gain,
                    uint32_t activeMask, const FilterClock* clocks, float (*filtered)[kLanes])
{
    const FilterLaneGate gate(bank, first, gain, activeMask);
    Run(bank, first, kLanes, samples, input[0], kLanes, gate.gains, clocks, filtered[0]);
    gate.restore(bank, first, activeMask, samples, filtered);
}

// A filter's levelled and panned output into the pair its destination names. Inlined: the six
// pointers of o passed by value would go through the stack in pieces of another width than they were
// written in, which holds back the loads until the stores reach the cache.
[[gnu::always_inline]] inline void levelAndSendLanes(const float* filtered, const float* level,
                                                     const float* panLeft, const float* panRight,
                                                     int32_t destination, LaneSums o)
{
    LaneEight left[kLanes / kLaneEight], right[kLanes / kLaneEight];
    forEights(
        [&](int l)
        {
            const LaneEight y = loadEight(filtered + l) * loadEight(level + l) + kFilterEpsilon;
            left[l / kLaneEight] = loadEight(panLeft + l) * y + kFilterEpsilon;
            right[l / kLaneEight] = loadEight(panRight + l) * y + kFilterEpsilon;
        });
    forFilterDestination(destination, o,
                         [&left, &right](float* sumLeft, float* sumRight)
                         {
                             forEights(
                                 [&](int l)
                                 {
                                     storeEight(sumLeft + l, loadEight(sumLeft + l) + left[l / kLaneEight]);
                                     storeEight(sumRight + l,
                                                loadEight(sumRight + l) + right[l / kLaneEight]);
                                 });
                         });
}

// One effect send across the lanes: its own bus and the bus feeding both sends, on the dry pans;
// zero when no oscillator is routed to the send.
[[gnu::always_inline]] inline void sendLanes(const VoiceRenderInputs& in, bool inUse, const float* own,
                                             const float* both, float* left, float* right)
{
    if (!inUse)
    {
        forEights(
            [&](int l)
            {
                storeEight(left + l, LaneEight{});
                storeEight(right + l, LaneEight{});
            });
        return;
    }
    forEights(
        [&](int l)
        {
            const LaneEight s = loadEight(own + l) + loadEight(both + l);
            storeEight(left + l, loadEight(in.dryPanLeft + l) * s + kOscEpsilon);
            storeEight(right + l, loadEight(in.dryPanRight + l) * s + kOscEpsilon);
        });
}

// What renderVoice does after the oscillators, across the lanes, for samples (1..kMaxLaneRun)
// consecutive samples of the same inputs: the sends, the filters (sample s with clocks[s]), the levels
// and pans, the dry gains; buses[s] is sample s's oscillator buses, outputs[s] receives its values.
// Each filter runs through all the samples at once (its state is its own, and the samples' sums do
// not meet), so that the next sample's work of a filter need not wait for the other filter; in
// series, where the path has a serial form (Serial) that covers the filters, both step each sample in
// one loop instead. Every lane of every sample gets the operations of renderVoice in their order.
template <FilterLaneRunStep Run, class Serial = NoSerialForm>
void finishVoiceLanesWith(const VoiceRenderInputs& in, FilterBank& filters,
                          const float (*buses)[kVoiceBuses][kLanes], const FilterClock* clocks, int samples,
                          uint32_t activeMask, VoiceLaneOutputs* outputs)
{
    const auto& busLevel = in.voiceBusLevel;
    const bool filtersRun = in.filterAInUse || in.filterBInUse;
    LaneEight dryGainLeft[kLanes / kLaneEight], dryGainRight[kLanes / kLaneEight];
    forEights(
        [&](int l)
        {
            dryGainLeft[l / kLaneEight] = loadEight(in.dryGainLeft + l) + kOscEpsilon;
            dryGainRight[l / kLaneEight] = loadEight(in.dryGainRight + l) + kOscEpsilon;
        });
    for (int s = 0; s < samples; ++s)
    {
        const float(*bus)[kLanes] = buses[s];
        const LaneSums o = sumsOf(outputs[s]);
        // Without filters the dry pair is the dry bus scaled by its gains at once.
        forEights(
            [&](int l)
            {
                const LaneEight dry = loadEight(bus[kBusDry] + l);
                storeEight(o.dryL + l, filtersRun ? dry : dry * dryGainLeft[l / kLaneEight]);
                storeEight(o.dryR + l, filtersRun ? dry : dry * dryGainRight[l / kLaneEight]);
            });
        sendLanes(in, in.fxAInUse, bus[kBusFxA], bus[kBusFxAB], o.fxAL, o.fxAR);
        sendLanes(in, in.fxBInUse, bus[kBusFxB], bus[kBusFxAB], o.fxBL, o.fxBR);
    }
    if (!filtersRun)
        return;

    const bool serial = in.oscillators.params[kFilterModeParam] >= 0.5f;
    alignas(64) float input[kMaxLaneRun][kLanes];
    alignas(64) float filtered[kMaxLaneRun][kLanes];
    float gainA[kLanes], gainB[kLanes];
    // The sum of two buses (or bus levels) of each lane into to.
    const auto sumOfTwo = [](float* to, const float* a, const float* b)
    { forEights([&](int l) { storeEight(to + l, loadEight(a + l) + loadEight(b + l)); }); };
    sumOfTwo(gainA, busLevel[kBusFilterA], busLevel[kBusFilterAB]);
    for (int s = 0; s < samples; ++s)
        sumOfTwo(input[s], buses[s][kBusFilterA], buses[s][kBusFilterAB]);
    if (!serial)
    {
        if (in.filterAInUse)
        {
            runFilterLanes<Run>(filters, kFilterAFirst, samples, input, gainA, activeMask, clocks, filtered);
            for (int s = 0; s < samples; ++s)
                levelAndSendLanes(filtered[s], &in.filterOutLevel[kFilterAFirst], in.filterAPanLeft,
                                  in.filterAPanRight, in.filterADestination, sumsOf(outputs[s]));
        }
        if (in.filterBInUse)
        {
            sumOfTwo(gainB, busLevel[kBusFilterB], busLevel[kBusFilterAB]);
            for (int s = 0; s < samples; ++s)
                sumOfTwo(input[s], buses[s][kBusFilterB], buses[s][kBusFilterAB]);
            runFilterLanes<Run>(filters, kFilterBFirst, samples, input, gainB, activeMask, clocks, filtered);
            for (int s = 0; s < samples; ++s)
                levelAndSendLanes(filtered[s], &in.filterOutLevel[kFilterBFirst], in.filterBPanLeft,
                                  in.filterBPanRight, in.filterBDestination, sumsOf(outputs[s]));
        }
    }
    else
    {
        forEights(
            [&](int l)
            {
                storeEight(gainB + l, loadEight(busLevel[kBusFilterA] + l) +
                                          loadEight(busLevel[kBusFilterB] + l) +
                                          loadEight(busLevel[kBusFilterAB] + l));
            });
        // Both filters in one loop where the path has the serial form and it covers their types, else
        // one after the other.
        bool ran = false;
        if constexpr (Serial::exists)
        {
            const FilterLaneGate gateA(filters, kFilterAFirst, gainA, activeMask);
            const FilterLaneGate gateB(filters, kFilterBFirst, gainB, activeMask);
            const SerialFilterRun serialRun{input[0],
                                            kLanes,
                                            gateA.gains,
                                            gateB.gains,
                                            &in.filterOutLevel[kFilterAFirst],
                                            buses[0][kBusFilterB],
                                            buses[0][kBusFilterAB],
                                            kVoiceBuses * kLanes,
                                            clocks,
                                            filtered[0]};
            ran = Serial::run(filters, samples, serialRun);
            if (ran)
            {
                gateA.restore(filters, kFilterAFirst, activeMask, 0, filtered);
                gateB.restore(filters, kFilterBFirst, activeMask, samples, filtered);
            }
        }
        if (!ran)
        {
            runFilterLanes<Run>(filters, kFilterAFirst, samples, input, gainA, activeMask, clocks, filtered);
            for (int s = 0; s < samples; ++s)
                forEights(
                    [&](int l)
                    {
                        storeEight(input[s] + l, loadEight(filtered[s] + l) *
                                                         loadEight(&in.filterOutLevel[kFilterAFirst + l]) +
                                                     kOscEpsilon + loadEight(buses[s][kBusFilterB] + l) +
                                                     loadEight(buses[s][kBusFilterAB] + l));
                    });
            runFilterLanes<Run>(filters, kFilterBFirst, samples, input, gainB, activeMask, clocks, filtered);
        }
        for (int s = 0; s < samples; ++s)
            levelAndSendLanes(filtered[s], &in.filterOutLevel[kFilterBFirst], in.filterBPanLeft,
                              in.filterBPanRight, in.filterBDestination, sumsOf(outputs[s]));
    }

    for (int s = 0; s < samples; ++s)
    {
        const LaneSums o = sumsOf(outputs[s]);
        forEights(
            [&](int l)
            {
                storeEight(o.dryL + l, loadEight(o.dryL + l) * dryGainLeft[l / kLaneEight]);
                storeEight(o.dryR + l, loadEight(o.dryR + l) * dryGainRight[l / kLaneEight]);
            });
    }
}

// The eight rows r[0..7] of an 8 x 8 block become its eight columns: r[i][j] = the old r[j][i].
inline void transposeEight(__m256 (&r)[8])
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// The mix of one sample (mixVoiceLanes): the products of every voice's six outputs and its gain,
// formed eight voices at a time and turned into one column per voice, so that one vector sum adds a
// voice's six products to the six sums, voice after voice. A voice outside activeMask adds +0, which
// leaves a sum as it is: a sum that starts from +0 is never -0.
inline void mixVoiceLanesWith(const VoiceLaneOutputs& outputs, const float* volume, const float* velocity,
                              float seqGain, uint32_t activeMask, float (&sums)[kVoiceOutCount])
{
    const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256 seq = _mm256_set1_ps(seqGain);
    __m256 total = _mm256_setzero_ps();
    for (int first = 0; first < kLanes; first += 8)
    {
        const __m256i bits = _mm256_set1_epi32(static_cast<int32_t>((activeMask >> first) & 0xFFu));
        const __m256 chosen =
            _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(bits, laneBit), laneBit));
        const __m256 gain = _mm256_mul_ps(
            _mm256_mul_ps(_mm256_loadu_ps(volume + first), _mm256_loadu_ps(velocity + first)), seq);
        __m256 r[8];
        for (int k = 0; k < kVoiceOutCount; ++k)
            r[k] = _mm256_and_ps(_mm256_mul_ps(_mm256_loadu_ps(&outputs.voiceOut[k][first]), gain), chosen);
        for (int k = kVoiceOutCount; k < 8; ++k)
            r[k] = _mm256_setzero_ps();
        transposeEight(r);
        for (int v = 0; v < 8; ++v)
            total = _mm256_add_ps(total, r[v]);
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, total);
    for (int k = 0; k < kVoiceOutCount; ++k)
        sums[k] = lanes[k];
}
// The mix of a run (mixVoiceLaneRun): per sample the products formed and turned into columns as
// mixVoiceLanesWith does, the rows read in mix row order so that the columns' sums come out in it,
// and each sample's eight sums stored at once into its row (the two spare entries included). The
// transposition leaves the columns' spare entries 6 and 7 as they fall (products of another voice)
// rather than clearing them, and where every voice is in the mask the products are not masked. The
// samples do not depend on one another, so their additions overlap.
inline void mixVoiceLaneRunWith(const VoiceLaneOutputs* outputs, const float (*volume)[kLanes],
                                const float* velocity, float seqGain, uint32_t activeMask, int samples,
                                float (*rows)[kMixRowSize])
{
    constexpr int kRowOutput[kVoiceOutCount] = {2, 3, 4, 5, 0, 1}; // the voiceOut entry of each row entry
    const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256 seq = _mm256_set1_ps(seqGain);
    const bool everyVoice = (activeMask & 0xFFFFu) == 0xFFFFu;
    __m256 chosen[2];
    __m256 voiceVelocity[2];
    for (int half = 0; half < 2; ++half)
    {
        const __m256i bits = _mm256_set1_epi32(static_cast<int32_t>((activeMask >> (8 * half)) & 0xFFu));
        chosen[half] = _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(bits, laneBit), laneBit));
        voiceVelocity[half] = _mm256_loadu_ps(velocity + 8 * half);
    }
    for (int s = 0; s < samples; ++s)
    {
        __m256 total = _mm256_setzero_ps();
        for (int half = 0; half < 2; ++half)
        {
            const int first = 8 * half;
            const __m256 gain =
                _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(volume[s] + first), voiceVelocity[half]), seq);
            __m256 r[kVoiceOutCount];
            for (int k = 0; k < kVoiceOutCount; ++k)
            {
                r[k] = _mm256_mul_ps(_mm256_loadu_ps(&outputs[s].voiceOut[kRowOutput[k]][first]), gain);
                if (!everyVoice)
                    r[k] = _mm256_and_ps(r[k], chosen[half]);
            }
            // transposeEight with rows 6 and 7 left out: entries 0..3 of voice v (and v + 4) from the
            // four-row stage, entries 4 and 5 from the pairs of rows 4 and 5.
            const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
            const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
            const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
            const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
            const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]); // voices 0, 1 (4, 5 above)
            const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]); // voices 2, 3 (6, 7 above)
            const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
            const __m256 s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
            const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
            const __m256 s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
            const __m256 s5 = _mm256_permute_ps(t4, _MM_SHUFFLE(3, 2, 3, 2));
            const __m256 s7 = _mm256_permute_ps(t5, _MM_SHUFFLE(3, 2, 3, 2));
            const __m256 column[8] = {
                _mm256_permute2f128_ps(s0, t4, 0x20), _mm256_permute2f128_ps(s1, s5, 0x20),
                _mm256_permute2f128_ps(s2, t5, 0x20), _mm256_permute2f128_ps(s3, s7, 0x20),
                _mm256_permute2f128_ps(s0, t4, 0x31), _mm256_permute2f128_ps(s1, s5, 0x31),
                _mm256_permute2f128_ps(s2, t5, 0x31), _mm256_permute2f128_ps(s3, s7, 0x31)};
            for (int v = 0; v < 8; ++v)
                total = _mm256_add_ps(total, column[v]);
        }
        _mm256_storeu_ps(rows[s], total);
    }
}

#if defined(__AVX512F__)
// The mix of a run with 16-float registers: two samples side by side, sample j in the low eight
// floats and sample j + 1 in the high eight, so that each step of the transposition and each sum of
// a column serves both. An odd last sample is paired with itself and only its low half is stored.
inline void mixVoiceLaneRunWide(const VoiceLaneOutputs* outputs, const float (*volume)[kLanes],
                                const float* velocity, float seqGain, uint32_t activeMask, int samples,
                                float (*rows)[kMixRowSize])
{
    constexpr int kRowOutput[kVoiceOutCount] = {2, 3, 4, 5, 0, 1}; // the voiceOut entry of each row entry
    // The last stage of the transposition within each half: lanes 0..3 of a beside lanes 0..3 of b
    // (low), or lanes 4..7 of each (high), in both halves.
    const __m512i lowQuarters = _mm512_setr_epi32(0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
    const __m512i highQuarters =
        _mm512_setr_epi32(4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
    const __m512 seq = _mm512_set1_ps(seqGain);
    const __m512 voiceVelocity = _mm512_loadu_ps(velocity);
    // A voice outside the mask gives a product of +0.
    const auto chosen = static_cast<__mmask16>(activeMask & 0xFFFFu);
    for (int s = 0; s < samples; s += 2)
    {
        const int t = s + 1 < samples ? s + 1 : s;
        const __m512 gainS = _mm512_mul_ps(_mm512_mul_ps(_mm512_loadu_ps(volume[s]), voiceVelocity), seq);
        const __m512 gainT = _mm512_mul_ps(_mm512_mul_ps(_mm512_loadu_ps(volume[t]), voiceVelocity), seq);
        __m512 productS[kVoiceOutCount], productT[kVoiceOutCount];
        for (int k = 0; k < kVoiceOutCount; ++k)
        {
            productS[k] =
                _mm512_maskz_mul_ps(chosen, _mm512_loadu_ps(outputs[s].voiceOut[kRowOutput[k]]), gainS);
            productT[k] =
                _mm512_maskz_mul_ps(chosen, _mm512_loadu_ps(outputs[t].voiceOut[kRowOutput[k]]), gainT);
        }
        __m512 total = _mm512_setzero_ps();
        for (int half = 0; half < 2; ++half)
        {
            // Row k of this half: sample s's eight voices, then sample t's.
            __m512 r[kVoiceOutCount];
            for (int k = 0; k < kVoiceOutCount; ++k)
                r[k] = half == 0 ? _mm512_shuffle_f32x4(productS[k], productT[k], 0x44)
                                 : _mm512_shuffle_f32x4(productS[k], productT[k], 0xEE);
            const __m512 t0 = _mm512_unpacklo_ps(r[0], r[1]);
            const __m512 t1 = _mm512_unpackhi_ps(r[0], r[1]);
            const __m512 t2 = _mm512_unpacklo_ps(r[2], r[3]);
            const __m512 t3 = _mm512_unpackhi_ps(r[2], r[3]);
            const __m512 t4 = _mm512_unpacklo_ps(r[4], r[5]);
            const __m512 t5 = _mm512_unpackhi_ps(r[4], r[5]);
            const __m512 s0 = _mm512_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
            const __m512 s1 = _mm512_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
            const __m512 s2 = _mm512_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
            const __m512 s3 = _mm512_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
            // Rows 6 and 7 are +0: their part of the columns is the low half of t4, t5 and zeros.
            const __m512 zero = _mm512_setzero_ps();
            const __m512 s4 = _mm512_shuffle_ps(t4, zero, _MM_SHUFFLE(1, 0, 1, 0));
            const __m512 s5 = _mm512_shuffle_ps(t4, zero, _MM_SHUFFLE(3, 2, 3, 2));
            const __m512 s6 = _mm512_shuffle_ps(t5, zero, _MM_SHUFFLE(1, 0, 1, 0));
            const __m512 s7 = _mm512_shuffle_ps(t5, zero, _MM_SHUFFLE(3, 2, 3, 2));
            const __m512 column[8] = {
                _mm512_permutex2var_ps(s0, lowQuarters, s4),  _mm512_permutex2var_ps(s1, lowQuarters, s5),
                _mm512_permutex2var_ps(s2, lowQuarters, s6),  _mm512_permutex2var_ps(s3, lowQuarters, s7),
                _mm512_permutex2var_ps(s0, highQuarters, s4), _mm512_permutex2var_ps(s1, highQuarters, s5),
                _mm512_permutex2var_ps(s2, highQuarters, s6), _mm512_permutex2var_ps(s3, highQuarters, s7)};
            for (int v = 0; v < 8; ++v)
                total = _mm512_add_ps(total, column[v]);
        }
        _mm256_storeu_ps(rows[s], _mm512_castps512_ps256(total));
        if (t != s)
            _mm256_storeu_ps(rows[t], _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(total), 1)));
    }
}
#endif
} // namespace
