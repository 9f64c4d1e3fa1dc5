#include "plugin/SynthPlugin.h"

#include "platform/Clock.h"
#include "voice/BasicWaves.h"

SynthPlugin::SynthPlugin(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams)
{
    // Flags, the pending path and every array start cleared by their member initialisers.

    random.seed(platform::tickCountMs());

    setNumInputs(2);
    setNumOutputs(2);
    isSynth();
    canProcessReplacing();
    programsAreChunks(false);
    setUniqueID(kMirnUniqueId);

    for (VstMidiEvent& entry : midi.eventPool)
    {
        entry.type = kVstMidiType;
        entry.deltaFrames = kEventFree;
    }
    midi.eventCount = 0;

    // Initial engine state; the note state starts as VoiceState makes it (7 voices, no previous pitch).
    midi.holdPedal = 0;
    voices.biquadHistoryIndex = 0;
    voices.historyCurrent = 0;
    voices.historyPrevious = 1;
    voices.historyOlder = 2;
    timing.tempo = 120;
    // A voice's first pitch and filter tick runs before its first modulation update: the key
    // tracking starts neutral rather than at a 0 Hz cutoff.
    for (auto& filter : voiceModulation.filterKeytrack)
        for (float& factor : filter)
            factor = 1;

    timing.sampleRateHz = 44100;
    timing.inverseSampleRate = 1.0f / 44100.0f;
    timing.rateScale110 = 110.0f / 44100.0f;
    reverbUnits.setReverbSampleRate(timing.sampleRateHz);
    files.bankDisplayName[0] = 0;

    for (int unit = 0; unit < kReverbUnits; ++unit)
    {
        reverbUnits.setReverbRoomSize(unit, 0.5f);
        reverbUnits.setReverbDamping(unit, 0.5f);
        reverbUnits.setupReverbUnit(unit);
    }
    reverbUnits.setReverbSampleRate(timing.sampleRateHz);

    buildVowelFormants(vowels);
    buildSineTables(sines);
    buildBasicWaves(waves);

    loadHarmonicSpectra();
    initDefaultPrograms();
    applyFactoryBank();
    scanUserBanks();
    bindRenderInputs();
    bindEffectContext();
    // A switched-on equaliser filters from the first block, not only from the first note.
    updateEqCoefficients();
    // Every voice's destination rows start at their rest values (factors 1, offsets 0): the
    // sequencer's clock reads voice 0's speed factor before that voice has ever sounded.
    for (int v = 0; v < kMaxVoices; ++v)
        evaluateModMatrix(v);
}

SynthPlugin::~SynthPlugin()
{
    // The reverb buffers go with their member; the SDK base deletes the editor.
}

void SynthPlugin::processBlock(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    processReplacing(inputs, outputs, sampleFrames);
}

float SynthPlugin::takeLevelValue()
{
    const float value = levelValue;
    levelValue = 0;
    return value;
}
