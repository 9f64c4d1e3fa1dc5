// The modulation steps of the render loop: the LFO set-up every 1024 samples, the global matrix and
// the shared LFO phases every 128, the step modulators' clocks in the global tick, and each sounding
// voice's modulation update every 128 of its samples with the matrix, LFOs, multi-envelopes and
// step modulators it runs.

#include "plugin/SynthPlugin.h"

// Binds the plugin's state to free functions that do the modulation work, mostly of the same name;
// the :: prefix is needed because the member's name hides the free function inside the class. The
// simple steps pass state directly, while the voice update, the LFO tick and the sequencer clock
// gather pointers and values into input and target structs first. The matrix and modulation
// members are the shared ground: the global steps work on them, and the voice steps read their
// destinations from there.
void SynthPlugin::setupLfos()
{
    ::setupLfos(lfoSettings, parameters.params, timing.inverseSampleRate, timing.rateOverTempo);
}

void SynthPlugin::evaluateGlobalModMatrix()
{
    ::evaluateGlobalModMatrix(matrix, modulation, parameters.params);
}

void SynthPlugin::advanceGlobalLfoPhases()
{
    ::advanceGlobalLfoPhases(modulation.globalLfoPhase, modulation.globalLfoWrapped, lfoSettings);
}

void SynthPlugin::stepModulatorSpeedStep(int stepSeq)
{
    ::stepModulatorSpeedStep(sequencer, parameters.params, stepSeq, timing.tempo, timing.inverseSampleRate);
}

// Modulated by the global destinations rather than a voice's row, since this clock belongs to no
// single voice; stepModulatorVoiceStep is the per-voice counterpart.
void SynthPlugin::stepModulatorSharedClockStep(int stepSeq)
{
    ::stepModulatorSharedClockStep(sequencer, parameters.params, stepSeq, modulation.globalDestinations);
}

OscDestinationView SynthPlugin::oscDestinationView() const
{
    // The matrix's destination rows do not move: the view is the same for every voice.
    OscDestinationView view;
    for (int n = 0; n < kOscillators; ++n)
    {
        view.shape[n] = matrix.oscDestinations[n].shape;
        view.feedback[n] = matrix.oscDestinations[n].feedback;
        view.envSpeed[n] = matrix.oscDestinations[n].envSpeed;
    }
    // Pulse width and symmetry are filled only for the first kPwmOscCount oscillators, so these
    // two have their own loop bound.
    for (int n = 0; n < kPwmOscCount; ++n)
    {
        view.pwm[n] = matrix.oscDestinations[n].pwm;
        view.symmetry[n] = matrix.oscDestinations[n].symmetry;
    }
    // Filter f's destinations sit in the record of oscillator f.
    for (int f = 0; f < kVoiceFilters; ++f)
    {
        view.filterQ[f] = matrix.oscDestinations[f].filterQ;
        view.filterDist[f] = matrix.oscDestinations[f].filterDist;
        view.filterPan[f] = matrix.oscDestinations[f].filterPan;
        view.filterVol[f] = matrix.oscDestinations[f].filterVol;
        view.filterEnvSpeed[f] = matrix.oscDestinations[f].filterEnvSpeed;
    }

    return view;
}

void SynthPlugin::updateVoiceModulation(int voice)
{
    // The inputs keep this local's address, so they must not be used after this method returns.
    const OscDestinationView view = oscDestinationView();

    VoiceModulationInputs in;
    in.params = parameters.params;
    in.routing = &engine.routing;
    in.oscillators = &engine.oscillators;
    in.voices = &notes;
    in.modWheelSmoothed = global.modWheelSmoothed;
    for (int n = 0; n < kPwmOscCount; ++n)
        in.smoothedSymmetry[n] = global.smoothedSymmetry[n];
    in.mEnvInUse = matrix.mEnvInUse;
    in.stepSeqInUse = matrix.stepSeqInUse;
    in.voiceDestinations = modulation.voiceDestinations;
    in.oscDestinations = &view;
    in.lfos = &lfos;

    VoiceModulationTargets out;
    out.values = &voiceModulation;
    out.envelopeSpeedMod = envelopes.speedMod;
    ::updateVoiceModulation(voiceModulationState, in, out, *this, voice);
    // The drive the tick computed belongs to the voice's two filter instances.
    filters.drive[kFilterAFirst + voice] = voiceModulationState.filterDrive[voice];
    // filterDrive holds filter A's drives for all voices first, then filter B's: voice 2 reads
    // entries 2 and kMaxVoices + 2. Both copies must follow the update that fills them.
    filters.drive[kFilterBFirst + voice] = voiceModulationState.filterDrive[kMaxVoices + voice];
}

int SynthPlugin::drawRandom()
{
    return random.next();
}

// The speed table is indexed by envelope first and voice second, the reverse of this method's
// parameters.
void SynthPlugin::advanceMultiEnvelope(int voice, int e)
{
    ::advanceMultiEnvelope(multiEnvelopes, multiEnvelopeTables, voice, e, notes.gate[voice],
                           matrix.mEnvSpeed[e][voice]);
}

void SynthPlugin::evaluateModMatrix(int voice)
{
    // The planned path receives no parameters, so while matrixPlanActive is set the plan must
    // already hold whatever the evaluation needs from them.
    if (matrixPlanActive)
        ::evaluateModMatrixWithPlan(matrix, modulation, matrixPlan, voice);
    else
        ::evaluateModMatrix(matrix, modulation, parameters.params, voice);
}

LfoInputs SynthPlugin::lfoInputs() const
{
    LfoInputs in;
    in.params = parameters.params;
    in.settings = &lfoSettings;
    in.fades = &lfoFades;
    // The same phases and wrap flags that advanceGlobalLfoPhases moves on, so a voice sees the
    // shared LFOs as that step last left them.
    in.globalLfoPhase = modulation.globalLfoPhase;
    in.globalLfoWrapped = modulation.globalLfoWrapped;
    in.globalLfoDepth = matrix.globalLfoDepth;
    in.voiceDestinations = modulation.voiceDestinations;
    return in;
}

void SynthPlugin::tickVoiceLfos(int voice)
{
    ::tickVoiceLfos(lfos, lfoInputs(), sourceRows(), *this, voice);
}

void SynthPlugin::stepModulatorVoiceStep(int voice, int stepSeq)
{
    ::stepModulatorVoiceStep(sequencer, parameters.params, voice, stepSeq,
                             modulation.voiceDestinations[voice], sourceRows());
}

void SynthPlugin::sequencerClockStep()
{
    SequencerClockInputs in;
    in.params = parameters.params;
    in.clock = &engine.clock;
    in.steps = &engine.sequencerSteps;
    // There is one sequencer clock for all voices, and it takes its modulation from voice 0's row
    // whichever voice is sounding.
    in.voice0Destinations = modulation.voiceDestinations[0];
    in.voiceCount = notes.voiceCount;
    SequencerClockTargets out;
    out.outputs = &sequencerOut;
    // Passed by address so the step can change it; startSequencer sets the same field back to 0.
    out.seqVoice = &sequencer.seqVoice;
    out.gate = notes.gate;
    out.rows = sourceRows();
    ::sequencerClockStep(sequencerPlay, in, out, *this);
}

void SynthPlugin::startSequencerVoice(int voice)
{
    resetVoiceModulatorsFor(voice, NoteStartKind::SequencerStep);
}

void SynthPlugin::handOverEnvelopeSpeeds(int voice)
{
    // The voice indexes voiceDestinations, so a number outside 0 to kMaxVoices - 1, such as -1, is
    // ignored. The speeds go to the same array that updateVoiceModulation hands out as its target.
    if (voice >= 0 && voice < kMaxVoices)
        ::handOverEnvelopeSpeeds(oscDestinationView(), modulation.voiceDestinations[voice],
                                 envelopes.speedMod, voice);
}
