#pragma once
// The oscillator stage of the lane render, written once over a lane type V of dsp/Lanes.h
// (Avx512Lanes: one chunk of 16 voices; Avx2Lanes: two chunks of 8). Included only by the
// translation units compiled for an instruction set; everything here has internal linkage.
//
// Per chunk of voices, the six oscillators run in A..F order exactly as renderOscA, renderOscB and
// renderOsc do per voice: the same operations in the same order in every lane, the conversions
// through double with the saturating truncation, the table reads one entry per lane. A lane whose
// voice does not render this sample computes too (every table index is masked into its table), but
// none of its state is stored.
//
// A call renders one or more consecutive samples whose inputs are the same (the caller runs no
// control work between them). The oscillators' state (phases, outputs, Over-Filter memories) is
// held in registers across the samples and stored once at the end; the buses are stored per sample.

#include "params/ParameterIndices.h"
#include "voice/Oscillators.h"
#include "voice/VoiceLanes.h"

namespace
{
enum class LaneMode
{
    None, // oscillator A: no FM input
    Fm,
    Ring,
    Sync,
};

constexpr int kLaneWaveKindsPerMode = 3;   // none, PD, WS
constexpr int kLaneWarpedKindsPerMode = 6; // the three, then with the symmetry warp
constexpr int kLaneModes = 3;
constexpr int kLaneWaveShaping = 2;
constexpr int kSlotPhaseShift = 11;          // one wave slot entry is 2048 phase units
constexpr float kLaneWarpMiddle = 2047.995f; // the float 2047.9949951171875
constexpr int kMaxLaneSubSteps = 4;          // oversampling 1, 2 or 4

template <class V> struct OscillatorLanes
{
    using F = typename V::F;
    using I = typename V::I;
    using M = typename V::M;

    OscillatorLanes(const OscillatorLaneJob& j, OscillatorState& s, int first, M rendering)
        : job(j), st(s), o(first), active(rendering), draw(0),
          // The Over-Filter: one-pole smoothing at the oversampled rate, y = g x + (1 - g) y', g = 0..0.5.
          overFilterOn(j.params[kOverFilterParam] > 0.5f),
          overFilterGain(V::setF(j.params[kOverFilterFreqParam] * 0.5f)),
          overFilterKeep(V::setF(1.0f - j.params[kOverFilterFreqParam] * 0.5f))
    {
    }

    const OscillatorLaneJob& job;
    OscillatorState& st;
    int o;        // first voice of the chunk
    M active;     // the chunk's voices that render
    int draw;     // the next of the chunk's pre-drawn values
    bool overFilterOn;
    F overFilterGain, overFilterKeep;
    M wrappedA{}; // the lanes in which oscillator A wrapped this sample
    // Left uninitialised on purpose (load() and runSample() set them).
    F out[kOscCount];    // the latest outputs
    I phase[kOscCount];  // the phases
    F memory[kOscCount]; // the Over-Filter memories
    F bus[kVoiceBuses];

    void load()
    {
        for (int n = 0; n < kOscCount; ++n)
        {
            out[n] = V::loadF(&st.output[n][o]);
            phase[n] = V::loadI(&st.phase[n][o]);
            memory[n] = V::loadF(&st.overFilterState[n][o]);
        }
    }

    // The state of the rendering lanes back into the oscillator state, after the last sample (the
    // caller stores the last sample's buses). An oscillator that did not render kept the values
    // load() read.
    void store()
    {
        for (int n = 0; n < kOscCount; ++n)
        {
            V::storeF(&st.output[n][o], active, out[n]);
            V::storeI(&st.phase[n][o], active, phase[n]);
            V::storeF(&st.overFilterState[n][o], active, memory[n]);
        }
        V::storeFlags(&st.oscAWrapped[o], active, wrappedA);
    }

    // The phase moves by one sample: phaseIncrement << oversampleShift, wrapped to 23 bits.
    I advancedPhase(int osc) const
    {
        const I step = V::shiftLeft(V::loadI(&job.phaseIncrement[osc][o]), job.oversampleShift & 31);
        return V::andI(V::addI(phase[osc], step), static_cast<int32_t>(kPhaseMask));
    }

    F nextDraw01()
    {
        const F r = V::toFloat(V::loadI(&job.draws[draw++][o]));
        return V::div(r, V::setF(32767.0f));
    }

    void setOutput(int osc, F value)
    {
        out[osc] = value;
        const int32_t b = job.carrierBus[osc];
        if (b >= 0)
            bus[b] = V::add(bus[b], value);
    }

    // The work of one oscillator is split in two: begin (the phase, the start offset and the table
    // reads of all sub-steps, or the noise value) and finish (the Over-Filter chain, the sum, the
    // output and the bus). Oscillators that do not feed one another in this sample begin one after
    // the other and then finish in order, so the table reads of several oscillators are in flight
    // together; begin and finish each keep the oscillators' order, which keeps the order of the
    // random draws and of every bus sum.
    enum class Work
    {
        Nothing,
        Noise,
        Wave,
    };
    struct Pending
    {
        Work work;
        LaneMode mode;
        F fmIn;
        F value;               // the noise value
        F x[kMaxLaneSubSteps]; // the sub-steps' values
    };
    Pending pending[kOscCount];

    // The table reads of the sub-steps from start offset p, as sumSubSteps of the scalar path
    // reads them (Count sub-steps, unrolled).
    template <bool Warp, int Shaping, int Count> void reads(int osc, I p, F* x)
    {
        const I increment = V::loadI(&job.phaseIncrement[osc][o]);
        const F epsilon = V::setF(kOscEpsilon);
        F amount{}, drive{}, breakpoint{}, slopeLow{}, slopeHigh{};
        if constexpr (Shaping > 0)
            amount = V::loadF(&job.shapingAmount[osc][o]);
        if constexpr (Shaping == kLaneWaveShaping)
            drive = V::loadF(&job.wsDrive[osc][o]);
        if constexpr (Warp)
        {
            breakpoint = V::loadF(&job.pdBreakpoint[osc][o]);
            slopeLow = V::loadF(&job.pdSlopeLow[osc][o]);
            slopeHigh = V::loadF(&job.pdSlopeHigh[osc][o]);
        }
        const float* wave = job.wave[osc];
        const int32_t* shaper = job.shaper[osc];
        for (int k = 0; k < Count; ++k)
        {
            p = V::andI(V::addI(p, increment), static_cast<int32_t>(kPhaseMask));
            I i = V::template shiftRight<kPhaseToSlotShift>(p);
            if constexpr (Warp)
            {
                const F fi = V::toFloat(i);
                const M high = V::greaterEqual(fi, breakpoint);
                const I above = V::template roundHalfUp<true>(V::mul(V::sub(fi, breakpoint), slopeHigh),
                                                              static_cast<double>(kLaneWarpMiddle));
                const I below = V::template roundHalfUp<false>(V::mul(fi, slopeLow), 0.0);
                i = V::andI(V::select(high, above, below), static_cast<int32_t>(kSlotIndexMask));
            }
            if constexpr (Shaping > 0)
            {
                const I target = V::readTable(shaper, i);
                const F towards = V::add(V::mul(V::toFloat(V::subI(target, i)), amount), epsilon);
                i = V::andI(V::addI(i, V::template roundHalfUp<false>(towards, 0.0)),
                            static_cast<int32_t>(kSlotIndexMask));
            }
            F value = V::readTable(wave, i);
            if constexpr (Shaping == kLaneWaveShaping)
            {
                const F position = V::add(V::mul(V::mul(drive, value), V::setF(2047.0f)), V::setF(2048.0f));
                const I j = V::andI(V::template roundHalfUp<false>(position, 0.0),
                                    static_cast<int32_t>(kSlotIndexMask));
                const F shaped = V::sub(V::mul(V::toFloat(V::readTable(shaper, j)), V::setF(1.0f / 2048.0f)),
                                        V::setF(1.0f));
                value = V::add(V::add(epsilon, value), V::mul(V::sub(shaped, value), amount));
            }
            x[k] = value;
        }
    }

    template <bool Warp, int Shaping> void readsFor(int osc, I p, F* x)
    {
        if (job.oversampleFactor == 1)
            reads<Warp, Shaping, 1>(osc, p, x);
        else if (job.oversampleFactor == 2)
            reads<Warp, Shaping, 2>(osc, p, x);
        else
            reads<Warp, Shaping, 4>(osc, p, x);
    }

    template <bool Warp> void readsOf(int shaping, int osc, I p, F* x)
    {
        if (shaping == 0)
            readsFor<Warp, 0>(osc, p, x);
        else if (shaping == 1)
            readsFor<Warp, 1>(osc, p, x);
        else
            readsFor<Warp, kLaneWaveShaping>(osc, p, x);
    }

    // A wave kind up to its reads: the phase step (phaseA: oscillator A's phase as its advance left
    // it, used instead of reading back the masked store) and the start offset.
    template <LaneMode Mode> void beginWave(int osc, bool warp, int shaping, I phaseA)
    {
        Pending& w = pending[osc];
        w.work = Work::Wave;
        w.mode = Mode;
        I p;
        if constexpr (Mode == LaneMode::None)
            p = phaseA;
        else
        {
            p = advancedPhase(osc);
            if constexpr (Mode == LaneMode::Sync)
                p = V::select(wrappedA, V::setI(0), p);
            phase[osc] = p;
        }
        const M feedback = V::andM(V::flags(&job.feedbackActive[osc][o]), active);
        if (!V::none(feedback))
        {
            F t = V::add(V::mul(V::loadF(&job.feedbackAmount[osc][o]), out[osc]), V::setF(kOscEpsilon));
            if constexpr (Mode == LaneMode::Fm || Mode == LaneMode::Sync)
                t = V::add(t, V::mul(V::setF(job.globalFmAmount), w.fmIn));
            const I offset = V::shiftLeft(V::template roundHalfUp<false>(t, 0.0), kSlotPhaseShift);
            p = V::select(feedback, V::addI(p, offset), p);
        }
        if (warp)
            readsOf<true>(shaping, osc, p, w.x);
        else
            readsOf<false>(shaping, osc, p, w.x);
    }

    void beginModulatedWave(int osc, int mode, bool warp, int shaping)
    {
        if (mode == 0)
            beginWave<LaneMode::Fm>(osc, warp, shaping, I{});
        else if (mode == 1)
            beginWave<LaneMode::Ring>(osc, warp, shaping, I{});
        else
            beginWave<LaneMode::Sync>(osc, warp, shaping, I{});
    }

    void beginNoise(int osc, int32_t kind)
    {
        Pending& w = pending[osc];
        w.work = Work::Noise;
        if (kind == kOscKindWhiteNoise)
        {
            const F u = nextDraw01();
            w.value = V::add(V::sub(u, V::setF(1.0f)), u);
            return;
        }
        F sum;
        if (job.pinkRowsDue == kPinkNoiseFullRefresh)
        {
            F total = V::zeroF();
            for (int r = 0; r < kPinkRows; ++r)
            {
                const F row = V::mul(nextDraw01(), V::setF(0.25f));
                V::storeF(&st.pinkRows[osc][r][o], active, row);
                total = V::add(total, row);
            }
            sum = V::add(total, V::mul(nextDraw01(), V::setF(0.25f)));
        }
        else
        {
            sum = V::loadF(&st.pinkSum[osc][o]);
            for (int r = 0; r < job.pinkRowsDue; ++r)
            {
                sum = V::sub(sum, V::loadF(&st.pinkRows[osc][r][o]));
                const F row = V::mul(nextDraw01(), V::setF(0.25f));
                V::storeF(&st.pinkRows[osc][r][o], active, row);
                sum = V::add(sum, row);
            }
        }
        V::storeF(&st.pinkSum[osc][o], active, sum);
        w.value = V::sub(sum, V::setF(1.0f));
    }

    // Oscillator A's phase advance (in every kind) and wrap, then its begin.
    void beginA()
    {
        constexpr int osc = 0;
        const I before = phase[osc];
        const I after = advancedPhase(osc);
        phase[osc] = after;
        wrappedA = V::greater(before, after);

        pending[osc].work = Work::Nothing;
        pending[osc].fmIn = V::zeroF();
        const int32_t kind = job.renderKind[osc];
        if (kind == kOscKindWhiteNoise || kind == kOscKindPinkNoise)
            beginNoise(osc, kind);
        else if (kind >= kOscKindFirstWave && kind < kOscKindFirstWave + kLaneWarpedKindsPerMode)
        {
            const int r = kind - kOscKindFirstWave;
            beginWave<LaneMode::None>(osc, r >= kLaneWaveKindsPerMode, r % kLaneWaveKindsPerMode, after);
        }
    }

    // B (osc 1, 21 kinds) and C..F (12 kinds): the FM input from the finished modulators, then begin.
    void beginModulated(int osc)
    {
        Pending& w = pending[osc];
        w.work = Work::Nothing;
        F fmIn = V::zeroF();
        for (int i = 0; i < kOscCount; ++i)
            if ((job.fmInputs[osc] >> i) & 1u)
                fmIn = V::add(fmIn, out[i]);
        w.fmIn = fmIn;
        const int32_t kind = job.renderKind[osc];
        if (kind == kOscKindWhiteNoise || kind == kOscKindPinkNoise)
        {
            beginNoise(osc, kind);
            return;
        }
        const int r = kind - kOscKindFirstWave;
        if (osc < kPwmOscCount)
        {
            if (r >= 0 && r < kLaneModes * kLaneWarpedKindsPerMode)
            {
                const int within = r % kLaneWarpedKindsPerMode;
                beginModulatedWave(osc, r / kLaneWarpedKindsPerMode, within >= kLaneWaveKindsPerMode,
                                   within % kLaneWaveKindsPerMode);
            }
        }
        else if (r >= 0 && r < kLaneModes * kLaneWaveKindsPerMode)
            beginModulatedWave(osc, r / kLaneWaveKindsPerMode, false, r % kLaneWaveKindsPerMode);
    }

    // The sum of the count sub-steps' values x, through the Over-Filter when it is on.
    F sumSubSteps(int osc, const F* x, int count)
    {
        F acc = V::zeroF();
        if (overFilterOn)
        {
            const F epsilon = V::setF(kOscEpsilon);
            F m = memory[osc];
            for (int k = 0; k < count; ++k)
            {
                m = V::add(V::add(V::mul(x[k], overFilterGain), epsilon), V::mul(overFilterKeep, m));
                acc = V::add(acc, m);
            }
            memory[osc] = m;
        }
        else
            for (int k = 0; k < count; ++k)
                acc = V::add(acc, x[k]);
        return acc;
    }

    // The Over-Filter chain over the sub-steps and their sum, the output and the bus.
    void finish(int osc)
    {
        const Pending& w = pending[osc];
        const F epsilon = V::setF(kOscEpsilon);
        const F level = V::loadF(&job.level[osc][o]);
        if (w.work == Work::Noise)
        {
            const F factor = V::setF(static_cast<float>(job.oversampleFactor));
            setOutput(osc, V::add(V::mul(V::add(V::mul(factor, w.value), epsilon), level), epsilon));
            return;
        }
        if (w.work != Work::Wave)
            return;
        const F acc = sumSubSteps(osc, w.x, job.oversampleFactor);
        if (w.mode == LaneMode::Ring)
            setOutput(osc, V::add(V::mul(V::mul(acc, V::add(w.fmIn, epsilon)), level), epsilon));
        else
            setOutput(osc, V::add(V::mul(acc, level), epsilon));
    }

    // One sample: the buses of this sample into busOut ([bus][voice], every lane of the chunk).
    void runSample(float (*busOut)[kLanes])
    {
        draw = 0;
        for (F& b : bus)
            b = V::zeroF();
        // Stages of oscillators that take no FM input from one another: A opens the first.
        const int last = job.modulatorsRun ? kOscCount : 1;
        int first = 0;
        uint32_t stage = 1u;
        beginA();
        for (int n = 1; n <= last; ++n)
        {
            if (n == last || (job.fmInputs[n] & stage) != 0)
            {
                for (int k = first; k < n; ++k)
                    finish(k);
                first = n;
                stage = 0;
            }
            if (n < last)
            {
                beginModulated(n);
                stage |= 1u << n;
            }
        }
        for (int b = 0; b < kVoiceBuses; ++b)
            V::storeF(&busOut[b][o], bus[b]);
    }
};

// True when the job's oversampling runs renderPlainLanes: a factor of 1, 2 or 4 with its shift.
inline bool plainOversampling(const OscillatorLaneJob& job)
{
    return (job.oversampleFactor == 1 && job.oversampleShift == 0) ||
           (job.oversampleFactor == 2 && job.oversampleShift == 1) ||
           (job.oversampleFactor == 4 && job.oversampleShift == 2);
}

// The lanes (bit v for voice v) of the job's rendering voices that keep a run from being plain, all
// of them when the oscillators are not all plain waves (no shaping, no symmetry warp, B..F in the
// "FM" mode, no FM input, renderPlainLanes' oversampling): else the voices whose oscillators take a
// start offset (feedback). The voices of a chunk none of whose rendering voices is among them run as
// renderPlainLanes, the same operations as runSample's with nothing to decide per oscillator.
inline uint32_t lanesNotPlain(const OscillatorLaneJob& job)
{
    if (!job.modulatorsRun || !plainOversampling(job))
        return job.activeMask;
    __m128i feedback = _mm_setzero_si128();
    for (int n = 0; n < kOscCount; ++n)
    {
        if (job.renderKind[n] != kOscKindFirstWave || job.fmInputs[n] != 0)
            return job.activeMask;
        feedback =
            _mm_or_si128(feedback, _mm_loadu_si128(reinterpret_cast<const __m128i*>(job.feedbackActive[n])));
    }
    const uint32_t without =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(feedback, _mm_setzero_si128())));
    return job.activeMask & ~without;
}

// What every oscillator of a run of plain lanes shares, formed once per run.
template <class V, int Chunks> struct PlainRun
{
    typename V::F overFilterGain, overFilterKeep;
    typename V::M active[Chunks];
    bool full; // every voice of the chunks renders: the state is stored without a mask

    void store(float* p, int c, typename V::F v) const
    {
        if (full)
            V::storeF(p, v);
        else
            V::storeF(p, active[c], v);
    }
    void store(int32_t* p, int c, typename V::I v) const
    {
        if (full)
            V::storeI(p, v);
        else
            V::storeI(p, active[c], v);
    }
};

// A run of plain samples (lanesNotPlain), as OscillatorLanes::runSample renders them one after the
// other, Count sub-steps a sample, the Over-Filter on or off, of Chunks chunks of voices side by side
// from voice o (active[c]: the voices of chunk c that render). The oscillators of plain waves do not
// depend on one another, so the run goes oscillator after oscillator, each through all the samples
// with only its own few values in registers (its phases, increments, levels and memories, of every
// chunk: two chunks make two independent Over-Filter chains), and adds each sample's value to its bus
// row in buses, which starts at 0: every bus sum is formed from +0 in oscillator order as runSample
// forms it. The state of the rendering lanes is stored after each oscillator's last sample.
template <class V, int Count, bool OverFilter, int Chunks, bool ToBus>
__attribute__((always_inline)) inline void
renderPlainOscillator(const OscillatorLaneJob& job, OscillatorState& st, int n, int o,
                      const PlainRun<V, Chunks>& run, int samples, float* bus)
{
    using F = typename V::F;
    using I = typename V::I;
    constexpr int kBusStride = kVoiceBuses * kLanes;   // from one sample's bus row to the next
    constexpr int kShift = Count == 4 ? 2 : Count - 1; // the oversampleShift of Count
    const F epsilon = V::setF(kOscEpsilon);
    const float* wave = job.wave[n];
    // A sample moves the phase by step = increment << oversampleShift = Count increments and reads at
    // the Count positions an increment apart after the moved phase, so the positions of the whole run
    // follow each other an increment apart from the phase after the first sample. They run on in
    // 32 bits; the 23-bit phase is their low bits, and (position << 9) >> 20 its slot index.
    I position[Chunks], increment[Chunks];
    F level[Chunks], memory[Chunks], value[Chunks];
    for (int c = 0; c < Chunks; ++c)
    {
        const int l = o + c * V::kWidth;
        increment[c] = V::loadI(&job.phaseIncrement[n][l]);
        position[c] = V::addI(V::loadI(&st.phase[n][l]), V::template shiftLeft<kShift>(increment[c]));
        level[c] = V::loadF(&job.level[n][l]);
        memory[c] = OverFilter ? V::loadF(&st.overFilterState[n][l]) : V::zeroF();
        value[c] = V::zeroF(); // (samples is 1 or more)
    }
    for (int s = 0; s < samples; ++s)
    {
#pragma GCC unroll 2
        for (int c = 0; c < Chunks; ++c)
        {
            F acc = V::zeroF();
            F m = memory[c];
#pragma GCC unroll 4
            for (int k = 0; k < Count; ++k)
            {
                position[c] = V::addI(position[c], increment[c]);
                const F x =
                    V::readTable(wave, V::template shiftRight<20>(V::template shiftLeft<9>(position[c])));
                if constexpr (OverFilter)
                {
                    m = V::add(V::add(V::mul(x, run.overFilterGain), epsilon), V::mul(run.overFilterKeep, m));
                    acc = V::add(acc, m);
                }
                else
                    acc = V::add(acc, x);
            }
            if constexpr (OverFilter)
                memory[c] = m;
            value[c] = V::add(V::mul(acc, level[c]), epsilon);
            if constexpr (ToBus)
            {
                float* at = bus + s * kBusStride + c * V::kWidth;
                V::storeF(at, V::add(V::loadF(at), value[c]));
            }
        }
    }
    for (int c = 0; c < Chunks; ++c)
    {
        const int l = o + c * V::kWidth;
        const I step = V::template shiftLeft<kShift>(increment[c]);
        const I phase = V::andI(V::subI(position[c], step), static_cast<int32_t>(kPhaseMask));
        run.store(&st.output[n][l], c, value[c]);
        run.store(&st.phase[n][l], c, phase);
        if constexpr (OverFilter)
            run.store(&st.overFilterState[n][l], c, memory[c]);
        if (n == 0) // whether oscillator A wrapped in the last sample
        {
            const I before = V::andI(V::subI(phase, step), static_cast<int32_t>(kPhaseMask));
            V::storeFlags(&st.oscAWrapped[l], run.active[c], V::greater(before, phase));
        }
    }
}

template <class V, int Count, bool OverFilter, int Chunks>
__attribute__((noinline)) void renderPlainLanes(const OscillatorLaneJob& job, OscillatorState& st, int o,
                                                const typename V::M* active, int samples,
                                                float (*buses)[kVoiceBuses][kLanes])
{
    PlainRun<V, Chunks> run;
    // The Over-Filter: one-pole smoothing at the oversampled rate, y = g x + (1 - g) y', g = 0..0.5.
    run.overFilterGain = V::setF(job.params[kOverFilterFreqParam] * 0.5f);
    run.overFilterKeep = V::setF(1.0f - job.params[kOverFilterFreqParam] * 0.5f);
    constexpr uint32_t kRunLanes = (1u << (Chunks * V::kWidth)) - 1u;
    run.full = ((job.activeMask >> o) & kRunLanes) == kRunLanes;
    for (int c = 0; c < Chunks; ++c)
        run.active[c] = active[c];
    constexpr int kRowWidth = Chunks * V::kWidth;
    for (int s = 0; s < samples; ++s)
        for (int b = 0; b < kVoiceBuses; ++b)
            for (int l = 0; l < kRowWidth; l += V::kWidth)
                V::storeF(&buses[s][b][o + l], V::zeroF());
    for (int n = 0; n < kOscCount; ++n)
    {
        const int32_t b = job.carrierBus[n];
        if (b >= 0)
            renderPlainOscillator<V, Count, OverFilter, Chunks, true>(job, st, n, o, run, samples,
                                                                      &buses[0][b][o]);
        else
            renderPlainOscillator<V, Count, OverFilter, Chunks, false>(job, st, n, o, run, samples, nullptr);
    }
    for (int b = 0; b < kVoiceBuses; ++b)
        for (int c = 0; c < Chunks; ++c)
        {
            const int l = o + c * V::kWidth;
            run.store(&st.voiceBus[b][l], c, V::loadF(&buses[samples - 1][b][l]));
        }
}

// renderPlainLanes at the job's oversampling factor and Over-Filter switch.
template <class V, int Chunks>
void renderPlainLanesOf(const OscillatorLaneJob& job, OscillatorState& st, int o, const typename V::M* active,
                        int samples, float (*buses)[kVoiceBuses][kLanes])
{
    const bool overFilter = job.params[kOverFilterParam] > 0.5f;
    if (job.oversampleFactor == 2)
        (overFilter ? renderPlainLanes<V, 2, true, Chunks>
                    : renderPlainLanes<V, 2, false, Chunks>)(job, st, o, active, samples, buses);
    else if (job.oversampleFactor == 1)
        (overFilter ? renderPlainLanes<V, 1, true, Chunks>
                    : renderPlainLanes<V, 1, false, Chunks>)(job, st, o, active, samples, buses);
    else
        (overFilter ? renderPlainLanes<V, 4, true, Chunks>
                    : renderPlainLanes<V, 4, false, Chunks>)(job, st, o, active, samples, buses);
}

template <class V>
void renderOscillatorLanesWith(const OscillatorLaneJob& job, OscillatorState& state, int samples,
                               float (*buses)[kVoiceBuses][kLanes])
{
    constexpr int kChunks = kLanes / V::kWidth;
    using M = typename V::M;
    M active[kChunks];
    for (int c = 0; c < kChunks; ++c)
        active[c] = V::bits(job.activeMask >> (c * V::kWidth));
    const uint32_t notPlain = lanesNotPlain(job);
    constexpr uint32_t kChunkLanes = (1u << V::kWidth) - 1u;
    if constexpr (kChunks == 2)
        // Both chunks plain: their oscillators run side by side.
        if (notPlain == 0 && (job.activeMask & kChunkLanes) != 0 && (job.activeMask >> V::kWidth) != 0)
        {
            renderPlainLanesOf<V, 2>(job, state, 0, active, samples, buses);
            return;
        }
    for (int c = 0; c < kChunks; ++c)
    {
        const int o = c * V::kWidth;
        if (((job.activeMask >> o) & kChunkLanes) == 0)
            continue;
        if (((notPlain >> o) & kChunkLanes) == 0)
        {
            renderPlainLanesOf<V, 1>(job, state, o, &active[c], samples, buses);
            continue;
        }
        OscillatorLanes<V> lanes(job, state, o, active[c]);
        lanes.load();
        for (int s = 0; s < samples; ++s)
            lanes.runSample(buses[s]);
        lanes.store();
        for (int b = 0; b < kVoiceBuses; ++b)
            V::storeF(&state.voiceBus[b][o], active[c], V::loadF(&buses[samples - 1][b][o]));
    }
}
} // namespace
