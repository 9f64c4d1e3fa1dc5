#include "engine/VoiceControl.h"
#include "engine/VoiceControlLanes.h"

#include "dsp/Convert.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <cmath>
#include <cstring>

namespace
{
// Per filter A and B: its envelope slot, its LFO and its "Filter A Freq" / "Filter B Freq" destination.
struct FilterLayout
{
    int envelopeSlot;
    int lfo;
    int frequencyDestination;
};
constexpr FilterLayout kFilters[kVoiceFilters] = {{kEnvelopeSlotFilterA, kLfoSlotFilterA, 61},
                                                  {kEnvelopeSlotFilterB, kLfoSlotFilterB, 69}};

// Destinations of the matrix that the pitch reads, additive and 0 when nothing drives them.
constexpr int kDestGlobalPitch = 2;
constexpr int kDestGlobalFine = 92;
constexpr int kDestSemi[kOscillators] = {12, 23, 34, 41, 48, 55};
constexpr int kDestFine[kOscillators] = {13, 24, 35, 42, 49, 56};

constexpr int kPlayModeCount = 5;
constexpr int kPortModeCount = 5;
// The filter type codes int(19.99 v) that the filter coefficients receive: 0..19.
constexpr int kFilterTypeCodes = 20;

// v limited to 0..1; a NaN gives 0.
float clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

bool glides(const float* p, int32_t gatedVoiceCount)
{
    if (dsp::boundedIndex(p[kPlayModeParam] * kPlayModeFactor, kPlayModeCount) ==
        static_cast<int32_t>(PlayMode::Arpeggiator))
        return true;
    switch (static_cast<PortMode>(dsp::boundedIndex(p[kPortModeParam] * kPortModeFactor, kPortModeCount)))
    {
    case PortMode::Off:
        return false;
    case PortMode::ConstRate:
    case PortMode::ConstTime:
        return true;
    case PortMode::HeldRate:
    case PortMode::HeldTime:
        return gatedVoiceCount >= 1;
    }
    return false;
}

// 2^exponent in double precision as a float, through voice v's memo of its last exponent.
float powerOfTwo(PowerMemo& memo, int v, float exponent)
{
    if (!(memo.exponent[v] == exponent))
    {
        memo.exponent[v] = exponent;
        memo.value[v] = powerOfTwoValue(exponent);
    }
    return memo.value[v];
}

// One glide step: the rate from the note start, stopping on the note's pitch in the glide's direction.
void stepGlide(VoiceState& voices, const float* p, int v)
{
    if (!glides(p, voices.gatedVoiceCount))
    {
        voices.glidePitch[v] = voices.voicePitch[v];
        return;
    }
    voices.glidePitch[v] =
        glideLimit(voices.glidePitch[v] + voices.glideRate[v], voices.voicePitch[v], voices.glideDirection[v]);
}

// Phase increment of oscillator n: the tuned 110 Hz step scaled by 2^exponent, exponent in octaves
// from the tuning, the modulation and (with key tracking) the voice's glide pitch.
int32_t oscillatorIncrement(VoiceControlState& state, const VoiceControlInputs& in, const float* destinations,
                            float glidePitch, int v, int n)
{
    const float* p = in.params;
    const OscillatorSettings& osc = *in.oscillators;
    const VoiceModulationValues& m = *in.modulation;
    const float semitones = std::floor(72.99f * p[kOscTuningBase + n] - 36.0f);
    const float sum = (destinations[kDestGlobalPitch] - 1.0f) + destinations[kDestGlobalFine] +
                      m.precisionDrift[n][v] + m.vibratoOffset[n] + 2.0f * p[kOscFineTuningBase + n] +
                      destinations[kDestFine[n]] + destinations[kDestSemi[n]] + semitones + in.pitchBend;
    const float exponent =
        osc.oscKeytrack[n] ? (glidePitch + in.seqTuneOffset) + sum / 12.0f : sum / 12.0f + in.seqTuneOffset;
    const float factor = powerOfTwo(state.pitchPower[n], v, exponent);
    return dsp::truncateToInt(in.tunedBaseIncrement * in.routing->oversampleGain * osc.oscRatio[n] * factor);
}

// Smooths filter f's cutoff knob and hands its coefficients to the filter of the voice.
void updateFilter(VoiceControlState& state, const VoiceControlInputs& in, const float* destinations,
                  VoiceControlHooks& hooks, int v, int f)
{
    const float* p = in.params;
    const FilterLayout& layout = kFilters[f];
    const int filterParam = kFilterBase + kFilterStride * f;
    const RoutingSettings& routing = *in.routing;
    const VoiceModulationValues& m = *in.modulation;

    const float envelopeTerm =
        (2.0f * p[filterParam + kFilterEnvelopeOffset] - 1.0f) * in.envelopeOutput[layout.envelopeSlot][v];
    const float lfoTerm = in.lfoAmount[layout.lfo] * in.lfoBipolarOut[layout.lfo][v];
    const float knob = clamp01(p[filterParam + kFilterFrequencyOffset]);
    float& smoothed = state.smoothedCutoff[f][v];
    smoothed = (knob + routing.filterSmoothCoef * smoothed) * routing.filterSmoothGain;

    const float seqOffset = f == 0 ? in.seqFilterAOffset : in.seqFilterBOffset;
    const float y = clamp01((seqOffset - 1.0f) + m.filterModWheel[f] + 2.0f * p[kGlobalFilterFreqParam] +
                            destinations[layout.frequencyDestination] + lfoTerm + envelopeTerm +
                            m.filterVelocity[f][v] + smoothed);
    // 20 Hz .. 20480 Hz on the 0..1 scale, then the key scaling.
    const float cutoffHz = m.filterKeytrack[f][v] * 20.0f * powerOfTwo(state.cutoffPower[f], v, 10.0f * y);
    const int type = dsp::boundedIndex(p[kFilterTypeBase + f] * kFilterTypeFactor, kFilterTypeCodes);
    hooks.updateFilterCoefficients(f * kMaxVoices + v, type, cutoffHz, m.filterResonance[f][v],
                                   m.filterDriveAmount[f][v]);
}
} // namespace

// Never inlined: the compiler takes std::fmax and std::fmin as symmetric and may pass their
// arguments in either order, which decides the sign where zeros of both signs meet. One compiled
// form, called by the tick of one voice and by the lanes alike, gives every path the same bits.
[[gnu::noinline]] float glideLimit(float x, float pitch, float direction)
{
    if (direction == -1.0f)
        return std::fmax(x, pitch);
    if (direction == 1.0f)
        return std::fmin(x, pitch);
    return x;
}

float powerOfTwoValue(float exponent)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
}

void tickVoiceControl(VoiceControlState& state, VoiceState& voices, const VoiceControlInputs& in,
                      ModSourceRows rows, VoiceControlHooks& hooks, int voice)
{
    if (voice < 0 || voice >= kMaxVoices)
        return;
    const int v = voice;
    const float* destinations = in.voiceDestinations[v];

    for (int e = 0; e < kMenvCount; ++e)
        rows.set(v, kMultiEnvelopeSourceFirst + e, in.multiEnvelopeOutput[e][v]);

    stepGlide(voices, in.params, v);

    // Oscillator A is worked on every tick, B-F only while they are on.
    for (int n = 0; n < kOscillators; ++n)
        if (n == 0 || in.oscillators->oscEnabled[n])
            state.phaseIncrement[n][v] =
                oscillatorIncrement(state, in, destinations, voices.glidePitch[v], v, n);

    const uint8_t active[kVoiceFilters] = {in.routing->filterAActive, in.routing->filterBActive};
    for (int f = 0; f < kVoiceFilters; ++f)
        if (active[f])
            updateFilter(state, in, destinations, hooks, v, f);
}

void tickVoiceControlLanes(VoiceControlState& state, VoiceState& voices, const VoiceControlInputs& in,
                           ModSourceRows rows, VoiceControlHooks& hooks, uint32_t voiceMask, dsp::LaneIsa isa)
{
    isa = dsp::supportedLaneIsaAtMost(isa);
    voiceMask &= (1u << kMaxVoices) - 1u;
    if (voiceMask == 0)
        return;
    if (isa == dsp::LaneIsa::Scalar)
    {
        for (int v = 0; v < kMaxVoices; ++v)
            if ((voiceMask >> v) & 1u)
                tickVoiceControl(state, voices, in, rows, hooks, v);
        return;
    }

    // The four sources of a voice sit side by side in each row: one store of four per row.
    static_assert(kMenvCount == 4, "four multi-envelope sources");
    for (int v = 0; v < kMaxVoices; ++v)
        if ((voiceMask >> v) & 1u)
        {
            const float sources[kMenvCount] = {in.multiEnvelopeOutput[0][v], in.multiEnvelopeOutput[1][v],
                                               in.multiEnvelopeOutput[2][v], in.multiEnvelopeOutput[3][v]};
            std::memcpy(&rows.exp[v][kMultiEnvelopeSourceFirst], sources, sizeof sources);
            std::memcpy(&rows.lin[v][kMultiEnvelopeSourceFirst], sources, sizeof sources);
        }

    // The values of the tick that are the same for every voice.
    const float* p = in.params;
    const OscillatorSettings& osc = *in.oscillators;
    const VoiceModulationValues& m = *in.modulation;
    const RoutingSettings& routing = *in.routing;
    VoiceTickJob job;
    job.glides = glides(p, voices.gatedVoiceCount) ? 1 : 0;
    for (int n = 0; n < kOscillators; ++n)
    {
        job.oscWorked[n] = n == 0 || osc.oscEnabled[n] ? 1 : 0;
        job.oscKeytrack[n] = osc.oscKeytrack[n] ? 1 : 0;
        job.vibrato[n] = m.vibratoOffset[n];
        job.twiceFine[n] = 2.0f * p[kOscFineTuningBase + n];
        job.semitones[n] = std::floor(72.99f * p[kOscTuningBase + n] - 36.0f);
        job.incrementScale[n] = in.tunedBaseIncrement * routing.oversampleGain * osc.oscRatio[n];
    }
    job.pitchBend = in.pitchBend;
    job.seqTuneOffset = in.seqTuneOffset;
    const uint8_t active[kVoiceFilters] = {routing.filterAActive, routing.filterBActive};
    int types[kVoiceFilters]{};
    for (int f = 0; f < kVoiceFilters; ++f)
    {
        job.filterActive[f] = active[f] ? 1 : 0;
        const FilterLayout& layout = kFilters[f];
        const int filterParam = kFilterBase + kFilterStride * f;
        job.envelopeDepth[f] = 2.0f * p[filterParam + kFilterEnvelopeOffset] - 1.0f;
        job.lfoAmount[f] = in.lfoAmount[layout.lfo];
        job.knob[f] = clamp01(p[filterParam + kFilterFrequencyOffset]);
        const float seqOffset = f == 0 ? in.seqFilterAOffset : in.seqFilterBOffset;
        job.cutoffHead[f] = (seqOffset - 1.0f) + m.filterModWheel[f] + 2.0f * p[kGlobalFilterFreqParam];
        types[f] = dsp::boundedIndex(p[kFilterTypeBase + f] * kFilterTypeFactor, kFilterTypeCodes);
    }
    job.smoothCoef = routing.filterSmoothCoef;
    job.smoothGain = routing.filterSmoothGain;

    VoiceTickCutoffs cutoffs;
    if (isa == dsp::LaneIsa::Avx512)
        tickVoiceLanesAvx512(job, state, voices, in, voiceMask, cutoffs);
    else
        tickVoiceLanesAvx2(job, state, voices, in, voiceMask, cutoffs);

    // The filter coefficients read only their arguments and write only their own instance.
    if (active[0] || active[1])
        hooks.updateFilterCoefficientsOfVoices(voiceMask, active, types, cutoffs.cutoffHz, m.filterResonance,
                                               m.filterDriveAmount);
}

void VoiceControlHooks::updateFilterCoefficientsOfVoices(uint32_t voices, const uint8_t* active,
                                                         const int* types, const float (*cutoffHz)[kLanes],
                                                         const float (*resonance)[kLanes],
                                                         const float (*distortion)[kLanes])
{
    for (int v = 0; v < kMaxVoices; ++v)
        if ((voices >> v) & 1u)
            for (int f = 0; f < kVoiceFilters; ++f)
                if (active[f])
                    updateFilterCoefficients(f * kMaxVoices + v, types[f], cutoffHz[f][v], resonance[f][v],
                                             distortion[f][v]);
}

namespace
{
// The shared values a voice's tick reads that another voice's modulation update may change.
void sharedTickValues(const VoiceControlInputs& in, float* out)
{
    const VoiceModulationValues& m = *in.modulation;
    int i = 0;
    for (int n = 0; n < kOscillators; ++n)
        out[i++] = m.vibratoOffset[n];
    for (int f = 0; f < kVoiceFilters; ++f)
        out[i++] = m.filterModWheel[f];
    for (const FilterLayout& layout : kFilters)
        out[i++] = in.lfoAmount[layout.lfo];
}

// Keeps the filter calls of prepared ticks.
class KeptFilterCalls : public VoiceControlHooks
{
  public:
    explicit KeptFilterCalls(PreparedVoiceTicks& prepared) : prepared_(prepared) {}
    void updateFilterCoefficients(int instance, int type, float cutoffHz, float resonance,
                                  float distortion) override
    {
        if (instance < 0 || instance >= kVoiceFilterInstances)
            return;
        prepared_.filterCalled[instance] = 1;
        prepared_.filterType[instance] = type;
        prepared_.cutoffHz[instance] = cutoffHz;
        prepared_.resonance[instance] = resonance;
        prepared_.distortion[instance] = distortion;
    }

  private:
    PreparedVoiceTicks& prepared_;
};
} // namespace

void prepareVoiceTicks(PreparedVoiceTicks& prepared, VoiceControlState& state, VoiceState& voices,
                       const VoiceControlInputs& in, ModSourceRows rows, uint32_t voiceMask, dsp::LaneIsa isa)
{
    voiceMask &= (1u << kMaxVoices) - 1u;
    prepared.voices = voiceMask;
    if (voiceMask == 0)
        return;
    sharedTickValues(in, prepared.shared);
    std::memcpy(prepared.glidePitch, voices.glidePitch, sizeof prepared.glidePitch);
    std::memcpy(prepared.smoothedCutoff, state.smoothedCutoff, sizeof prepared.smoothedCutoff);
    std::memset(prepared.filterCalled, 0, sizeof prepared.filterCalled);
    KeptFilterCalls kept(prepared);
    tickVoiceControlLanes(state, voices, in, rows, kept, voiceMask, isa);
}

void tickPreparedVoice(PreparedVoiceTicks& prepared, VoiceControlState& state, VoiceState& voices,
                       const VoiceControlInputs& in, ModSourceRows rows, VoiceControlHooks& hooks, int voice)
{
    if (voice < 0 || voice >= kMaxVoices || !((prepared.voices >> voice) & 1u))
    {
        tickVoiceControl(state, voices, in, rows, hooks, voice);
        return;
    }
    const int v = voice;
    prepared.voices &= ~(1u << v);
    float shared[PreparedVoiceTicks::kSharedCount];
    sharedTickValues(in, shared);
    if (std::memcmp(shared, prepared.shared, sizeof shared) != 0)
    {
        voices.glidePitch[v] = prepared.glidePitch[v];
        for (int f = 0; f < kVoiceFilters; ++f)
            state.smoothedCutoff[f][v] = prepared.smoothedCutoff[f][v];
        tickVoiceControl(state, voices, in, rows, hooks, v);
        return;
    }
    for (int f = 0; f < kVoiceFilters; ++f)
    {
        const int instance = f * kMaxVoices + v;
        if (prepared.filterCalled[instance])
            hooks.updateFilterCoefficients(instance, prepared.filterType[instance],
                                           prepared.cutoffHz[instance], prepared.resonance[instance],
                                           prepared.distortion[instance]);
    }
}
