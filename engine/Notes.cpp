#include "engine/Notes.h"

#include "dsp/Convert.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr int kPlayModeCount = static_cast<int>(std::size(kPlayModeTexts));
constexpr int kPortModeCount = static_cast<int>(std::size(kPortModeTexts));
constexpr float kMonoUnisonFactor = 7.99f;
constexpr int kMaxUnisonVoices = 8;
constexpr float kSeqSyncingFactor = 2.99f;
constexpr int kSeqSyncingOn = 1;
constexpr int kMaxNote = 127;
constexpr float kMidiScale = 127.0f;
constexpr int kPitchReferenceNote = 57;
constexpr float kLowestArpNote = 2.0f; // notes 0 and 1 are not kept in the arpeggiator list
constexpr int kArpModeCodes = 20;      // int(19.99 v) over 0..1: 0..19

// The values of one note that every voice starting it shares.
struct NoteStart
{
    int note = 0;
    float pitch = 0;      // octaves from note 57
    float curveValue = 0; // velocity after the curve, 0..1
    float volume = 0;     // velocity gain factor
    float glideTicks = 1; // T = 2^(12 p2), the glide time in 16-sample ticks
};

PlayMode playModeFrom(const float* params)
{
    return static_cast<PlayMode>(dsp::boundedIndex(params[kPlayModeParam] * kPlayModeFactor, kPlayModeCount));
}

int32_t portModeFrom(const float* params)
{
    return dsp::boundedIndex(params[kPortModeParam] * kPortModeFactor, kPortModeCount);
}

float glideTicksFrom(const float* params)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(12.0f * params[kPortTimeParam])));
}

float pitchOfNote(int note)
{
    return static_cast<float>(note - kPitchReferenceNote) / 12.0f;
}

float signOf(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// v mod count in 0..count-1 for any v (count >= 1).
int wrapVoice(int v, int count)
{
    const int r = v % count;
    return r < 0 ? r + count : r;
}

// The voice after v among count voices: (v + 1) mod count, for any stored v.
int nextVoice(int v, int count)
{
    return (wrapVoice(v, count) + 1) % count;
}

// voiceCount as an index limit: 0..16, whatever another writer stored.
int voicesInUse(const VoiceState& state)
{
    return std::clamp(state.voiceCount, 0, kLanes);
}

// A stored voice number made safe to index with: 0..15.
int voiceIndex(int v)
{
    return std::clamp(v, 0, kLanes - 1);
}

// The Legato list's last index, read once and bounded to -1..99.
int lastHeldIndex(const HeldNoteList& list)
{
    return std::clamp(list.heldNoteCount, -1, kMaxHeldNotes - 1);
}

int arpEntries(const ArpNoteList& list)
{
    return std::clamp(list.arpNoteCount, 0, kMaxArpNotes);
}

void clearGates(VoiceState& state, int from, int to)
{
    for (int v = from; v < to; ++v)
        state.gate[v] = 0;
}

NoteStart noteStartFor(const float* params, int note, int velocity)
{
    NoteStart start;
    start.note = note;
    start.pitch = pitchOfNote(note);
    start.glideTicks = glideTicksFrom(params);
    // x = velocity / 127, curve x^c with c = 2^(3 - 6 p101): 0.5 is straight, 0 gives x^8, 1 x^(1/8).
    const float x = static_cast<float>(velocity) / kMidiScale;
    const float exponent =
        static_cast<float>(std::pow(2.0, static_cast<double>(3.0f - 6.0f * params[kVelocityCurveParam])));
    start.curveValue = static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(exponent)));
    const float depth = params[kVelocityParam];
    start.volume = (1.0f - depth) + depth * start.curveValue;
    return start;
}

// glideRate and glideDirection of voice v for a glide from lastPitch to its voicePitch: a constant
// rate of one octave per T ticks ("Const Rate", "Held Rate"), or the whole distance in T ticks
// ("Const Time", "Held Time"); "Off" keeps the rate it had.
void setGlide(VoiceState& state, int v, float glideTicks)
{
    const float distance = state.voicePitch[v] - state.lastPitch;
    switch (static_cast<PortMode>(state.portMode))
    {
    case PortMode::ConstRate:
    case PortMode::HeldRate:
        state.glideRate[v] = signOf(distance) / glideTicks;
        break;
    case PortMode::ConstTime:
    case PortMode::HeldTime:
        state.glideRate[v] = distance / glideTicks;
        break;
    case PortMode::Off:
        break;
    }
    state.glideDirection[v] = signOf(state.glideRate[v]);
}

void setNoteSources(NoteHooks& hooks, int v, const NoteStart& start)
{
    hooks.setModSource(v, NoteModSource::Velocity, start.curveValue);
    hooks.setModSource(v, NoteModSource::Note, static_cast<float>(start.note) / kMidiScale);
}

// The note start of Poly, Mono and Legato on voice v (0..15). The first note after construction or
// a program change starts at its own pitch; later ones glide from the previous note's pitch.
void startVoice(VoiceState& state, NoteHooks& hooks, int v, const NoteStart& start, bool resetModulators)
{
    state.voicePitch[v] = start.pitch;
    state.voiceNote[v] = start.note;
    state.gate[v] = 1;
    if (state.lastPitch == kNoPreviousPitch)
        state.lastPitch = state.voicePitch[v];
    setGlide(state, v, start.glideTicks);
    state.glidePitch[v] = state.lastPitch;
    state.lastPitch = state.voicePitch[v];
    state.velocityCurveValue[v] = start.curveValue;
    state.velocityVolume[v] = start.volume;
    setNoteSources(hooks, v, start);
    if (resetModulators)
        hooks.resetVoiceModulators(v);
}

// The first voice from the one after lastVoice whose gate is 0; when all are gated, the voice right
// after lastVoice is taken (stolen).
void polyNoteOn(VoiceState& state, NoteHooks& hooks, const NoteStart& start)
{
    const int count = state.voiceCount;
    int v = nextVoice(state.lastVoice, count);
    for (int tries = 0; tries < count && state.gate[v]; ++tries)
        v = (v + 1) % count;
    state.lastVoice = v;
    startVoice(state, hooks, v, start, true);
}

// The note sounds on u + 1 voices placed after the highest voice gated before it; only the first of
// them glides, the others find lastPitch already at their pitch.
void monoNoteOn(VoiceState& state, const float* params, NoteHooks& hooks, const NoteStart& start)
{
    const int count = state.voiceCount;
    int highest = 0;
    for (int v = 0; v < count; ++v)
    {
        if (state.gate[v])
            highest = v;
        state.gate[v] = 0;
    }
    state.lastGatedVoice = highest;
    const int unison = dsp::boundedIndex(params[kMonoUnisonParam] * kMonoUnisonFactor, kMaxUnisonVoices);
    state.lastVoice = nextVoice(state.lastVoice, count);
    for (int k = 0; k <= unison; ++k)
        startVoice(state, hooks, (highest + 1 + k) % count, start, true);
}

// held: the list's last index before this note (-1..98). The first held note begins a phrase on the
// next voice with its modulators reset; later notes move the sounding voice to the new pitch
// without a reset. A phrase whose voice lies beyond the voice count (after "Voices" was lowered)
// also begins anew, since that voice is no longer rendered.
void legatoNoteOn(VoiceState& state, NoteHooks& hooks, const NoteStart& start, int held)
{
    const int index = held + 1;
    state.legato.heldNotes[index] = start.note;
    state.legato.heldNoteCount = index;
    const bool newPhrase = index == 0 || state.lastVoice < 0 || state.lastVoice >= state.voiceCount;
    if (newPhrase)
        state.lastVoice = nextVoice(state.lastVoice, state.voiceCount);
    startVoice(state, hooks, state.lastVoice, start, newPhrase);
}

// Voice 0 is gated and restarted; every voice takes the note's pitch and velocity, so that the
// sequencer's own note starts play this note on whichever voice they take. No glide values change.
void sequencerNoteOn(VoiceState& state, const float* params, NoteHooks& hooks, const NoteStart& start)
{
    const bool syncStart =
        dsp::truncateToInt(params[kSequencerSyncingParam] * kSeqSyncingFactor) == kSeqSyncingOn;
    hooks.startSequencer(syncStart);
    clearGates(state, 0, state.voiceCount);
    state.lastVoice = 0;
    state.gate[0] = 1;
    for (int v = 0; v < kLanes; ++v)
    {
        state.voicePitch[v] = start.pitch;
        state.glidePitch[v] = start.pitch;
        state.voiceNote[v] = start.note;
        state.velocityCurveValue[v] = start.curveValue;
        state.velocityVolume[v] = start.volume;
        setNoteSources(hooks, v, start);
    }
    hooks.resetVoiceModulators(0);
}

// count: the list's entries before this note (0..31). No voice starts here; the arpeggiator plays
// the list at its own steps. The note that makes an empty list hold one note restarts its clock.
void arpNoteOn(VoiceState& state, NoteHooks& hooks, int note, int velocity, int count)
{
    ArpNoteList& list = state.arp;
    list.arpNotes[count] = static_cast<float>(note);
    list.arpVelocities[count] = static_cast<float>(velocity);
    list.arpNoteCount = count + 1;
    updateArpNoteList(list);
    if (count == 0 && list.arpNoteCount == 1)
    {
        state.lastVoice = 0;
        hooks.restartArpeggiator();
    }
}

// Removes every pair whose note is the released one, the others keeping their order.
void removeArpNote(ArpNoteList& list, int note)
{
    const int count = arpEntries(list);
    const float released = static_cast<float>(note);
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        if (list.arpNotes[i] == released)
            continue;
        list.arpNotes[kept] = list.arpNotes[i];
        list.arpVelocities[kept] = list.arpVelocities[i];
        ++kept;
    }
    list.arpNoteCount = kept;
}

// Returns the voice whose release velocity is written, or -1 when the note off ends without one.
// With at most one note held, or when the released note was the only one left (pressed more than
// once), the phrase ends: the gates are cleared and the list emptied. Otherwise the sounding voice
// moves, without a reset, to the last note still held.
int legatoNoteOff(VoiceState& state, int note, float glideTicks)
{
    HeldNoteList& list = state.legato;
    const int held = lastHeldIndex(list);
    int kept = 0;
    if (held >= 1)
    {
        for (int i = 0; i <= held; ++i)
            if (list.heldNotes[i] != note)
                list.heldNotes[kept++] = list.heldNotes[i];
    }
    for (int i = kept; i <= held; ++i)
        list.heldNotes[i] = -1;
    if (kept == 0)
    {
        clearGates(state, 0, voicesInUse(state));
        list.heldNoteCount = -1;
        return -1;
    }
    list.heldNoteCount = kept - 1;

    const int v = voiceIndex(state.lastVoice);
    const int remaining = list.heldNotes[kept - 1];
    const float previousPitch = state.voicePitch[v];
    state.voicePitch[v] = pitchOfNote(remaining);
    state.voiceNote[v] = remaining;
    if (state.lastPitch == kNoPreviousPitch)
        state.lastPitch = state.voicePitch[v];
    setGlide(state, v, glideTicks);
    state.glidePitch[v] = previousPitch;
    state.lastPitch = state.voicePitch[v];
    return v;
}
} // namespace

void handleNoteOn(VoiceState& state, const float* params, NoteHooks& hooks, int note, int velocity)
{
    note = std::clamp(note, 0, kMaxNote);
    velocity = std::clamp(velocity, 0, kMaxNote);

    // A full list has no room for the note: it is ignored as a whole.
    const PlayMode mode = playModeFrom(params);
    const int held = lastHeldIndex(state.legato);
    const int arpCount = arpEntries(state.arp);
    if (mode == PlayMode::Legato && held + 1 >= kMaxHeldNotes)
        return;
    if (mode == PlayMode::Arpeggiator && arpCount >= kMaxArpNotes)
        return;

    hooks.stopSequencer();

    // Voices the new count leaves out are released, so that no later note off has to reach them.
    const int previousCount = state.voiceCount;
    state.voiceCount = static_cast<PlayMode>(state.playMode) == PlayMode::Arpeggiator
                           ? kLanes
                           : voiceCountFromValue(params[kVoicesParam]);
    if (state.voiceCount < previousCount)
        clearGates(state, state.voiceCount, kLanes);

    int gated = 0;
    for (int v = 0; v < state.voiceCount; ++v)
        gated += state.gate[v] ? 1 : 0;
    state.gatedVoiceCount = gated;
    if (gated == 0)
        hooks.resetFxLfoPhases();

    state.portMode = portModeFrom(params);
    state.playMode = static_cast<int32_t>(mode);
    hooks.updateEngineFromParameters();

    const NoteStart start = noteStartFor(params, note, velocity);
    switch (mode)
    {
    case PlayMode::Poly:
        polyNoteOn(state, hooks, start);
        break;
    case PlayMode::Mono:
        monoNoteOn(state, params, hooks, start);
        break;
    case PlayMode::Legato:
        legatoNoteOn(state, hooks, start, held);
        break;
    case PlayMode::Sequencer:
        sequencerNoteOn(state, params, hooks, start);
        break;
    case PlayMode::Arpeggiator:
        arpNoteOn(state, hooks, note, velocity, arpCount);
        break;
    }
}

void handleNoteOff(VoiceState& state, const float* params, NoteHooks& hooks, bool holdPedalDown, int note,
                   int releaseVelocity)
{
    note = std::clamp(note, 0, kMaxNote);
    releaseVelocity = std::clamp(releaseVelocity, 0, kMaxNote);

    const PlayMode mode = playModeFrom(params);
    state.playMode = static_cast<int32_t>(mode);
    state.portMode = portModeFrom(params);
    const int count = voicesInUse(state);

    int releaseVoice = 0;
    switch (mode)
    {
    case PlayMode::Arpeggiator:
        if (params[kArpLatchParam] < 0.5f && !holdPedalDown)
        {
            state.arp.arpDispatchMode =
                dsp::boundedIndex(params[kArpModeParam] * kArpModeFactor, kArpModeCodes);
            removeArpNote(state.arp, note);
            updateArpNoteList(state.arp);
        }
        break;
    case PlayMode::Sequencer:
        if (note == state.voiceNote[0] && !holdPedalDown)
        {
            hooks.stopSequencer();
            clearGates(state, 0, count);
            releaseVoice = voiceIndex(count - 1);
        }
        break;
    case PlayMode::Poly:
    case PlayMode::Mono:
        for (int v = 0; v < count; ++v)
        {
            if (state.voiceNote[v] != note)
                continue;
            state.gate[v] = 0;
            releaseVoice = v;
        }
        break;
    case PlayMode::Legato:
        releaseVoice = legatoNoteOff(state, note, glideTicksFrom(params));
        if (releaseVoice < 0)
            return;
        break;
    }
    hooks.setModSource(releaseVoice, NoteModSource::RelVelocity,
                       static_cast<float>(releaseVelocity) / kMidiScale);
}

void updateArpNoteList(ArpNoteList& list)
{
    const int count = arpEntries(list);
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!(list.arpNotes[i] >= kLowestArpNote))
            continue;
        list.arpNotes[kept] = list.arpNotes[i];
        list.arpVelocities[kept] = list.arpVelocities[i];
        ++kept;
    }
    for (int i = kept; i < kMaxArpNotes; ++i)
    {
        list.arpNotes[i] = -1.0f;
        list.arpVelocities[i] = -1.0f;
    }
    list.arpNoteCount = kept;

    for (int i = 0; i < kept; ++i)
    {
        list.arpSortedNotes[i] = list.arpNotes[i];
        list.arpSortedVelocities[i] = list.arpVelocities[i];
    }
    // Exchange passes until one makes no swap; only a strictly greater left note moves, so equal
    // notes keep their order.
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (int i = 0; i + 1 < kept; ++i)
        {
            if (list.arpSortedNotes[i] > list.arpSortedNotes[i + 1])
            {
                std::swap(list.arpSortedNotes[i], list.arpSortedNotes[i + 1]);
                std::swap(list.arpSortedVelocities[i], list.arpSortedVelocities[i + 1]);
                swapped = true;
            }
        }
    }
}

void releaseAllNotes(VoiceState& state)
{
    clearGates(state, 0, voicesInUse(state));
    state.legato.clear();
    state.arp.arpNoteCount = 0;
}

void clearNotesForProgramChange(VoiceState& state)
{
    clearGates(state, 0, kLanes);
    state.legato.clear();
    state.arp.arpNoteCount = 0;
    state.lastPitch = kNoPreviousPitch;
}
