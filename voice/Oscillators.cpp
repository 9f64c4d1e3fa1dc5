#include "voice/Oscillators.h"

#include "dsp/Convert.h"
#include "params/FmAlgorithms.h"

namespace
{
// How a wave kind uses its FM input: A has none; "FM" and "Sync<A" add it, scaled by the global FM
// amount, to the start offset; "Ring" multiplies the output by it, unscaled.
enum class FmMode
{
    None,
    Fm,
    Ring,
    Sync,
};

struct WaveKind
{
    FmMode mode = FmMode::None;
    bool warp = false; // the symmetry warp (A and B only)
    int shaping = 0;   // 0 none, 1 PD, 2 PD and WS
};

constexpr int kWaveKindsPerMode = 3;   // none, PD, WS
constexpr int kWarpedKindsPerMode = 6; // the three, then the three with the symmetry warp
constexpr int kShapingWaveShaping = 2;
constexpr uint32_t kSlotPhaseUnits = 2048; // phase units of one wave slot entry (1 << 11)
// 2047.995 as a float (2047.9949951171875): the warp maps the breakpoint onto the middle entry.
constexpr float kWarpMiddle = 2047.995f;

// The engine's linear congruential generator: x = x * 214013 + 2531011 (mod 2^32), 15 bits out.
int nextRandom(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

// round(y): y + 0.5 in double precision, truncated toward zero (so round(-0.7) = 0, round(-1.7) = -1),
// saturating at the int32 limits and 0 for a NaN.
int32_t roundHalfUp(double y)
{
    return dsp::truncateToInt(y + 0.5);
}

const float* waveOf(const OscillatorInputs& in, int osc)
{
    int32_t slot = in.waveSlot[osc];
    if (slot < 0 || slot >= kWaveSlots)
        slot = kWaveSlots - 1; // the empty slot: the oscillator reads zeros
    return in.waveTables[slot];
}

// The per-sample constants of one oscillator's sub-steps.
struct SubSteps
{
    const float* wave;
    const int32_t* shaper;
    const float* params;
    float* overFilterState;
    uint32_t increment;
    int count;
    float amount;
    float drive;
    float breakpoint;
    float slopeLow;
    float slopeHigh;
};

// Sums count sub-steps read from start offset p: each moves p by one increment and reads the slot
// at p >> 11 through the kind's warp, PD and WS steps and the optional Over-Filter.
template <bool Warp, int Shaping> float sumSubSteps(uint32_t p, const SubSteps& s)
{
    float acc = 0;
    for (int k = 0; k < s.count; ++k)
    {
        p = (p + s.increment) & kPhaseMask;
        uint32_t i = p >> kPhaseToSlotShift;
        if constexpr (Warp)
        {
            // Piecewise-linear phase warp about the breakpoint: 0..breakpoint onto 0..2047.995 and
            // breakpoint..4095 onto 2047.995..4095.49. The mask only guards a breakpoint outside
            // its limits.
            const float fi = static_cast<float>(i);
            const int32_t warped =
                fi >= s.breakpoint
                    ? dsp::truncateToInt(static_cast<double>((fi - s.breakpoint) * s.slopeHigh) +
                                         static_cast<double>(kWarpMiddle) + 0.5)
                    : roundHalfUp(static_cast<double>(fi * s.slopeLow));
            i = static_cast<uint32_t>(warped) & kSlotIndexMask;
        }
        if constexpr (Shaping > 0)
        {
            // PD: move the reading position by amount of the way towards the table's entry.
            const int32_t target = s.shaper[i];
            const float towards =
                static_cast<float>(target - static_cast<int32_t>(i)) * s.amount + kOscEpsilon;
            i = (i + static_cast<uint32_t>(roundHalfUp(towards))) & kSlotIndexMask;
        }
        float x = s.wave[i];
        if constexpr (Shaping == kShapingWaveShaping)
        {
            // WS: the table as a transfer curve, index (d x + 1) x 2047.5 about 2048, wrapping past the
            // ends; entry / 2048 - 1 is the shaped value, cross-faded with the raw one by amount.
            const float position = s.drive * x * 2047.0f + 2048.0f;
            const uint32_t j = static_cast<uint32_t>(roundHalfUp(position)) & kSlotIndexMask;
            const float shaped = static_cast<float>(s.shaper[j]) * (1.0f / 2048.0f) - 1.0f;
            x = (kOscEpsilon + x) + (shaped - x) * s.amount;
        }
        if (s.params[kOverFilterParam] > 0.5f)
        {
            // One-pole smoothing at the oversampled rate: y = g x + (1 - g) y', g = 0..0.5.
            const float g = s.params[kOverFilterFreqParam] * 0.5f;
            x = x * g + kOscEpsilon + (1.0f - g) * *s.overFilterState;
            *s.overFilterState = x;
        }
        acc += x;
    }
    return acc;
}

using SubStepSum = float (*)(uint32_t, const SubSteps&);
constexpr SubStepSum kSubStepSums[2][kWaveKindsPerMode] = {
    {&sumSubSteps<false, 0>, &sumSubSteps<false, 1>, &sumSubSteps<false, 2>},
    {&sumSubSteps<true, 0>, &sumSubSteps<true, 1>, &sumSubSteps<true, 2>},
};

void addToBus(const OscillatorInputs& in, OscillatorState& state, int osc, int voice)
{
    if (!fmAlgorithmRouting(in.fmAlgorithm).carriers[osc])
        return;
    const int32_t bus = in.destination[osc];
    if (bus >= 0 && bus < kVoiceBuses) // codes 7..9 reach no bus
        state.voiceBus[bus][voice] += state.output[osc][voice];
}

// The stored phase moves by one sample: phaseIncrement << oversampleShift, wrapped to 23 bits.
void advancePhase(const OscillatorInputs& in, OscillatorState& state, int osc, int voice)
{
    const uint32_t step = static_cast<uint32_t>(in.phaseIncrement[osc][voice]) << (in.oversampleShift & 31);
    state.phase[osc][voice] =
        static_cast<int32_t>((static_cast<uint32_t>(state.phase[osc][voice]) + step) & kPhaseMask);
}

float pinkRowValue(uint32_t& randomState)
{
    return static_cast<float>(nextRandom(randomState)) / 32767.0f * 0.25f;
}

// One pink-noise value in -1..1: the running sum of the rows after this sample's refresh, less 1.
float stepPinkNoise(OscillatorState& state, int osc, int voice, uint32_t sampleCounter, uint32_t& randomState)
{
    float& sum = state.pinkSum[osc][voice];
    const int due = pinkNoiseRowsDue(sampleCounter);
    if (due == kPinkNoiseFullRefresh)
    {
        float total = 0;
        for (int r = 0; r < kPinkRows; ++r)
        {
            state.pinkRows[osc][r][voice] = pinkRowValue(randomState);
            total += state.pinkRows[osc][r][voice];
        }
        sum = total + pinkRowValue(randomState);
    }
    else
    {
        for (int r = 0; r < due; ++r)
        {
            float& row = state.pinkRows[osc][r][voice];
            sum -= row;
            row = pinkRowValue(randomState);
            sum += row;
        }
    }
    return sum - 1.0f;
}

// The noise kinds: once per sample, whatever the oversampling; the factor cancels the oversampling
// gain inside level so that noise is equally loud at every setting.
void renderNoise(int32_t kind, const OscillatorInputs& in, OscillatorState& state, uint32_t& randomState,
                 int osc, int voice)
{
    float noise;
    if (kind == kOscKindWhiteNoise)
    {
        const float u = static_cast<float>(nextRandom(randomState)) / 32767.0f;
        noise = (u - 1.0f) + u;
    }
    else
        noise = stepPinkNoise(state, osc, voice, in.sampleCounter, randomState);
    state.output[osc][voice] =
        (static_cast<float>(in.oversampleFactor) * noise + kOscEpsilon) * in.level[osc][voice] + kOscEpsilon;
    addToBus(in, state, osc, voice);
}

// A wave kind after its phase step: the start offset (feedback and, outside "Ring", the scaled FM
// input, in whole wave slots, never stored), the sub-steps from there, the output and the bus.
void renderWave(const OscillatorInputs& in, OscillatorState& state, int osc, int voice, WaveKind kind,
                float fmIn)
{
    uint32_t p = static_cast<uint32_t>(state.phase[osc][voice]);
    if (in.feedbackActive[osc][voice])
    {
        float t = in.feedbackAmount[osc][voice] * state.output[osc][voice] + kOscEpsilon;
        if (kind.mode == FmMode::Fm || kind.mode == FmMode::Sync)
            t = t + in.globalFmAmount * fmIn;
        p += static_cast<uint32_t>(roundHalfUp(static_cast<double>(t))) * kSlotPhaseUnits;
    }
    const bool warp = kind.warp && osc < kPwmOscCount;
    SubSteps s{};
    s.wave = waveOf(in, osc);
    s.shaper = in.shaperTables[osc];
    s.params = in.params;
    s.overFilterState = &state.overFilterState[osc][voice];
    s.increment = static_cast<uint32_t>(in.phaseIncrement[osc][voice]);
    s.count = in.oversampleFactor;
    s.amount = in.shapingAmount[osc];
    s.drive = kind.shaping == kShapingWaveShaping ? in.wsDrive[osc][voice] : 0.0f;
    if (warp)
    {
        s.breakpoint = in.pdBreakpoint[osc][voice];
        s.slopeLow = in.pdSlopeLow[osc][voice];
        s.slopeHigh = in.pdSlopeHigh[osc][voice];
    }
    const float acc = kSubStepSums[warp ? 1 : 0][kind.shaping](p, s);
    const float level = in.level[osc][voice];
    state.output[osc][voice] = kind.mode == FmMode::Ring ? (acc * (fmIn + kOscEpsilon)) * level + kOscEpsilon
                                                         : acc * level + kOscEpsilon;
    addToBus(in, state, osc, voice);
}

// B..F: the phase step of a wave kind ("Sync<A" restarts at 0 in a sample in which A wrapped),
// then the wave.
void renderModulatedWave(const OscillatorInputs& in, OscillatorState& state, int osc, int voice,
                         WaveKind kind, float fmIn)
{
    if (kind.mode == FmMode::Sync && state.oscAWrapped[voice])
        state.phase[osc][voice] = 0;
    else
        advancePhase(in, state, osc, voice);
    renderWave(in, state, osc, voice, kind, fmIn);
}

FmMode modeOf(int32_t mode)
{
    return mode == 0 ? FmMode::Fm : (mode == 1 ? FmMode::Ring : FmMode::Sync);
}
} // namespace

void renderOscA(const OscillatorInputs& in, OscillatorState& state, uint32_t& randomState, int voice)
{
    constexpr int osc = 0;
    advancePhase(in, state, osc, voice);
    const int32_t kind = in.renderKind[osc];
    if (kind == kOscKindWhiteNoise || kind == kOscKindPinkNoise)
        renderNoise(kind, in, state, randomState, osc, voice);
    else if (kind >= kOscKindFirstWave && kind < kOscKindFirstWave + kWarpedKindsPerMode)
    {
        const int r = kind - kOscKindFirstWave;
        renderWave(in, state, osc, voice, {FmMode::None, r >= kWaveKindsPerMode, r % kWaveKindsPerMode},
                   0.0f);
    }
}

void renderOscB(const OscillatorInputs& in, OscillatorState& state, uint32_t& randomState, int voice,
                float fmIn)
{
    constexpr int osc = 1;
    constexpr int kModes = 3;
    const int32_t kind = in.renderKind[osc];
    if (kind == kOscKindWhiteNoise || kind == kOscKindPinkNoise)
        renderNoise(kind, in, state, randomState, osc, voice);
    else if (kind >= kOscKindFirstWave && kind < kOscKindFirstWave + kModes * kWarpedKindsPerMode)
    {
        const int r = kind - kOscKindFirstWave;
        const int withinMode = r % kWarpedKindsPerMode;
        const WaveKind wave{modeOf(r / kWarpedKindsPerMode), withinMode >= kWaveKindsPerMode,
                            withinMode % kWaveKindsPerMode};
        renderModulatedWave(in, state, osc, voice, wave, fmIn);
    }
}

void renderOsc(int osc, const OscillatorInputs& in, OscillatorState& state, uint32_t& randomState, int voice,
               float fmIn)
{
    constexpr int kModes = 3;
    if (osc < kPwmOscCount || osc >= kOscCount)
        return;
    const int32_t kind = in.renderKind[osc];
    if (kind == kOscKindWhiteNoise || kind == kOscKindPinkNoise)
        renderNoise(kind, in, state, randomState, osc, voice);
    else if (kind >= kOscKindFirstWave && kind < kOscKindFirstWave + kModes * kWaveKindsPerMode)
    {
        const int r = kind - kOscKindFirstWave;
        renderModulatedWave(in, state, osc, voice,
                            {modeOf(r / kWaveKindsPerMode), false, r % kWaveKindsPerMode}, fmIn);
    }
}

int pinkNoiseRowsDue(uint32_t t)
{
    if (t & 1u)
        return 0;
    if ((t & 0xFFu) == 0)
        return kPinkNoiseFullRefresh;
    if ((t & 0x3Fu) == 0)
        return 7;
    if ((t & 0x2Fu) == 0) // bit pattern 101111: holds for t = 16 modulo 64
        return 6;
    if ((t & 0x1Fu) == 0)
        return 5;
    if ((t & 0x0Fu) == 0)
        return 4;
    if ((t & 7u) == 0)
        return 3;
    if ((t & 3u) == 0)
        return 2;
    return 1;
}

int oscillatorRandomDraws(const OscillatorInputs& in)
{
    const int due = pinkNoiseRowsDue(in.sampleCounter);
    const int pinkDraws = due == kPinkNoiseFullRefresh ? kPinkRows + 1 : due;
    const bool modulatorsRun = in.fmAlgorithm >= 0 && in.fmAlgorithm < kFmAlgorithmRows;
    int draws = 0;
    for (int n = 0; n < (modulatorsRun ? kOscCount : 1); ++n)
    {
        const int32_t kind = in.renderKind[n];
        draws += kind == kOscKindWhiteNoise ? 1 : (kind == kOscKindPinkNoise ? pinkDraws : 0);
    }
    return draws;
}

bool oscillatorsMayDraw(const OscillatorInputs& in)
{
    for (int n = 0; n < kOscCount; ++n)
        if (in.renderKind[n] == kOscKindWhiteNoise || in.renderKind[n] == kOscKindPinkNoise)
            return true;
    return false;
}
