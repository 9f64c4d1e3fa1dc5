#pragma once
// The oscillator stage of the lane render, written once over a lane type V of dsp/Lanes.h
// (Avx512Lanes: one chunk of 16 voices; Avx2Lanes: two chunks of 8). Included only by the
// translation units compiled for an instruction set; everything here has internal linkage.
//
// Per chunk of voices, the six oscillators run in A..F order exactly as renderOscA, renderOscB and
// renderOsc do per voice: the same operations in the same order in every lane, the conversions
// through double with the saturating truncation, the table reads as gathers. A lane whose voice
// does not render this sample computes too (every table index is masked into its table), but none
// of its state is stored.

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

template <class V> struct OscillatorLanes
{
    using F = typename V::F;
    using I = typename V::I;
    using M = typename V::M;

    OscillatorLanes(const OscillatorLaneJob& j, OscillatorState& s, int first, M rendering)
        : job(j), st(s), o(first), active(rendering), draw(0)
    {
    }

    const OscillatorLaneJob& job;
    OscillatorState& st;
    int o;    // first voice of the chunk
    M active; // the chunk's voices that render
    int draw; // the next of the chunk's pre-drawn values
    M wrappedA{}; // the lanes in which oscillator A wrapped this sample
    // Left uninitialised on purpose (run() sets them): clearing them costs more than a sample.
    F out[kOscCount];
    F bus[kVoiceBuses];

    // The stored phase moves by one sample: phaseIncrement << oversampleShift, wrapped to 23 bits.
    I advancedPhase(int osc) const
    {
        const I step = V::shiftLeft(V::loadI(&job.phaseIncrement[osc][o]), job.oversampleShift & 31);
        return V::andI(V::addI(V::loadI(&st.phase[osc][o]), step), static_cast<int32_t>(kPhaseMask));
    }

    F nextDraw01()
    {
        const F r = V::toFloat(V::loadI(&job.draws[draw++][o]));
        return V::div(r, V::setF(32767.0f));
    }

    void setOutput(int osc, F value)
    {
        out[osc] = value;
        V::storeF(&st.output[osc][o], active, value);
        const int32_t b = job.carrierBus[osc];
        if (b >= 0)
            bus[b] = V::add(bus[b], value);
    }

    void noise(int osc, int32_t kind)
    {
        F value;
        if (kind == kOscKindWhiteNoise)
        {
            const F u = nextDraw01();
            value = V::add(V::sub(u, V::setF(1.0f)), u);
        }
        else
        {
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
            value = V::sub(sum, V::setF(1.0f));
        }
        const F factor = V::setF(static_cast<float>(job.oversampleFactor));
        const F level = V::loadF(&job.level[osc][o]);
        setOutput(osc, V::add(V::mul(V::add(V::mul(factor, value), V::setF(kOscEpsilon)), level),
                              V::setF(kOscEpsilon)));
    }

    // The sub-steps from start offset p, as sumSubSteps of the scalar path; Count is the number of
    // sub-steps (1, 2 or 4, unrolled) or 0 for job.oversampleFactor at run time. The Over-Filter
    // switch is read once: nothing writes the parameters while the voices render.
    template <bool Warp, int Shaping, int Count> F subSteps(int osc, I p)
    {
        const int count = Count > 0 ? Count : job.oversampleFactor;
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
        // The reads of all sub-steps first (they depend only on the phase), then the filter chain.
        F x[Count > 0 ? Count : 4];
        auto read = [&](int k)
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
                const I target = V::gather(shaper, i);
                const F towards = V::add(V::mul(V::toFloat(V::subI(target, i)), amount), epsilon);
                i = V::andI(V::addI(i, V::template roundHalfUp<false>(towards, 0.0)),
                            static_cast<int32_t>(kSlotIndexMask));
            }
            F value = V::gather(wave, i);
            if constexpr (Shaping == kLaneWaveShaping)
            {
                const F position = V::add(V::mul(V::mul(drive, value), V::setF(2047.0f)), V::setF(2048.0f));
                const I j = V::andI(V::template roundHalfUp<false>(position, 0.0),
                                    static_cast<int32_t>(kSlotIndexMask));
                const F shaped =
                    V::sub(V::mul(V::toFloat(V::gather(shaper, j)), V::setF(1.0f / 2048.0f)), V::setF(1.0f));
                value = V::add(V::add(epsilon, value), V::mul(V::sub(shaped, value), amount));
            }
            x[k] = value;
        };
        F acc = V::zeroF();
        if (job.params[kOverFilterParam] > 0.5f)
        {
            const float g = job.params[kOverFilterFreqParam] * 0.5f;
            const F gain = V::setF(g);
            const F keep = V::setF(1.0f - g);
            float* filterState = &st.overFilterState[osc][o];
            F memory = V::loadF(filterState);
            for (int done = 0; done < count; done += (Count > 0 ? Count : 4))
            {
                const int n = count - done < (Count > 0 ? Count : 4) ? count - done : (Count > 0 ? Count : 4);
                for (int k = 0; k < n; ++k)
                    read(k);
                for (int k = 0; k < n; ++k)
                {
                    memory = V::add(V::add(V::mul(x[k], gain), epsilon), V::mul(keep, memory));
                    acc = V::add(acc, memory);
                }
            }
            V::storeF(filterState, active, memory);
        }
        else
            for (int done = 0; done < count; done += (Count > 0 ? Count : 4))
            {
                const int n = count - done < (Count > 0 ? Count : 4) ? count - done : (Count > 0 ? Count : 4);
                for (int k = 0; k < n; ++k)
                    read(k);
                for (int k = 0; k < n; ++k)
                    acc = V::add(acc, x[k]);
            }
        return acc;
    }

    template <bool Warp, int Shaping> F subStepsFor(int osc, I p)
    {
        switch (job.oversampleFactor)
        {
        case 1:
            return subSteps<Warp, Shaping, 1>(osc, p);
        case 2:
            return subSteps<Warp, Shaping, 2>(osc, p);
        case 4:
            return subSteps<Warp, Shaping, 4>(osc, p);
        default:
            return subSteps<Warp, Shaping, 0>(osc, p);
        }
    }

    template <bool Warp> F subStepsOf(int shaping, int osc, I p)
    {
        if (shaping == 0)
            return subStepsFor<Warp, 0>(osc, p);
        if (shaping == 1)
            return subStepsFor<Warp, 1>(osc, p);
        return subStepsFor<Warp, kLaneWaveShaping>(osc, p);
    }

    // A wave kind from its phase step on: the start offset, the sub-steps, the output.
    // phaseA: oscillator A's phase as its advance left it (used in Mode None only, instead of
    // reading back the masked store, which cannot be forwarded to a load).
    template <LaneMode Mode> void wave(int osc, bool warp, int shaping, F fmIn, I phaseA = I{})
    {
        I phase;
        if constexpr (Mode == LaneMode::None)
            phase = phaseA;
        else
        {
            phase = advancedPhase(osc);
            if constexpr (Mode == LaneMode::Sync)
                phase = V::select(wrappedA, V::setI(0), phase);
            V::storeI(&st.phase[osc][o], active, phase);
        }
        I p = phase;
        const M feedback = V::andM(V::flags(&job.feedbackActive[osc][o]), active);
        if (!V::none(feedback))
        {
            F t = V::add(V::mul(V::loadF(&job.feedbackAmount[osc][o]), out[osc]), V::setF(kOscEpsilon));
            if constexpr (Mode == LaneMode::Fm || Mode == LaneMode::Sync)
                t = V::add(t, V::mul(V::setF(job.globalFmAmount), fmIn));
            const I offset = V::shiftLeft(V::template roundHalfUp<false>(t, 0.0), kSlotPhaseShift);
            p = V::select(feedback, V::addI(p, offset), p);
        }
        const F acc = warp ? subStepsOf<true>(shaping, osc, p) : subStepsOf<false>(shaping, osc, p);
        const F level = V::loadF(&job.level[osc][o]);
        const F epsilon = V::setF(kOscEpsilon);
        if constexpr (Mode == LaneMode::Ring)
            setOutput(osc, V::add(V::mul(V::mul(acc, V::add(fmIn, epsilon)), level), epsilon));
        else
            setOutput(osc, V::add(V::mul(acc, level), epsilon));
    }

    void oscA()
    {
        constexpr int osc = 0;
        const I before = V::loadI(&st.phase[osc][o]);
        const I after = advancedPhase(osc);
        V::storeI(&st.phase[osc][o], active, after);
        wrappedA = V::greater(before, after);
        const uint32_t wrapped = V::toBits(wrappedA);
        const uint32_t rendering = V::toBits(active);
        for (int l = 0; l < V::kWidth; ++l)
            if ((rendering >> l) & 1u)
                st.oscAWrapped[o + l] = static_cast<uint8_t>((wrapped >> l) & 1u);

        const int32_t kind = job.renderKind[osc];
        if (kind == kOscKindWhiteNoise || kind == kOscKindPinkNoise)
            noise(osc, kind);
        else if (kind >= kOscKindFirstWave && kind < kOscKindFirstWave + kLaneWarpedKindsPerMode)
        {
            const int r = kind - kOscKindFirstWave;
            wave<LaneMode::None>(osc, r >= kLaneWaveKindsPerMode, r % kLaneWaveKindsPerMode, V::zeroF(),
                                 after);
        }
    }

    [[gnu::always_inline]] inline void modulatedWave(int osc, int mode, bool warp, int shaping, F fmIn)
    {
        if (mode == 0)
            wave<LaneMode::Fm>(osc, warp, shaping, fmIn);
        else if (mode == 1)
            wave<LaneMode::Ring>(osc, warp, shaping, fmIn);
        else
            wave<LaneMode::Sync>(osc, warp, shaping, fmIn);
    }

    // B (osc 1, 21 kinds) and C..F (12 kinds).
    void modulated(int osc)
    {
        F fmIn = V::zeroF();
        for (int i = 0; i < kOscCount; ++i)
            if ((job.fmInputs[osc] >> i) & 1u)
                fmIn = V::add(fmIn, out[i]);
        const int32_t kind = job.renderKind[osc];
        if (kind == kOscKindWhiteNoise || kind == kOscKindPinkNoise)
        {
            noise(osc, kind);
            return;
        }
        const int r = kind - kOscKindFirstWave;
        if (osc < kPwmOscCount)
        {
            if (r >= 0 && r < kLaneModes * kLaneWarpedKindsPerMode)
            {
                const int within = r % kLaneWarpedKindsPerMode;
                modulatedWave(osc, r / kLaneWarpedKindsPerMode, within >= kLaneWaveKindsPerMode,
                              within % kLaneWaveKindsPerMode, fmIn);
            }
        }
        else if (r >= 0 && r < kLaneModes * kLaneWaveKindsPerMode)
            modulatedWave(osc, r / kLaneWaveKindsPerMode, false, r % kLaneWaveKindsPerMode, fmIn);
    }

    void run()
    {
        for (int n = 0; n < kOscCount; ++n)
            out[n] = V::loadF(&st.output[n][o]);
        for (F& b : bus)
            b = V::zeroF();
        oscA();
        if (job.modulatorsRun)
            for (int n = 1; n < kOscCount; ++n)
                modulated(n);
        for (int b = 0; b < kVoiceBuses; ++b)
            V::storeF(&st.voiceBus[b][o], active, bus[b]);
    }
};

template <class V> void renderOscillatorLanesWith(const OscillatorLaneJob& job, OscillatorState& state)
{
    for (int o = 0; o < kLanes; o += V::kWidth)
    {
        const typename V::M active = V::bits(job.activeMask >> o);
        if (V::none(active))
            continue;
        OscillatorLanes<V> lanes(job, state, o, active);
        lanes.run();
    }
}
} // namespace
