/*
 * Renders one sample of one voice in scalar code. Oscillators run first and leave their carriers
 * in the voice's buses; the buses then go straight to the dry and FX pairs or through the filters,
 * whose outputs join those pairs by destination. The dry gains come last, so they also scale
 * filter output sent to dry. Oscillator phases, filter state and the random generator carry over
 * between calls, which makes the order of the steps matter.
 */
#include "voice/VoiceRenderer.h"

#include "params/FmAlgorithms.h"

namespace
{
struct StereoOut
{
    float dryL = 0, dryR = 0;
    float fxAL = 0, fxAR = 0;
    float fxBL = 0, fxBR = 0;
};

// The sum of the outputs of the oscillators in mask (bit i for oscillator i), in A..F order.
float fmInput(const OscillatorState& state, uint8_t mask, int voice)
{
    // Mask 0b101 adds output[0] and output[2]. An oscillator not yet rendered in this call
    // contributes the output it still holds from earlier.
    float sum = 0;
    for (int i = 0; i < kOscCount; ++i)
        if ((mask >> i) & 1u)
            sum += state.output[i][voice];
    return sum;
}

// A filter's levelled and panned output into the pair its destination names.
void sendFilterOutput(float left, float right, int32_t destination, StereoOut& o)
{
    forFilterDestination(destination, o,
                         [left, right](float& sumLeft, float& sumRight)
                         {
                             sumLeft += left;
                             sumRight += right;
                         });
}

void levelAndSend(float filtered, float level, float panLeft, float panRight, int32_t destination,
                  StereoOut& o)
{
    // Level comes before pan, and the small offset is added after each multiplication, so even a
    // silent filter sends a tiny non-zero value.
    const float y = filtered * level + kFilterEpsilon;
    sendFilterOutput(panLeft * y + kFilterEpsilon, panRight * y + kFilterEpsilon, destination, o);
}
} // namespace

void renderVoice(const VoiceRenderInputs& in, VoiceRenderTargets out, int voice)
{
    // An out-of-range voice returns before any state or voiceOut is touched, so voiceOut keeps its
    // old contents.
    if (voice < 0 || voice >= kLanes)
        return;
    const int v = voice;
    OscillatorState& osc = out.oscillators;
    const OscillatorInputs& oscIn = in.oscillators;

    // The buses are cleared for this voice only; the other lanes keep their values.
    for (auto& bus : osc.voiceBus)
        bus[v] = 0;

    // The phase must be read before renderOscA advances it. A drop in the signed value counts as a
    // wrap: 100 to 50 gives 1, while an unchanged phase gives 0.
    const int32_t phaseBefore = osc.phase[0][v];
    renderOscA(oscIn, osc, out.randomState, v);
    osc.oscAWrapped[v] = phaseBefore > osc.phase[0][v] ? 1 : 0;

    const int32_t algorithm = oscIn.fmAlgorithm;
    // The range check also protects the routing table lookup.
    if (algorithm >= 0 && algorithm < kFmAlgorithmRows)
    {
        const FmAlgorithmRouting& routing = fmAlgorithmRouting(algorithm);
        // B is rendered after A and before the rest, so its input sees A's output of this same
        // sample.
        renderOscB(oscIn, osc, out.randomState, v, fmInput(osc, routing.fmInputs[1], v));
        for (int n = kPwmOscCount; n < kOscCount; ++n)
            renderOsc(n, oscIn, osc, out.randomState, v, fmInput(osc, routing.fmInputs[n], v));
    }

    const auto& bus = osc.voiceBus;
    const auto& busLevel = in.voiceBusLevel;
    StereoOut o;
    // Both sides start equal; the left/right balance of the dry bus comes only from the dry gains
    // at the end.
    o.dryL = o.dryR = bus[kBusDry][v];
    if (in.fxAInUse)
    {
        const float s = bus[kBusFxA][v] + bus[kBusFxAB][v];
        // The sends use the dry pans but not the dry gains, so dry volume does not affect them.
        o.fxAL = in.dryPanLeft[v] * s + kOscEpsilon;
        o.fxAR = in.dryPanRight[v] * s + kOscEpsilon;
    }
    if (in.fxBInUse)
    {
        const float s = bus[kBusFxB][v] + bus[kBusFxAB][v];
        o.fxBL = in.dryPanLeft[v] * s + kOscEpsilon;
        o.fxBR = in.dryPanRight[v] * s + kOscEpsilon;
    }

    FilterBank& filters = out.filters;
    const int instanceA = kFilterAFirst + v;
    const int instanceB = kFilterBFirst + v;
    const float inputA = bus[kBusFilterA][v] + bus[kBusFilterAB][v];
    const float gainA = busLevel[kBusFilterA][v] + busLevel[kBusFilterAB][v];
    const float inputB = bus[kBusFilterB][v] + bus[kBusFilterAB][v];
    // Read for each sample, so a mode change takes effect on the next call.
    const bool serial = oscIn.params[kFilterModeParam] >= 0.5f;
    if (!serial)
    {
        if (in.filterAInUse)
        {
            processFilterSample(filters, instanceA, inputA, gainA, in.filterClock);
            levelAndSend(filters.output[instanceA], in.filterOutLevel[instanceA], in.filterAPanLeft[v],
                         in.filterAPanRight[v], in.filterADestination, o);
        }
        if (in.filterBInUse)
        {
            const float gainB = busLevel[kBusFilterB][v] + busLevel[kBusFilterAB][v];
            processFilterSample(filters, instanceB, inputB, gainB, in.filterClock);
            levelAndSend(filters.output[instanceB], in.filterOutLevel[instanceB], in.filterBPanLeft[v],
                         in.filterBPanRight[v], in.filterBDestination, o);
        }
    }
    else if (in.filterAInUse || in.filterBInUse)
    {
        // In series filter A feeds only filter B, which also takes its own buses; its gain counts
        // each of the three level sums once.
        processFilterSample(filters, instanceA, inputA, gainA, in.filterClock);
        // In series, filter A's pans and destination are not used; its output leaves only through
        // filter B.
        const float a = filters.output[instanceA];
        const float seriesInput =
            a * in.filterOutLevel[instanceA] + kOscEpsilon + bus[kBusFilterB][v] + bus[kBusFilterAB][v];
        // With levels A 0.5, B 0.25 and AB 0.25 this gives 1.0; adding the two parallel gains
        // would give 1.25, counting AB twice.
        const float seriesGain =
            busLevel[kBusFilterA][v] + busLevel[kBusFilterB][v] + busLevel[kBusFilterAB][v];
        processFilterSample(filters, instanceB, seriesInput, seriesGain, in.filterClock);
        levelAndSend(filters.output[instanceB], in.filterOutLevel[instanceB], in.filterBPanLeft[v],
                     in.filterBPanRight[v], in.filterBDestination, o);
    }

    out.voiceOut[0] = o.dryL * (in.dryGainLeft[v] + kOscEpsilon);
    out.voiceOut[1] = o.dryR * (in.dryGainRight[v] + kOscEpsilon);
    out.voiceOut[2] = o.fxAL;
    out.voiceOut[3] = o.fxAR;
    out.voiceOut[4] = o.fxBL;
    out.voiceOut[5] = o.fxBR;
}
