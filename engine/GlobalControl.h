#pragma once
// The global control tick: the control-rate step of everything the voices share, run by the render
// loop once every 16 samples, after that sample's MIDI events and before the arpeggiator's tick.
// In one call it reads the host's position, tempo and transport and keeps the sixteenth-note grid
// flags that the sequencer and the arpeggiator wait on; refreshes the play mode and runs the
// sequencer clock; computes the master tuning, the master gain and the Global FM amount; runs the
// step modulators' speed and shared-clock steps; and advances the followers of the master volume,
// the oscillator volumes, the symmetries and the mod wheel, and refreshes the sustain levels.
//
// Runs on the audio thread; nothing here allocates, locks or waits. What the tick asks of the
// sequencer and the step modulators goes through GlobalControlHooks.

#include "engine/GlobalControlState.h"

// The steps of other engine parts that the tick runs, all on the audio thread.
class GlobalControlHooks
{
  public:
    virtual ~GlobalControlHooks() = default;

    // The sequencer clock step: called when the play mode is Sequencer or Arpeggiator (3 or more)
    // and SequencerOutputs::sequencerRunning is set, before the sync wait is applied. It writes the
    // sequencer outputs (the same record the tick was given) and may start the sequencer's notes.
    virtual void sequencerClockStep() = 0;
    // The speed step of step modulator stepSeq (0..2): called for each one whose stepSeqInUse entry
    // is set, after the Global FM amount and before the followers.
    virtual void stepModulatorSpeedStep(int stepSeq) = 0;
    // The shared-clock step of step modulator stepSeq (0..2): called for each one whose stepSeqInUse
    // entry is set, last in the tick.
    virtual void stepModulatorSharedClockStep(int stepSeq) = 0;
};

struct GlobalControlInputs
{
    const float* params = nullptr; // all kNumParams parameter values, 0..1
    HostTime hostTime;
    float rateScale110 = 0;                // 110 / sampleRateHz
    float modWheel = 0;                    // controller 1 / 127
    const uint8_t* stepSeqInUse = nullptr; // kStepModulators flags
};

// What the tick writes outside its own state.
struct GlobalControlTargets
{
    SequencerOutputs* sequencer = nullptr;
    int32_t* playMode = nullptr;   // the engine's stored play mode (a PlayMode), rewritten every tick
    float* sustainLevel = nullptr; // kEnvelopesPerVoice levels, EnvelopeSettings::sustainLevel
    ModSourceRows rows;            // "Mod Wheel" (source 18) is written for all kMaxVoices voices
};

// The source code of "Mod Wheel" in the voices' source rows.
constexpr int kModWheelSource = 18;

// The host tempo in BPM that a tick takes from host, and that the block tempo is decided from: 0
// without time info or with a position that is not finite, and for a tempo that is not flagged valid,
// not finite or not above 0 as a float.
float hostTempoOf(const HostTime& host);

// One global control tick. Every pointer of in and out must be valid.
// Host time: a missing time info or a non-finite ppqPos leaves hostSixteenth, seqSyncPointPassed
// and seqSyncStart as they were, sets arpRunning (as with the transport stopped: there is no grid to
// wait for) and gives hostTempo 0; a tempo that is not flagged valid, not finite or not above 0 gives
// hostTempo 0 while position and transport are still used. Host sixteenths saturate at the int32
// range.
void tickGlobalControl(GlobalControlState& state, const GlobalControlInputs& in, GlobalControlTargets& out,
                       GlobalControlHooks& hooks);
