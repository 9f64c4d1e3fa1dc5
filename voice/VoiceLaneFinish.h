#pragma once
// What the lane render does after the oscillators, written once and compiled for each instruction
// set (included only by the translation units compiled for one; internal linkage): the sends, the
// filters, the filter levels and pans and the dry gains across the 16 lanes, each lane as
// renderVoice does it for its voice. The loops are plain element-wise arithmetic in voice order.

#include "voice/VoiceLanes.h"

namespace
{
using FilterLanesStep = void (*)(FilterBank& bank, int first, int count, const float* input, const float* gain,
                                 const FilterClock& clock);

// The six voiceOut values of every lane as renderVoice forms them after its oscillators.
// (No member initialisers: the renderer sets every entry first.)
struct LaneSums
{
    float dryL[kLanes], dryR[kLanes];
    float fxAL[kLanes], fxAR[kLanes];
    float fxBL[kLanes], fxBR[kLanes];
};

bool rendersLane(uint32_t activeMask, int l)
{
    return ((activeMask >> l) & 1u) != 0;
}

// The filter outputs of the lanes that do not render keep their values, as instances not run do.
struct KeptFilterOutputs
{
    float value[kLanes];
    void save(const FilterBank& bank, int first, uint32_t activeMask)
    {
        for (int l = 0; l < kLanes; ++l)
            if (!rendersLane(activeMask, l))
                value[l] = bank.output[first + l];
    }
    void restore(FilterBank& bank, int first, uint32_t activeMask) const
    {
        for (int l = 0; l < kLanes; ++l)
            if (!rendersLane(activeMask, l))
                bank.output[first + l] = value[l];
    }
};

// One filter across the lanes; a lane that does not render takes gain 0, which leaves its state.
template <FilterLanesStep Step>
void runFilterLanes(FilterBank& bank, int first, const float* input, const float* gain, uint32_t activeMask,
                    const FilterClock& clock)
{
    float laneGain[kLanes];
    for (int l = 0; l < kLanes; ++l)
        laneGain[l] = rendersLane(activeMask, l) ? gain[l] : 0.0f;
    KeptFilterOutputs kept;
    kept.save(bank, first, activeMask);
    Step(bank, first, kLanes, input, laneGain, clock);
    kept.restore(bank, first, activeMask);
}

void addPairs(float* left, float* right, const float* addLeft, const float* addRight)
{
    for (int l = 0; l < kLanes; ++l)
    {
        left[l] += addLeft[l];
        right[l] += addRight[l];
    }
}

// A filter's levelled and panned output into the pair its destination names.
void levelAndSendLanes(const float* filtered, const float* level, const float* panLeft, const float* panRight,
                       int32_t destination, LaneSums& o)
{
    float left[kLanes], right[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const float y = filtered[l] * level[l] + kFilterEpsilon;
        left[l] = panLeft[l] * y + kFilterEpsilon;
        right[l] = panRight[l] * y + kFilterEpsilon;
    }
    switch (destination)
    {
    case kFilterToDry:
        addPairs(o.dryL, o.dryR, left, right);
        break;
    case kFilterToFxA:
        addPairs(o.fxAL, o.fxAR, left, right);
        break;
    case kFilterToFxB:
        addPairs(o.fxBL, o.fxBR, left, right);
        break;
    case kFilterToFxAB:
        addPairs(o.fxAL, o.fxAR, left, right);
        addPairs(o.fxBL, o.fxBR, left, right);
        break;
    default: // codes 4..9 reach nowhere; the filter still ran
        break;
    }
}

// What renderVoice does after the oscillators, across the lanes: the sends, the filters (with this
// sample's clock), the levels and pans, the dry gains; bus is the sample's oscillator buses.
template <FilterLanesStep Step>
void finishVoiceLanesWith(const VoiceRenderInputs& in, FilterBank& filters,
                      const float (*bus)[kLanes], const FilterClock& clock, uint32_t activeMask,
                      VoiceLaneOutputs& outputs)
{
    const auto& busLevel = in.voiceBusLevel;
    LaneSums o;
    for (int l = 0; l < kLanes; ++l)
    {
        o.dryL[l] = o.dryR[l] = bus[kBusDry][l];
        if (in.fxAInUse)
        {
            const float s = bus[kBusFxA][l] + bus[kBusFxAB][l];
            o.fxAL[l] = in.dryPanLeft[l] * s + kOscEpsilon;
            o.fxAR[l] = in.dryPanRight[l] * s + kOscEpsilon;
        }
        else
            o.fxAL[l] = o.fxAR[l] = 0.0f;
        if (in.fxBInUse)
        {
            const float s = bus[kBusFxB][l] + bus[kBusFxAB][l];
            o.fxBL[l] = in.dryPanLeft[l] * s + kOscEpsilon;
            o.fxBR[l] = in.dryPanRight[l] * s + kOscEpsilon;
        }
        else
            o.fxBL[l] = o.fxBR[l] = 0.0f;
    }

    float inputA[kLanes], gainA[kLanes], inputB[kLanes], gainB[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        inputA[l] = bus[kBusFilterA][l] + bus[kBusFilterAB][l];
        gainA[l] = busLevel[kBusFilterA][l] + busLevel[kBusFilterAB][l];
    }
    const float* outA = &filters.output[kFilterAFirst];
    const float* outB = &filters.output[kFilterBFirst];
    const bool serial = in.oscillators.params[kFilterModeParam] >= 0.5f;
    if (!serial)
    {
        if (in.filterAInUse)
        {
            runFilterLanes<Step>(filters, kFilterAFirst, inputA, gainA, activeMask, clock);
            levelAndSendLanes(outA, &in.filterOutLevel[kFilterAFirst], in.filterAPanLeft, in.filterAPanRight,
                              in.filterADestination, o);
        }
        if (in.filterBInUse)
        {
            for (int l = 0; l < kLanes; ++l)
            {
                inputB[l] = bus[kBusFilterB][l] + bus[kBusFilterAB][l];
                gainB[l] = busLevel[kBusFilterB][l] + busLevel[kBusFilterAB][l];
            }
            runFilterLanes<Step>(filters, kFilterBFirst, inputB, gainB, activeMask, clock);
            levelAndSendLanes(outB, &in.filterOutLevel[kFilterBFirst], in.filterBPanLeft, in.filterBPanRight,
                              in.filterBDestination, o);
        }
    }
    else if (in.filterAInUse || in.filterBInUse)
    {
        runFilterLanes<Step>(filters, kFilterAFirst, inputA, gainA, activeMask, clock);
        for (int l = 0; l < kLanes; ++l)
        {
            inputB[l] = outA[l] * in.filterOutLevel[kFilterAFirst + l] + kOscEpsilon + bus[kBusFilterB][l] +
                        bus[kBusFilterAB][l];
            gainB[l] = busLevel[kBusFilterA][l] + busLevel[kBusFilterB][l] + busLevel[kBusFilterAB][l];
        }
        runFilterLanes<Step>(filters, kFilterBFirst, inputB, gainB, activeMask, clock);
        levelAndSendLanes(outB, &in.filterOutLevel[kFilterBFirst], in.filterBPanLeft, in.filterBPanRight,
                          in.filterBDestination, o);
    }

    float(*voiceOut)[kLanes] = outputs.voiceOut;
    for (int l = 0; l < kLanes; ++l)
    {
        voiceOut[0][l] = o.dryL[l] * (in.dryGainLeft[l] + kOscEpsilon);
        voiceOut[1][l] = o.dryR[l] * (in.dryGainRight[l] + kOscEpsilon);
        voiceOut[2][l] = o.fxAL[l];
        voiceOut[3][l] = o.fxAR[l];
        voiceOut[4][l] = o.fxBL[l];
        voiceOut[5][l] = o.fxBR[l];
    }
}
} // namespace
