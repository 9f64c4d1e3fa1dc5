#pragma once
// The instrument: one SynthPlugin per plug-in instance owns every piece of state, grouped in the
// subsystems' state structs. Methods live in the folder of the subsystem that owns them.

#include "effects/EffectState.h"
#include "effects/ReverbUnits.h"
#include "effects/SineTables.h"
#include "engine/Arpeggiator.h"
#include "engine/EngineState.h"
#include "engine/EngineUpdate.h"
#include "engine/Envelopes.h"
#include "engine/GlobalControl.h"
#include "engine/HostClock.h"
#include "engine/LfoState.h"
#include "engine/Lfos.h"
#include "engine/ModMatrix.h"
#include "engine/MultiEnvelopeState.h"
#include "engine/MultiEnvelopes.h"
#include "engine/Notes.h"
#include "engine/Sequencer.h"
#include "engine/StepModulators.h"
#include "engine/VoiceControl.h"
#include "engine/VoiceModulation.h"
#include "engine/VoiceState.h"
#include "plugin/AudioThread.h"
#include "plugin/EditorNotices.h"
#include "plugin/PluginState.h"
#include "plugin/Random.h"
#include "sdk/AudioEffectX.h"
#include "voice/FilterBank.h"
#include "voice/OscillatorState.h"
#include "voice/VoiceLanes.h"
#include "voice/VoiceRenderer.h"
#include "voice/VoiceSynthState.h"
#include "voice/VowelFormants.h"

#include <atomic>

constexpr VstInt32 kMirnUniqueId = vstFourCC('V', 'a', 'z', 'I');
constexpr VstInt32 kMirnVendorVersion = 0x10500; // 1.5.0
constexpr float kCommandTrigger = 0.92f;         // the value that runs a command parameter
constexpr char kProductName[] = "Mirn";
constexpr char kVendorName[] = "Tolm";

// The engine kernels call back into the instrument through their hook interfaces; the instrument
// implements them itself (AudioEffectX stays the first base: hosts and tests see the object through it).
class SynthPlugin : public AudioEffectX,
                    private NoteHooks,
                    private EngineUpdateHooks,
                    private GlobalControlHooks,
                    private VoiceControlHooks,
                    private LfoHooks,
                    private VoiceModulationHooks,
                    private SequencerHooks,
                    private ArpeggiatorHooks
{
  public:
    explicit SynthPlugin(audioMasterCallback audioMaster);
    ~SynthPlugin() override;

    // Host-facing operations.
    void setSampleRate(float rate) override;
    // Makes rate (1..512000) the engine's rate: the timing values, the reverb units' lengths, the
    // filters' coefficients (at their next update) and the equaliser's. Run by the audio thread at
    // the head of a block; allocates nothing.
    void applySampleRate(float rate);
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    // Passes its arguments on to processReplacing.
    virtual void processBlock(float** inputs, float** outputs, VstInt32 sampleFrames);
    // Returns levelValue and resets it to 0.
    virtual float takeLevelValue();

    // Construction steps that read resources and settings.
    void loadHarmonicSpectra();
    void initDefaultPrograms();
    // Fills the Amp Sim type's per-model response tables; the last step of initDefaultPrograms.
    void loadEffectResponses();
    void applyFactoryBank();
    void scanUserBanks();
    // The two resource steps over an image in memory: each checks the image's layout first and
    // leaves every field untouched (false) when it does not match, so a broken image never stops
    // construction. applyFactoryBankImage makes program 0 current in either case.
    bool loadHarmonicSpectraText(const uint8_t* text, size_t size);
    bool applyFactoryBankImage(const uint8_t* image, size_t size);

    // Parameter writes. setParameter is writeParameter with commands enabled; applying a stored
    // program writes with commands disabled, so a stored command value stores 0 in params and never
    // runs its command again.
    void writeParameter(VstInt32 index, float value, bool runCommands);
    // The command actions of compare (1427), copy (2494), paste (1443) and init (1442).
    void runCompare();
    void runCopy();
    void runPaste();
    void runInit();

    // Applies program (0..31, else ignored) as setProgram does. With resetEngineNow false the engine
    // resets are left for the start of the next block even on the audio thread (a bank load applies
    // 33 programs in a row and needs them once).
    void applyProgram(VstInt32 program, bool resetEngineNow);
    // Runs the engine resets of a program change when one is pending: effect delay lines, gates,
    // volume envelope outputs, held notes, last pitch, arpeggiator count and swing phase, and the
    // equaliser coefficients from the new values. Called by processReplacing at the start of every
    // block, and by setProgram when it runs on the audio thread.
    void runPendingEngineReset();

    // Places path (at most 512 characters) for the next file command issued from the calling thread.
    // A null or longer path is refused (false) and leaves no path pending; an empty path clears it.
    bool setPendingFilePath(const char* path);
    // Takes the calling thread's pending path into out (kPendingPathSize bytes) and clears it; returns
    // false (out empty) when none is pending or it has no terminator within its buffer.
    bool takePendingFilePath(char* out);

    // The file commands: bank save (1435), program save (1436), program load (1437), bank load (1438).
    // Each consumes the pending path; failures go to the message sink and change nothing.
    void writeBank();
    void writeProgram();
    void readProgram();
    void readBank();
    // Reads the 32 program images of a checked bank image into the records, applying and naming each
    // while it is current, as a bank load does; the caller then makes program 0 current.
    void applyBankPrograms(const uint8_t* image);
    // Copies the name of the bank loaded last into out (size bytes, terminated, cut to size - 1),
    // never a mix of two names: the copy is taken again when a bank load renamed it meanwhile.
    // For the user-interface thread; the audio thread may be writing the name. Gives "" when a
    // consistent copy cannot be had after a few tries.
    void copyBankDisplayName(char* out, size_t size) const;

    // Engine control.
    void processMidiQueue();
    void performMidiEvent(const VstMidiEvent& event);
    // The handlers of the performed MIDI messages (data bytes 0..127).
    void noteOn(int note, int velocity);
    void noteOff(int note, int releaseVelocity);
    void controlChange(int controller, int value);
    void programChange(int program);
    void channelPressure(int value);
    void polyPressure(int note, int value);
    void pitchBend(int low, int high);

    // Recomputes the engine settings that follow from the parameters: at every note start.
    void updateEngineFromParameters() override;
    // Puts voice's modulators into their note-start state, after its note values are set.
    void resetVoiceModulators(int voice) override;
    // One output sample of the whole engine, in the render loop's per-sample order. A full sample
    // runs what is due; a plain one (full false) is one on which no event falls due and no control
    // work is scheduled, which plainSamplesAhead guarantees for the samples it counts.
    void renderSample(float& left, float& right, bool full);
    // The parts of a sample before its voices (MIDI, the history rotation, the counter, the control-rate
    // schedule, the render inputs) and after them (the effects, the equaliser, the clipper, the probe).
    void beginSample(bool full);
    void finishSample(float& left, float& right);
    // finishSample at the sample whose filter clock (history slots and counter) is clock, as the
    // state holds it.
    void finishSampleAt(const FilterClock& clock, float& left, float& right);
    // On a lane path: a full sample at left/right[first] and as many of the samples after it (at
    // most remaining) as can render their voices in one run with it: plain samples, and samples whose
    // only work is envelope work of the run's voices. Returns the samples written; plainLeft receives
    // how many plain samples remain to render one by one.
    uint32_t renderLaneRun(float* left, float* right, uint32_t first, uint32_t remaining,
                           uint32_t& plainLeft);
    // How many samples after the current one can run plain (at most renderRunLimit - 1).
    uint32_t plainSamplesAhead() const;
    // The bound that renderRunLimit and the next due event put on it.
    uint32_t plainSamplesBeforeEvents() const;
    // The bound the voices' next 4-sample work puts on it, on a lane path right after runLaneControl
    // of a full sample (from laneSchedule; ~0 for no worked voice). May be below the exact bound.
    uint32_t laneVoiceGap() const;
    // Whether the global tick on the sample of counter (a multiple of 16) can run inside a lane run:
    // it is all the sample's global work and changes nothing the voices of the run read.
    bool globalTickKeepsVoices(uint32_t counter) const;
    // Counts every queued event down by samples, as the per-sample walk does on plain samples.
    void skipMidiCountdown(uint32_t samples);

    // The render loop's control-rate schedule: every 1024 samples the LFO set-up and the effect
    // coefficients; every 16 the global tick and, in the Arpeggiator play mode, the arpeggiator;
    // every 128 the global modulation step; per worked voice on its own counter the envelopes every
    // 4 samples, the pitch and filter tick every 16 and the modulation update every 128.
    void setupLfos();
    void updateFxCoefficients() override;
    void updateEqCoefficients() override;
    void tickGlobalControl();
    void tickArpChord();
    void tickArpeggiator();
    void evaluateGlobalModMatrix();
    void advanceGlobalLfoPhases();
    void updateEnvelopes(int voice, uint32_t samples);
    // The envelope update of the voices whose bit is set, at once (updateEnvelopeLanes).
    void updateEnvelopeLanes(uint32_t voices, uint32_t samples);
    // Its two halves: the generator steps (stepEnvelopeLanes), returning whether the levels formed
    // after them would be the stored ones (oscillatorLevelLanesKept), and the levels
    // (updateOscillatorLevelLanes). settled: voices whose stored levels were found to be (or were
    // formed as) the levels of the inputs as they stood, with nothing changed since but generators
    // of slots other than the oscillators' (the caller's to know); where voices lie among them and
    // the steps leave the oscillators' envelopes as they are, the levels are kept without a check.
    bool stepEnvelopeLanesKeepingLevels(uint32_t voices, uint32_t samples, uint32_t settled = 0);
    void updateOscillatorLevelLanes(uint32_t voices);
    EnvelopeLaneInputs envelopeLaneInputs() const;
    // The voice's oscillator levels and bus level sums formed again from its envelopes as they
    // stand (updateOscillatorLevels).
    void updateOscillatorLevels(int voice);
    EnvelopeContext envelopeContext() const;
    EnvelopeVoiceInputs envelopeVoiceInputs(int voice) const;
    // The voice's pitch and filter tick; a tick prepared on this sample is taken (tickPreparedVoice).
    void tickVoiceControl(int voice);
    // The pitch and filter tick of the voices whose bit is set, at once (tickVoiceControlLanes).
    void tickVoiceControlLanes(uint32_t voices);
    // Prepares the ticks of the voices whose bit is set across voices (prepareVoiceTicks): the
    // voice-by-voice control work of this sample then calls tickVoiceControl for each of them.
    void prepareVoiceTicks(uint32_t voices);
    VoiceControlInputs voiceControlInputs() const;
    void updateVoiceModulation(int voice);
    // Renders one sample of voice into voices.voiceOut.
    void renderVoice(int voice);
    // The voices' share of a sample: per worked voice its control work as due (runVoiceControl,
    // false for a voice that is not worked), its sample, and its mix into the mix bus (mixVoice,
    // out being its six voiceOut values, seqGain the sequencer's voice gain of the sample). The scalar path
    // renders each voice right after its control work; the lane path runs all control work first and then all
    // voices at once.
    bool runVoiceControl(int voice, bool full);
    void mixVoice(const float* out, int voice, float seqGain);
    void renderVoicesScalar(bool full);
    void renderVoicesInLanes(bool full);
    // The lane path's control work of a sample, its noise draws and volume ramps; renders and mixes
    // the voices itself when so few are worked that one at a time costs less. Returns the voices
    // left for the lanes to render (0 for none).
    uint32_t runLaneControl(bool full);
    // The samples of a run after their voices: each sample's state (history rotation, counter) as
    // its own beginSample leaves it, the global tick before sample tickAt's finish when tickAt > 0,
    // its row of laneRunMix as the mix bus, and finishSample's work, its output at left/right[j]
    // (either may be null); clocks[j] is sample j's filter clock. Ends with the state of the run's
    // last sample.
    void finishLaneRun(int samples, const FilterClock* clocks, int tickAt, float* left, float* right);
    // The state of the run sample steps samples on (the history rotation and the counter) before
    // its voices; clock is that sample's filter clock.
    void enterRunSample(const FilterClock& clock, int steps);
    // finishSample for the rows first .. first + samples - 1 of a run (outputs at left/right[first..])
    // while both slots are "None" and the equaliser is off.
    void finishPlainOutputRun(int first, int samples, float* left, float* right);
    // The voice renderer's input record: bindRenderInputs points it at the instance's arrays (once,
    // at construction); refreshRenderInputs copies the values that change, once per sample.
    void bindRenderInputs();
    void refreshRenderInputs();
    // The effect slots, each on its own pair of mix buses in place.
    void processFxA();
    void processFxB();
    // The effect context: bindEffectContext points it at the instance's tables and units (once, at
    // construction); the block refresh copies the rate, tempo and host position (at every block head
    // and coefficient update), the sample refresh the counter, host position and filter clock of the
    // sample whose clock is given (once per sample, before the slots).
    void bindEffectContext();
    void refreshEffectBlockContext();
    void refreshEffectSampleContext(const FilterClock& clock);

    ParameterState parameters;
    FileState files;
    MidiIntakeState midi;
    TimingState timing;
    VoiceState notes;
    ArpeggiatorState arp;
    SequencerState sequencer;
    SequencerOutputs sequencerOut;
    ModulationState modulation;
    GlobalControlState global;
    EngineSettings engine;
    EnvelopeSettings envelopeSettings;
    EnvelopeState envelopes;
    EnvelopeOutputs envelopeOutputs;
    LfoFadeSettings lfoFades;
    MultiEnvelopeTables multiEnvelopeTables;
    MultiEnvelopeState multiEnvelopes;
    LfoState lfos;
    VoiceControlState voiceControl;
    PreparedVoiceTicks preparedTicks;
    uint32_t preparedTicksSample = 0; // the sample counter the prepared ticks belong to
    VoiceModulationValues voiceModulation;
    ModMatrixState matrix;
    // The matrix decoded from the parameters once for the modulation updates of one sample; while
    // matrixPlanActive is set (inside the voices' control work only), evaluateModMatrix reads it.
    ModMatrixPlan matrixPlan;
    bool matrixPlanActive = false;
    LfoSettings lfoSettings;
    SequencerPlayState sequencerPlay;
    VoiceModulationState voiceModulationState;
    float pitchBendSemitones = 0; // the pitch bend as the controller handling set it
    VoiceSynthState voices;
    OscillatorState oscillators;
    VoiceRenderInputs renderInputs;
    VoiceLaneSnapshot laneSnapshot;
    bool laneSnapshotUniform = false; // every lane of laneSnapshot.shapingAmount holds lane 0's value
    VoiceLaneOutputs laneOutputs;
    VoiceLaneRun laneRun;
    // What runLaneControl found on its sample: the worked voices, bits 0 and 1 of each voice's
    // counter, and whether a noise oscillator may draw.
    struct LaneSchedule
    {
        uint32_t worked = 0;
        uint32_t remainderOne = 0;
        uint32_t remainderTwo = 0;
        bool oscillatorsMayDraw = false;
    } laneSchedule;
    alignas(
        64) float laneRunVolume[kMaxLaneRun][kLanes]{}; // each sample's volume envelope output during a run
    alignas(
        32) float laneRunMix[kMaxLaneRun][kMixRowSize]{}; // each sample's mix bus (mix row order) in a run
    FilterBank filters;
    // What the lane render writes, made once: a record built for every call would be stored in
    // pieces and read back whole.
    const VoiceLaneTargets laneTargets{oscillators, filters, laneOutputs};
    WaveTableBank waves;
    SpectralScratch spectralScratch;
    VowelFormants vowels;
    SineTables sines;
    EffectState fx;
    ReverbUnits reverbUnits;
    RandomGenerator random;
    float levelValue = 0;
    // Test accessors: the longest run of samples between full samples (1 renders every sample in
    // full), and a probe called after every sample with the instance's state.
    int renderRunLimit = 64;
    // How the voices render: one after the other (Scalar) or as SIMD lanes (Avx2, Avx512; only a
    // path the processor runs, dsp::laneIsaSupported). All give the same output bits.
    dsp::LaneIsa voicePath = dsp::defaultLaneIsa();
    void (*sampleProbe)(const SynthPlugin& plugin, void* context) = nullptr;
    void* sampleProbeContext = nullptr;
    // The host's time info for the current block, or null when the host gives none.
    VstTimeInfo* timeInfo = nullptr;
    // The host's position carried from its report at the block head to each sample of the block.
    HostClockState hostClock;
    // The thread inside processReplacing, if any.
    AudioThreadMark audioThread;
    // Changes the editor must hear of; its idle drains them.
    EditorNotices editorNotices;
    // The rate setSampleRate took (already clamped), for the audio thread to apply at the head of its
    // next block; 0 when none is pending.
    std::atomic<float> pendingSampleRate{0.0f};
    // Set by a program change; the audio thread runs the engine resets at the start of its next block.
    std::atomic<bool> engineResetPending{false};

  private:
    // Hook implementations the kernels call (NoteHooks, EngineUpdateHooks, GlobalControlHooks,
    // VoiceControlHooks); each runs on the audio thread at note or control rate.
    void setModSource(int voice, NoteModSource source, float value) override;
    void resetFxLfoPhases() override;
    void stopSequencer() override;
    void startSequencer(bool syncStart) override;
    void restartArpeggiator() override;
    void buildMultiEnvelopeTable(int e, const EngineUpdateInputs& in) override;
    void clearOscillatorOutput(int n) override;
    void updateLfoFades(const EngineUpdateInputs& in) override;
    void updateEnvelopeSettings(const EngineUpdateInputs& in) override;
    void sequencerClockStep() override;
    void stepModulatorSpeedStep(int stepSeq) override;
    void stepModulatorSharedClockStep(int stepSeq) override;
    void updateFilterCoefficients(int instance, int type, float cutoffHz, float resonance,
                                  float distortion) override;
    void updateFilterCoefficientsOfVoices(uint32_t voices, const uint8_t* active, const int* types,
                                          const float (*cutoffHz)[kLanes], const float (*resonance)[kLanes],
                                          const float (*distortion)[kLanes]) override;
    int drawRandom() override;
    void advanceMultiEnvelope(int voice, int e) override;
    void evaluateModMatrix(int voice) override;
    void tickVoiceLfos(int voice) override;
    void stepModulatorVoiceStep(int voice, int stepSeq) override;
    void startSequencerVoice(int voice) override;
    void arpNoteStartSetUp(int voice) override;
    void chordNoteStartSetUp(int voice) override;
    // The envelope start of an arpeggiator note: times from 0 and the velocity speed factor
    // 2^((2 p(240+e) - 1) (1 - velocityCurveValue)).
    void startArpeggiatorEnvelopes(int voice);
    // The LFO share of the note-start reset of voice.
    void resetVoiceLfos(int voice);
    // The inputs and targets of the arpeggiator ticks.
    ArpeggiatorInputs arpeggiatorInputs() const;
    void handOverEnvelopeSpeeds(int voice) override;
    // The inputs every LFO tick reads.
    LfoInputs lfoInputs() const;
    // The matrix's oscillator and filter destination rows as the modulation kernels read them.
    OscDestinationView oscDestinationView() const;
    // Which note start resets a voice's modulators: a note of the note handling, a step of the
    // sequencer (envelope levels kept) or a note of the arpeggiator (envelope times from 0). The two
    // clocks' notes keep the cutoff smoothers and the shared step positions running.
    enum class NoteStartKind
    {
        Note,
        SequencerStep,
        ArpeggiatorNote
    };
    void resetVoiceModulatorsFor(int voice, NoteStartKind kind);
    // The voices' two modulation source rows, for the kernels that write sources.
    ModSourceRows sourceRows() { return {modulation.modSourceExp, modulation.modSourceLin}; }
};
