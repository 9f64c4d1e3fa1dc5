#pragma once
// A note state with its parameters and a hook object that records every call, for driving the note
// handling the way the MIDI walk does. The parameter values and the expected results are worked out
// here from the documented rules, never by asking the code under test.

#include "engine/Notes.h"
#include "params/ParameterIndices.h"

#include <cmath>
#include <vector>

namespace notetest
{
enum class Call
{
    UpdateEngine,
    ResetModulators,
    SetSource,
    ResetFxLfo,
    StopSequencer,
    StartSequencer,
    RestartArp
};

struct Record
{
    Call call;
    int voice = -1;
    NoteModSource source = NoteModSource::Velocity;
    float value = 0;
    bool syncStart = false;
    // The state as the hook saw it.
    int32_t playMode = 0;
    float voicePitch = 0;
    float velocityCurveValue = 0;
    int32_t lastVoice = 0;
};

class RecordingHooks : public NoteHooks
{
  public:
    explicit RecordingHooks(const VoiceState& state) : state(state) {}

    void updateEngineFromParameters() override { add({Call::UpdateEngine}); }
    void resetVoiceModulators(int voice) override
    {
        Record r{Call::ResetModulators};
        r.voice = voice;
        add(r);
    }
    void setModSource(int voice, NoteModSource source, float value) override
    {
        Record r{Call::SetSource};
        r.voice = voice;
        r.source = source;
        r.value = value;
        add(r);
    }
    void resetFxLfoPhases() override { add({Call::ResetFxLfo}); }
    void stopSequencer() override { add({Call::StopSequencer}); }
    void startSequencer(bool syncStart) override
    {
        Record r{Call::StartSequencer};
        r.syncStart = syncStart;
        add(r);
    }
    void restartArpeggiator() override { add({Call::RestartArp}); }

    std::vector<Record> records;

    int count(Call call) const
    {
        int n = 0;
        for (const Record& r : records)
            n += r.call == call ? 1 : 0;
        return n;
    }
    // The voices passed to resetVoiceModulators, in order.
    std::vector<int> resetVoices() const
    {
        std::vector<int> voices;
        for (const Record& r : records)
            if (r.call == Call::ResetModulators)
                voices.push_back(r.voice);
        return voices;
    }
    // The voices whose source was written, in order.
    std::vector<int> sourceVoices(NoteModSource source) const
    {
        std::vector<int> voices;
        for (const Record& r : records)
            if (r.call == Call::SetSource && r.source == source)
                voices.push_back(r.voice);
        return voices;
    }
    // The latest value written into source of voice; NaN when none was.
    float sourceValue(int voice, NoteModSource source) const
    {
        float value = std::nanf("");
        for (const Record& r : records)
            if (r.call == Call::SetSource && r.voice == voice && r.source == source)
                value = r.value;
        return value;
    }

  private:
    void add(Record r)
    {
        r.playMode = state.playMode;
        if (r.voice >= 0 && r.voice < kLanes)
        {
            r.voicePitch = state.voicePitch[r.voice];
            r.velocityCurveValue = state.velocityCurveValue[r.voice];
        }
        r.lastVoice = state.lastVoice;
        records.push_back(r);
    }

    const VoiceState& state;
};

// Octaves from note 57.
inline float pitchOf(int note)
{
    return static_cast<float>(note - 57) / 12.0f;
}

// The glide time T = 2^(12 p) in ticks.
inline float glideTicksOf(float portTime)
{
    return static_cast<float>(std::pow(2.0, 12.0 * portTime));
}

// x ^ c with x = velocity / 127 and c = 2^(3 - 6 curve): single-precision operands, the powers in
// double stored as float.
inline float curveOf(int velocity, float curve)
{
    const float x = static_cast<float>(velocity) / 127.0f;
    const float exponent = static_cast<float>(std::pow(2.0, static_cast<double>(3.0f - 6.0f * curve)));
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(exponent)));
}

struct NoteRig
{
    VoiceState state;
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    RecordingHooks hooks{state};
    bool holdPedalDown = false;

    NoteRig()
    {
        setVoices(16);
        state.voiceCount = 16;
    }

    // Parameter values that select a choice: mode i of 5 is i / 4 (int(4.01 v), int(4.99 v) = i).
    void setPlayMode(PlayMode mode) { params[kPlayModeParam] = static_cast<float>(mode) / 4.0f; }
    void setPortMode(PortMode mode) { params[kPortModeParam] = static_cast<float>(mode) / 4.0f; }
    // n voices, 1..16: int(15.99 v) = n - 1.
    void setVoices(int n) { params[kVoicesParam] = (static_cast<float>(n) - 0.5f) / 15.99f; }
    // n unison voices, 1..8: int(7.99 v) = n - 1.
    void setUnison(int n) { params[kMonoUnisonParam] = (static_cast<float>(n) - 0.5f) / 7.99f; }
    // The voice count stored and the one the next note decides, so that no note lowers it.
    void useVoices(int n)
    {
        setVoices(n);
        state.voiceCount = n;
    }

    void on(int note, int velocity = 100) { handleNoteOn(state, params.data(), hooks, note, velocity); }
    void off(int note, int releaseVelocity = 0)
    {
        handleNoteOff(state, params.data(), hooks, holdPedalDown, note, releaseVelocity);
    }

    void gateVoices(std::initializer_list<int> voices)
    {
        for (int v : voices)
            state.gate[v] = 1;
    }
    std::vector<int> gatedVoices() const
    {
        std::vector<int> voices;
        for (int v = 0; v < kLanes; ++v)
            if (state.gate[v])
                voices.push_back(v);
        return voices;
    }
    std::vector<int> heldNotes() const
    {
        return std::vector<int>(state.legato.heldNotes,
                                state.legato.heldNotes + state.legato.heldNoteCount + 1);
    }
};
} // namespace notetest
