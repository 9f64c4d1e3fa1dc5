#pragma once
// A voice renderer with every input it reads owned in one place, for the oscillator and renderer
// tests. The defaults make a quiet, neutral voice: all oscillators off, level 1, unit pans and gains,
// factor-1 oversampling, parallel filters of type "Bypass", algorithm 0.

#include "params/ParameterIndices.h"
#include "voice/BasicWaves.h"
#include "voice/VoiceRenderer.h"

#include <memory>

// Wave slots the tests fill themselves (the bank leaves 85..98 unbuilt).
constexpr int kRampSlot = 90;     // sample i = i: the output shows the index read
constexpr int kConstantSlot = 91; // every sample 1.0
constexpr int kSineSlot = 0;

struct OscillatorRig
{
    WaveTableBank bank;
    FilterBank filters;
    OscillatorState state;
    uint32_t randomState = 1;
    float voiceOut[kVoiceOutCount]{};

    int32_t waveSlot[kOscCount]{};
    int32_t renderKind[kOscCount]{};
    int32_t destination[kOscCount]{};
    int32_t shaperTables[kOscCount][kShaperTableEntries]{};
    float shapingAmount[kOscCount]{};
    int32_t phaseIncrement[kOscCount][kLanes]{};
    float level[kOscCount][kLanes]{};
    float feedbackAmount[kOscCount][kLanes]{};
    uint8_t feedbackActive[kOscCount][kLanes]{};
    float pdBreakpoint[kPwmOscCount][kLanes]{};
    float pdSlopeLow[kPwmOscCount][kLanes]{};
    float pdSlopeHigh[kPwmOscCount][kLanes]{};
    float wsDrive[kOscCount][kLanes]{};
    float params[kNumParams]{};
    float voiceBusLevel[kVoiceBuses][kLanes]{};
    float filterOutLevel[kFilterBFirst + kLanes]{}; // filter A at v, filter B at 16 + v
    float dryPanLeft[kLanes]{}, dryPanRight[kLanes]{};
    float filterAPanLeft[kLanes]{}, filterAPanRight[kLanes]{};
    float filterBPanLeft[kLanes]{}, filterBPanRight[kLanes]{};
    float dryGainLeft[kLanes]{}, dryGainRight[kLanes]{};
    VoiceRenderInputs in;

    OscillatorRig()
    {
        buildBasicWaves(bank);
        for (int i = 0; i < kWaveLength; ++i)
        {
            bank.waveTables[kRampSlot][i] = static_cast<float>(i);
            bank.waveTables[kConstantSlot][i] = 1.0f;
        }
        for (int n = 0; n < kOscCount; ++n)
            for (int v = 0; v < kLanes; ++v)
            {
                level[n][v] = 1.0f;
                wsDrive[n][v] = 1.0f;
            }
        for (float& l : filterOutLevel)
            l = 1.0f;
        for (int v = 0; v < kLanes; ++v)
        {
            dryPanLeft[v] = dryPanRight[v] = 1.0f;
            filterAPanLeft[v] = filterAPanRight[v] = 1.0f;
            filterBPanLeft[v] = filterBPanRight[v] = 1.0f;
            dryGainLeft[v] = dryGainRight[v] = 1.0f;
        }

        OscillatorInputs& o = in.oscillators;
        o.waveTables = bank.waveTables;
        o.waveSlot = waveSlot;
        o.renderKind = renderKind;
        o.destination = destination;
        o.shaperTables = shaperTables;
        o.shapingAmount = shapingAmount;
        o.phaseIncrement = phaseIncrement;
        o.level = level;
        o.feedbackAmount = feedbackAmount;
        o.feedbackActive = feedbackActive;
        o.pdBreakpoint = pdBreakpoint;
        o.pdSlopeLow = pdSlopeLow;
        o.pdSlopeHigh = pdSlopeHigh;
        for (int n = 0; n < kOscCount; ++n)
            o.wsDrive[n] = wsDrive[n];
        o.params = params;
        o.fmAlgorithm = 0;
        o.oversampleFactor = 1;
        o.oversampleShift = 0;
        in.voiceBusLevel = voiceBusLevel;
        in.filterOutLevel = filterOutLevel;
        in.dryPanLeft = dryPanLeft;
        in.dryPanRight = dryPanRight;
        in.filterAPanLeft = filterAPanLeft;
        in.filterAPanRight = filterAPanRight;
        in.filterBPanLeft = filterBPanLeft;
        in.filterBPanRight = filterBPanRight;
        in.dryGainLeft = dryGainLeft;
        in.dryGainRight = dryGainRight;
    }

    OscillatorInputs& osc() { return in.oscillators; }

    // Oversampling by factor 1, 2 or 4; the level carries the matching gain in the engine, not here.
    void setOversampling(int factor)
    {
        in.oscillators.oversampleFactor = factor;
        in.oscillators.oversampleShift = factor == 4 ? 2 : (factor == 2 ? 1 : 0);
    }

    void render(int voice = 0) { renderVoice(in, {state, filters, randomState, voiceOut}, voice); }
};

inline std::unique_ptr<OscillatorRig> makeRig()
{
    return std::make_unique<OscillatorRig>();
}
