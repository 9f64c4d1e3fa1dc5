#pragma once
// State of the envelope generators and the timing settings that the engine update derives for the
// modulators: the envelope settings shared by all voices, each voice's nine generators (lane-major:
// every field is a row across the 16 voices, [slot][voice]), the LFO fade lengths and the
// multi-envelope tables. All start at zero, as the constructor leaves them.
//
// Envelope slots: 0 Volume, 1..6 Osc A..F, 7 Filter A, 8 Filter B. The parameter block of the
// envelopes has a tenth slot that no generator runs.
//
// Units: times are samples of envelope time (samples scaled by the key, velocity, global and
// modulation speed factors); rates are level change per sample of envelope time; levels are 0..1.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"
#include "params/ParameterIndices.h"

#include <cstdint>

constexpr int kVoiceBusCount = 7; // one bus per oscillator destination, "Dry" .. "FX A+B"

// Per envelope slot, shared by all voices; rewritten at every note start (computeEnvelopeSettings).
struct EnvelopeSettings
{
    float retriggerPeriod[kEnvelopesPerVoice]{}; // key-scaled samples between restarts; 1e9 = never
    float fadeRate[kEnvelopesPerVoice]{};        // signed level change in Sustain; 0 keeps the sustain level
    float attackRate[kEnvelopesPerVoice]{};
    float releaseRate[kEnvelopesPerVoice]{}; // 0 = the level never falls
    float decayRate[kEnvelopesPerVoice]{};
    // Level at which Decay gives way to Sustain. Written at every note start, and rewritten every
    // 16 samples by the global control tick from "Sustain Level".
    float sustainLevel[kEnvelopesPerVoice]{};
    float attackCurve[kEnvelopesPerVoice]{};  // exponents; 1 is a straight segment
    float decayCurve[kEnvelopesPerVoice]{};   // applied to the distance above the sustain level
    float releaseCurve[kEnvelopesPerVoice]{}; // applied to the distance from the release start
    float amount[kEnvelopesPerVoice]{};       // depth on the oscillator level (slots 1..6)
    uint8_t enabled[kEnvelopesPerVoice]{};
    int32_t holdEnd[kEnvelopesPerVoice]{};     // envelope time at which Attack (with hold) ends
    int32_t preDelayEnd[kEnvelopesPerVoice]{}; // the level is 0 while the envelope time is below it
    float globalEnvSpeed = 0;                  // factor on every envelope's time step, 1/16..16
};

// The nine generators of each voice, [slot][voice].
struct alignas(64) EnvelopeState
{
    float envTime[kEnvelopesPerVoice][kLanes]{};       // -1 at a note start
    float retriggerTime[kEnvelopesPerVoice][kLanes]{}; // samples scaled by keySpeed; -1 at a note start
    float keySpeed[kEnvelopesPerVoice][kLanes]{};      // fixed at the note start
    float velocitySpeed[kEnvelopesPerVoice][kLanes]{}; // fixed at the note start
    int32_t stage[kEnvelopesPerVoice][kLanes]{}; // 0 Attack (with pre-delay and hold), 1 Decay, 2 Sustain
    float level[kEnvelopesPerVoice][kLanes]{};   // the linear level the stages move
    float target[kEnvelopesPerVoice][kLanes]{};  // shaped output at the end of the current block
    // The value consumers read: the render loop reads slot 0 per sample (ramping it by
    // envelopeIncrement) and slots 7 and 8 every 16 samples; the update reads slots 1..6.
    float envelopeOutput[kEnvelopesPerVoice][kLanes]{};
    float envelopeIncrement[kEnvelopesPerVoice][kLanes]{}; // per-sample step towards target
    float releaseStart[kEnvelopesPerVoice][kLanes]{};      // target when the release began; -1 = not released
    // Modulation speed factor, written every 128 samples by the voice's modulation update from
    // "Volume Env Speed", "Env Speed A".."F", "Filt A Env Speed" and "Filt B Env Speed".
    float speedMod[kEnvelopesPerVoice][kLanes]{};
};

// What the oscillator levels and bus level sums of the lanes in `lanes` were formed from on a lane
// path: the engine-wide inputs, and each lane's own (velocity, tremolo output, oscillator envelope
// outputs, volume factors). While all of them hold the same bits, levels formed again would hold
// the bits of the stored ones, so the update keeps those. Every other way of forming a voice's
// levels takes its lane out of `lanes`.
struct alignas(64) OscillatorLevelMemo
{
    float velocity[kLanes]{};
    float tremoloOut[kLanes]{};
    float envelope[kOscillators][kLanes]{};
    float oscVolume[kOscillators][kLanes]{};
    float globalVolume[kLanes]{};
    float smoothedOscVolume[kOscillators]{};
    float velocityWeight[kOscillators]{};
    float envelopeAmount[kOscillators]{};
    int32_t outputBus[kOscillators]{};
    uint8_t enabled[kOscillators]{};
    uint8_t invert[kOscillators]{};
    int32_t fmAlgorithm = 0;
    float volumeRange = 0;
    float tremoloAmount = 0;
    float oversampleGain = 0;
    uint32_t lanes = 0;
};

// What the envelope update writes besides the generators. [oscillator or bus][voice].
struct alignas(64) EnvelopeOutputs
{
    float level[kOscillators][kLanes]{};           // oscillator output level, with oversampling gain
    float voiceBusLevel[kVoiceBusCount][kLanes]{}; // carrier levels per bus, without oversampling gain
    int32_t* playMode =
        nullptr; // the engine's stored play mode: int(4.01 "Play Mode"), written by every generator run
    // The latest oscillator volume in dB and its gain 10^(dB / 20) per oscillator. The volumes are
    // shared by all voices, so every voice of a sample asks for the same power: it is formed once per
    // change of the dB value and reused while the value stays the same (the same bits either way).
    // A NaN key matches nothing.
    float volumeDbMemo[kOscillators]{kNoVolumeDb, kNoVolumeDb, kNoVolumeDb,
                                     kNoVolumeDb, kNoVolumeDb, kNoVolumeDb};
    float volumeGainMemo[kOscillators]{};
    static constexpr float kNoVolumeDb = __builtin_nanf("");
    OscillatorLevelMemo levelMemo;
};

// Fade-in and fade-out of the ten LFOs, shared by all voices (computeLfoFades). An LFO's amount is
// scaled by age x lfoAttackRate while its age (samples since the note start) is below
// lfoAttackLength, then by 1 - (age - lfoAttackLength) x lfoDecayRate, limited to 0..1.
struct LfoFadeSettings
{
    float lfoAttackLength[kLfoCount]{}; // samples, at least 1
    float lfoAttackRate[kLfoCount]{};   // 1 / lfoAttackLength
    float lfoDecayRate[kLfoCount]{};    // per sample; 0 = no fade-out
};

// The multi-envelope tables of M-Env A..D, built at a note start for the M-Envs in use
// (computeMultiEnvelopeTable); an M-Env not in use keeps the tables of its last build.
struct MultiEnvelopeTables
{
    uint8_t mEnvReleaseStage[kMenvCount]{};
    int32_t mEnvSegmentCount[kMenvCount]{}; // 0..15
    float mEnvLength[kMenvCount]{};         // samples
    float mEnvPointTime[kMenvCount][kMultiEnvPointCount]{};
    float mEnvPointLevel[kMenvCount][kMultiEnvPointCount]{};
    float mEnvCurve[kMenvCount][kMultiEnvPointCount]{};
    float mEnvLoopStart[kMenvCount]{};
    float mEnvLoopEnd[kMenvCount]{};
};
