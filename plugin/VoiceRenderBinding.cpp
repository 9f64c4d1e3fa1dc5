// renderVoice: one sample of a voice into voices.voiceOut, from the renderer's input record: its
// arrays bound once at construction, its few changing values refreshed once per sample.

#include "plugin/SynthPlugin.h"
#include "voice/VoiceRenderer.h"

static_assert(kVoiceBuses == kVoiceBusCount, "one voice bus per bus level sum");
static_assert(kWaveSlots == kWaveSlotCount, "the engine's wave slots are the bank's");
static_assert(kShaperTableEntries == kShaperTableSize, "one shaper table layout");
static_assert(kVoiceOutCount == sizeof(VoiceSynthState::voiceOut) / sizeof(float), "six voice outputs");

void SynthPlugin::bindRenderInputs()
{
    // Every array the renderer reads lives in the instance for its whole life.
    const VoiceModulationState& mod = voiceModulationState;
    VoiceRenderInputs& in = renderInputs;
    OscillatorInputs& osc = in.oscillators;
    osc.waveTables = waves.waveTables;
    osc.waveSlot = engine.oscillators.waveSlot;
    osc.renderKind = engine.oscillators.oscRenderKind;
    osc.destination = engine.oscillators.oscDestination;
    osc.shaperTables = engine.shapers.shaperTables;
    osc.shapingAmount = mod.shapingAmount;
    osc.phaseIncrement = voiceControl.phaseIncrement;
    osc.level = envelopeOutputs.level;
    osc.feedbackAmount = mod.feedbackAmount;
    osc.feedbackActive = mod.feedbackActive;
    osc.pdBreakpoint = mod.pdBreakpoint;
    osc.pdSlopeLow = mod.pdSlopeLow;
    osc.pdSlopeHigh = mod.pdSlopeHigh;
    for (int n = 0; n < kOscillators; ++n)
        osc.wsDrive[n] = matrix.oscDestinations[n].wsDrive;
    osc.params = parameters.params;

    in.voiceBusLevel = envelopeOutputs.voiceBusLevel;
    in.filterOutLevel = mod.filterOutLevel;
    in.dryPanLeft = mod.dryPanLeft;
    in.dryPanRight = mod.dryPanRight;
    in.filterAPanLeft = mod.filterAPanLeft;
    in.filterAPanRight = mod.filterAPanRight;
    in.filterBPanLeft = mod.filterBPanLeft;
    in.filterBPanRight = mod.filterBPanRight;
    in.dryGainLeft = mod.dryGainLeft;
    in.dryGainRight = mod.dryGainRight;
}

void SynthPlugin::refreshRenderInputs()
{
    // The values the engine update, the global tick and the sample itself change; none changes
    // while the voices of one sample render.
    const RoutingSettings& routing = engine.routing;
    VoiceRenderInputs& in = renderInputs;
    OscillatorInputs& osc = in.oscillators;
    osc.fmAlgorithm = routing.fmAlgorithm;
    osc.oversampleFactor = routing.oversampleFactor;
    osc.oversampleShift = routing.oversampleShift;
    osc.globalFmAmount = global.globalFmAmount;
    osc.sampleCounter = timing.sampleCounter;
    in.filterADestination = routing.filterADestination;
    in.filterBDestination = routing.filterBDestination;
    in.filterAInUse = routing.filterAInUse;
    in.filterBInUse = routing.filterBInUse;
    in.fxAInUse = routing.fxAInUse;
    in.fxBInUse = routing.fxBInUse;
    in.filterClock = {voices.historyCurrent, voices.historyPrevious, voices.historyOlder,
                      timing.sampleCounter};
}

void SynthPlugin::renderVoice(int voice)
{
    ::renderVoice(renderInputs, {oscillators, filters, random.state, voices.voiceOut}, voice);
}
