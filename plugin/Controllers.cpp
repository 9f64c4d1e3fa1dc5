// MIDI control changes (learn, the controller map and the fixed controllers), program changes,
// pressure and pitch bend, all performed on the audio thread at the event's sample.

#include "plugin/SynthPlugin.h"

#include "engine/Controllers.h"

namespace
{
// Modulation source codes written by the controllers, into every voice's two source rows.
constexpr int kChannelPressureSource = 14; // "Ch. Aftertouch"
constexpr int kPolyPressureSource = 15;    // "Poly Aftertouch"
constexpr int kPitchBendSource = 16;       // "Pitchbend"
constexpr int kBreathSource = 19;
constexpr int kFootSource = 20;
constexpr int kExpressionSource = 21;
constexpr int kCc16Source = 22; // "CC16" .. "CC21": 22..27
constexpr int kCc84Source = 28; // "CC84" .. "CC90": 28..34

constexpr int kBankSelect = 0;
constexpr int kModWheel = 1;
constexpr int kBreath = 2;
constexpr int kFoot = 4;
constexpr int kExpression = 11;
constexpr int kHoldPedal = 64;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;
constexpr int kControllerNumbers = 128;

constexpr float kPedalDownAbove = 0.5f;
} // namespace

void SynthPlugin::controlChange(int controller, int value)
{
    const float* p = parameters.params;
    midi.ccNumber = controller & 0x7F;
    midi.ccValue = (value & 0x7F) / 127.0f;
    const int cc = midi.ccNumber;

    // Learn: a latch armed from the editor binds this controller to the learn target; an unlatch
    // armed there clears every entry bound to the target. Both write through setParameter, so the
    // values are clamped and the flags follow as for the host.
    if (p[kMidiLatchCommand] == kCommandTrigger)
    {
        setParameter(kMidiLatchCommand, 0);
        setParameter(kControllerMapBase + cc, p[kMidiLearnTargetParam]);
    }
    if (p[kMidiUnlatchCommand] == kCommandTrigger)
    {
        setParameter(kMidiUnlatchCommand, 0);
        const int32_t target = decodeParameterTag(p[kMidiLearnTargetParam]);
        for (int i = 0; i < kControllerNumbers; ++i)
            if (decodeParameterTag(p[kControllerMapBase + i]) == target)
                setParameter(kControllerMapBase + i, 0);
    }

    // The controller map: an entry that decodes to 0, or to 2500 or more, drives nothing.
    midi.learnedParameter = decodeParameterTag(p[kControllerMapBase + cc]);
    if (midi.learnedParameter > 0 && midi.learnedParameter < kNumParams)
        setParameter(midi.learnedParameter, midi.ccValue);

    const ModSourceRows rows = sourceRows();
    const auto setSource = [&](int source)
    {
        for (int v = 0; v < kMaxVoices; ++v)
            rows.set(v, source, midi.ccValue);
    };
    switch (cc)
    {
    case kBankSelect:
        // The n-th bank of the bank folder, loaded at once on this thread: a program change sent
        // right after must act on the new bank. An empty entry clears the path and loads nothing.
        setPendingFilePath(files.userBankList[value & 0x7F]);
        setParameter(kBankLoadCommand, kCommandTrigger);
        break;
    case kModWheel:
        midi.modWheel = midi.ccValue;
        break;
    case kBreath:
        setSource(kBreathSource);
        break;
    case kFoot:
        setSource(kFootSource);
        break;
    case kExpression:
        setSource(kExpressionSource);
        break;
    case kHoldPedal:
    {
        notes.playMode = dsp::truncateToInt(p[kPlayModeParam] * kPlayModeFactor);
        const uint8_t down = midi.ccValue > kPedalDownAbove ? 1 : 0;
        const bool released = midi.holdPedal && !down;
        midi.holdPedal = down;
        if (!released)
            break;
        if (notes.playMode == static_cast<int32_t>(PlayMode::Sequencer))
            sequencerOut.sequencerRunning = 0;
        else if (notes.playMode == static_cast<int32_t>(PlayMode::Arpeggiator))
        {
            for (int v = 0; v < notes.voiceCount && v < kMaxVoices; ++v)
                notes.gate[v] = 0;
            notes.arp.arpNoteCount = 0;
        }
        break;
    }
    case kAllSoundOff:
    case kAllNotesOff:
        // A host's stop must silence the instrument: the note lists go too, so nothing re-triggers.
        sequencerOut.sequencerRunning = 0;
        releaseAllNotes(notes);
        break;
    default:
        if (cc >= 16 && cc <= 21)
            setSource(kCc16Source + cc - 16);
        else if (cc >= 84 && cc <= 90)
            setSource(kCc84Source + cc - 84);
        break;
    }
}

void SynthPlugin::programChange(int program)
{
    if (program >= 0 && program < kNumPrograms)
        setProgram(program);
}

void SynthPlugin::channelPressure(int value)
{
    const ModSourceRows rows = sourceRows();
    for (int v = 0; v < kMaxVoices; ++v)
        rows.set(v, kChannelPressureSource, (value & 0x7F) / 127.0f);
}

void SynthPlugin::polyPressure(int note, int value)
{
    // Every voice takes the pressure, whichever key the message names.
    const ModSourceRows rows = sourceRows();
    for (int v = 0; v < kMaxVoices; ++v)
        rows.set(v, kPolyPressureSource, (value & 0x7F) / 127.0f);
}

void SynthPlugin::pitchBend(int low, int high)
{
    const PitchBend bend = pitchBendFrom(low & 0x7F, high & 0x7F, parameters.params[kBendUpParam],
                                         parameters.params[kBendDownParam]);
    pitchBendSemitones = bend.semitones;
    const ModSourceRows rows = sourceRows();
    for (int v = 0; v < kMaxVoices; ++v)
        rows.set(v, kPitchBendSource, bend.source);
}
