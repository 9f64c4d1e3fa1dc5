#pragma once
// The note state of the voices: what the MIDI notes set per voice (gate, note, pitch, glide and
// velocity), the voice allocation counters, the play and glide modes, the Legato held-note list and
// the arpeggiator note list. The per-voice fields are lane-major, one array across the 16 voices, as
// the render loop reads them. Written by the note handling (engine/Notes.h) at note rate; read by
// the render loop, the envelopes, the sequencer and the arpeggiator.

#include "dsp/Lanes.h"
#include "engine/EngineState.h"

#include <cstdint>

static_assert(kLanes == kMaxVoices, "one lane per voice");

// Pitches are in octaves relative to note 57; this value of lastPitch means "no previous note".
constexpr float kNoPreviousPitch = -10.0f;

// The play modes, int(p1398 x 4.01): the value stored in VoiceState::playMode.
enum class PlayMode : int32_t
{
    Poly = 0,
    Mono = 1,
    Legato = 2,
    Sequencer = 3,
    Arpeggiator = 4
};

// The glide modes, int(p1399 x 4.99): the value stored in VoiceState::portMode.
enum class PortMode : int32_t
{
    Off = 0,
    ConstRate = 1,
    ConstTime = 2,
    HeldRate = 3,
    HeldTime = 4
};

// Legato: the notes held, in the order pressed.
struct HeldNoteList
{
    int32_t heldNoteCount = -1;       // index of the last entry; -1 = empty
    int32_t heldNotes[kMaxHeldNotes]; // entries beyond the list hold -1
    HeldNoteList() { clear(); }
    void clear()
    {
        heldNoteCount = -1;
        for (int32_t& note : heldNotes)
            note = -1;
    }
};

// Arpeggiator: the notes held (or latched), in the order pressed, and the same pairs sorted by note.
// Notes and velocities are whole numbers 0..127 stored as floats; entries beyond the list hold -1
// once the list has been changed (0 after construction).
struct ArpNoteList
{
    float arpNotes[kMaxArpNotes]{};
    float arpVelocities[kMaxArpNotes]{};
    float arpSortedNotes[kMaxArpNotes]{}; // the first arpNoteCount pairs, ascending by note
    float arpSortedVelocities[kMaxArpNotes]{};
    int32_t arpNoteCount = 0;    // entries in the list, 0..kMaxArpNotes
    int32_t arpDispatchMode = 0; // int(p1800 x 19.99), 0..19, stored at note offs: the render loop dispatches
                                 // on it; 9 is the chord mode
};

struct alignas(64) VoiceState
{
    // Per voice, lane v is voice v.
    uint8_t gate[kLanes]{};             // 1 while the voice's key counts as held
    int32_t voiceNote[kLanes]{};        // MIDI note 0..127
    float voicePitch[kLanes]{};         // target pitch, octaves: (note - 57) / 12
    float glidePitch[kLanes]{};         // the pitch sounding now, octaves
    float glideRate[kLanes]{};          // octaves added to glidePitch per 16-sample tick
    float glideDirection[kLanes]{};     // +1, -1 or 0: the sign of glideRate
    float velocityCurveValue[kLanes]{}; // velocity after the velocity curve, 0..1
    alignas(64) float velocityVolume[kLanes]{}; // gain factor from velocity, 0..1

    int32_t voiceCount = 7;             // voices in use, 1..16, decided at each note on
    int32_t lastVoice = 0;              // the voice allocated last
    int32_t gatedVoiceCount = 0;        // gated voices below voiceCount at the latest note on, before it
    int32_t lastGatedVoice = 0;         // highest gated voice found at the latest Mono note on (0 if none)
    float lastPitch = kNoPreviousPitch; // pitch of the last note started, octaves
    int32_t playMode = 0;               // a PlayMode
    int32_t portMode = 0;               // a PortMode

    HeldNoteList legato;
    ArpNoteList arp;
};
