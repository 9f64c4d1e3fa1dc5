// The control-rate steps of the render loop that have their kernels: the global tick every 16
// samples, and per worked voice the envelopes every 4 and the pitch and filter tick every 16 (one
// voice at a time, or several voices at once).

#include "plugin/SynthPlugin.h"

void SynthPlugin::tickGlobalControl()
{
    GlobalControlInputs in;
    in.params = parameters.params;
    // The block's report, at this tick's own sample.
    in.hostTime = hostTimeAt(hostClock, timing.sampleCounter);
    in.rateScale110 = timing.rateScale110;
    in.modWheel = midi.modWheel;
    in.stepSeqInUse = matrix.stepSeqInUse;

    GlobalControlTargets out;
    out.sequencer = &sequencerOut;
    out.playMode = &notes.playMode;
    out.sustainLevel = envelopeSettings.sustainLevel;
    out.rows = sourceRows();
    ::tickGlobalControl(global, in, out, *this);
}

EnvelopeContext SynthPlugin::envelopeContext() const
{
    EnvelopeContext context;
    context.params = parameters.params;
    context.oscEnabled = engine.oscillators.oscEnabled;
    context.oscInvert = engine.oscillators.oscInvert;
    context.oscOutputBus = engine.oscillators.oscDestination;
    context.smoothedOscVolume = global.smoothedOscVolume;
    context.filterAActive = engine.routing.filterAActive;
    context.filterBActive = engine.routing.filterBActive;
    context.fmAlgorithm = engine.routing.fmAlgorithm;
    context.oversampleGain = engine.routing.oversampleGain;
    context.holdPedal = midi.holdPedal;
    context.tremoloAmount = lfos.amount[kLfoSlotTremolo];
    return context;
}

EnvelopeVoiceInputs SynthPlugin::envelopeVoiceInputs(int voice) const
{
    EnvelopeVoiceInputs in;
    in.gate = notes.gate[voice];
    in.velocityCurveValue = notes.velocityCurveValue[voice];
    in.tremoloUnipolarOut = lfos.unipolarOut[kLfoSlotTremolo][voice];
    in.voiceDestinations = modulation.voiceDestinations[voice];
    return in;
}

void SynthPlugin::updateEnvelopes(int voice, uint32_t samples)
{
    const EnvelopeContext context = envelopeContext();
    const EnvelopeVoiceInputs in = envelopeVoiceInputs(voice);
    envelopeOutputs.playMode = &notes.playMode;
    ::updateEnvelopes(envelopes, envelopeSettings, context, in, voice, static_cast<int>(samples),
                      envelopeOutputs);
}

void SynthPlugin::updateOscillatorLevels(int voice)
{
    ::updateOscillatorLevels(envelopes, envelopeSettings, envelopeContext(), envelopeVoiceInputs(voice),
                             voice, envelopeOutputs);
}

EnvelopeLaneInputs SynthPlugin::envelopeLaneInputs() const
{
    EnvelopeLaneInputs in;
    in.gate = notes.gate;
    in.velocityCurveValue = notes.velocityCurveValue;
    in.tremoloUnipolarOut = lfos.unipolarOut[kLfoSlotTremolo];
    in.voiceDestinations = modulation.voiceDestinations;
    // The matrix keeps every voice's oscillator volume factors across the voices as well.
    for (int i = 0; i < kOscillators; ++i)
        in.oscVolume[i] = matrix.oscDestinations[i].volume;
    return in;
}

void SynthPlugin::updateEnvelopeLanes(uint32_t voices, uint32_t samples)
{
    envelopeOutputs.playMode = &notes.playMode;
    ::updateEnvelopeLanes(envelopes, envelopeSettings, envelopeContext(), envelopeLaneInputs(), voices,
                          static_cast<int>(samples), envelopeOutputs, voicePath);
}

bool SynthPlugin::stepEnvelopeLanesKeepingLevels(uint32_t voices, uint32_t samples, uint32_t settled)
{
    // The step changes nothing of the context or the inputs: both serve the check after it.
    const EnvelopeContext context = envelopeContext();
    const EnvelopeLaneInputs in = envelopeLaneInputs();
    envelopeOutputs.playMode = &notes.playMode;
    const uint32_t slots = ::stepEnvelopeLanes(envelopes, envelopeSettings, context, in, voices,
                                               static_cast<int>(samples), envelopeOutputs, voicePath);
    // The levels read of the generators only the oscillators' envelope outputs.
    constexpr uint32_t kOscillatorSlots = ((1u << kOscillators) - 1u) << kEnvelopeSlotOscA;
    if ((slots & kOscillatorSlots) == 0 && (voices & ~settled) == 0)
        return true;
    return ::oscillatorLevelLanesKept(envelopes, envelopeSettings, context, in, voices, envelopeOutputs,
                                      voicePath);
}

void SynthPlugin::updateOscillatorLevelLanes(uint32_t voices)
{
    ::updateOscillatorLevelLanes(envelopes, envelopeSettings, envelopeContext(), envelopeLaneInputs(), voices,
                                 envelopeOutputs, voicePath);
}

VoiceControlInputs SynthPlugin::voiceControlInputs() const
{
    VoiceControlInputs in;
    in.params = parameters.params;
    in.tunedBaseIncrement = global.tunedBaseIncrement;
    in.pitchBend = pitchBendSemitones;
    in.seqTuneOffset = sequencerOut.seqTuneOffset;
    in.seqFilterAOffset = sequencerOut.seqFilterAOffset;
    in.seqFilterBOffset = sequencerOut.seqFilterBOffset;
    in.routing = &engine.routing;
    in.oscillators = &engine.oscillators;
    in.modulation = &voiceModulation;
    in.voiceDestinations = modulation.voiceDestinations;
    in.destinationLanes = &matrix;
    in.multiEnvelopeOutput = multiEnvelopes.multiEnvelopeOutput;
    in.envelopeOutput = envelopes.envelopeOutput;
    in.lfoAmount = lfos.amount;
    in.lfoBipolarOut = lfos.bipolarOut;
    return in;
}

void SynthPlugin::tickVoiceControl(int voice)
{
    // Ticks prepared on an earlier sample and not taken there are never taken later.
    if (preparedTicksSample != timing.sampleCounter)
        preparedTicks.voices = 0;
    tickPreparedVoice(preparedTicks, voiceControl, notes, voiceControlInputs(), sourceRows(), *this, voice);
}

void SynthPlugin::prepareVoiceTicks(uint32_t voices)
{
    preparedTicks.voices = 0;
    // One voice, or the scalar path, gains nothing from it.
    if ((voices & (voices - 1)) == 0 || dsp::supportedLaneIsaAtMost(voicePath) == dsp::LaneIsa::Scalar)
        return;
    preparedTicksSample = timing.sampleCounter;
    ::prepareVoiceTicks(preparedTicks, voiceControl, notes, voiceControlInputs(), sourceRows(), voices,
                        voicePath);
}

void SynthPlugin::tickVoiceControlLanes(uint32_t voices)
{
    ::tickVoiceControlLanes(voiceControl, notes, voiceControlInputs(), sourceRows(), *this, voices, voicePath);
}
