#include "engine/Arpeggiator.h"

#include "dsp/Convert.h"
#include "params/ModMatrixCodes.h"
#include "params/ParameterIndices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr float kMidiScale = 127.0f;
constexpr int32_t kArpModeCount = 20; // int(p1800 x 19.99) reaches 0..19
constexpr int32_t kFirstSortedMode = 5;
constexpr float kRetriggerOn = 0.75f; // "R" and "S" switches
constexpr float kRestOn = 0.5f;       // the "Step" (rest) switch

float lane(const float* params, int base, int step)
{
    return params[base + step];
}

float signOf(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// x - int(x), the part of the phase beyond its whole steps.
float fractionOf(float x)
{
    return x - std::trunc(x);
}

float powerOf(float base, float exponent)
{
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

void closeAllGates(VoiceState& voices)
{
    for (uint8_t& gate : voices.gate)
        gate = 0;
}

int32_t noteCountOf(const ArpNoteList& list)
{
    return std::clamp(list.arpNoteCount, 0, kMaxArpNotes);
}

int32_t arpModeFrom(const float* params)
{
    return dsp::boundedIndex(params[kArpModeParam] * 19.99f, kArpModeCount);
}

// "Arp No Steps": int(31.99 p + 1), 1..32.
int32_t stepCountFrom(const float* params)
{
    return std::clamp(dsp::truncateToInt(params[kArpNoStepsParam] * 31.99f + 1.0f), 1, kArpStepCount);
}

// "Arp Octaves": the octave runs 0 .. int(3.99 p).
int32_t highestOctaveFrom(const float* params)
{
    return dsp::truncateToInt(params[kArpOctavesParam] * 3.99f);
}

// The note length as a fraction of the step: "Arp Length", or below 0.01 the "Len" lane of the step
// sounding. Before the first step (index -1) the value just below the lane is read, the last "S"
// switch, which only decides whether notes from before the restart close at that tick.
float noteLengthOf(const float* params, int32_t stepIndex)
{
    const float length = params[kArpLengthParam];
    if (dsp::truncateToInt(length * 100.0f) != 0)
        return length;
    return params[kArpLengthLaneBase + std::clamp(stepIndex, -1, kArpStepCount - 1)];
}

// (x mod n) in 0..n-1 for any x, n >= 1.
int32_t wrapIndex(int32_t x, int32_t n)
{
    const int32_t r = x % n;
    return r < 0 ? r + n : r;
}

// Which tick runs: one note per step, or the chord mode.
enum class ArpPlay
{
    Arpeggio,
    Chord
};

// Steps 1-3 shared by both ticks: the latch test and the clock advance. False while the clock does
// not run.
bool advanceClock(ArpeggiatorState& state, const ArpeggiatorInputs& in, const ArpeggiatorTargets& out)
{
    const ClockSettings& clock = *in.clock;
    const uint8_t latchOn = in.params[kArpLatchParam] >= 0.5f ? 1 : 0;
    if (latchOn != state.arpLatchOn)
    {
        out.voices->arp.arpNoteCount = 0;
        closeAllGates(*out.voices);
        state.arpPhase = -clock.arpRate;
    }
    state.arpLatchOn = latchOn;
    if (in.arpRunning == 0)
        return false;
    state.arpPhase += clock.arpRate * clock.arpStepFactors[state.arpSwingPhase != 0 ? 1 : 0];
    return true;
}

// The step test shared by both ticks: at a phase of 1 or a pending step the overshoot carries into
// the new step. True when a step boundary follows.
bool takeStep(ArpeggiatorState& state)
{
    if (!(state.arpPhase >= 1.0f || state.arpStepPending != 0))
        return false;
    state.arpStepPending = 0;
    state.arpPhase = fractionOf(state.arpPhase);
    return true;
}

// The clock part of both ticks, up to the step boundary: the latch test and advance, the empty list
// (the one-note order releases its last voice and restarts its note counter, the chord mode releases
// every voice) and the note length (the one-note order also moves lastVoice on, once per tick).
// True when a step boundary follows.
bool clockReachesStep(ArpeggiatorState& state, const ArpeggiatorInputs& in, const ArpeggiatorTargets& out,
                      ArpPlay kind)
{
    if (!advanceClock(state, in, out))
        return false;
    VoiceState& voices = *out.voices;
    if (noteCountOf(voices.arp) == 0)
    {
        if (kind == ArpPlay::Arpeggio)
        {
            voices.gate[wrapIndex(voices.lastVoice, kMaxVoices)] = 0;
            state.arpNoteCounter = -1;
        }
        else
        {
            closeAllGates(voices);
        }
        return false;
    }
    if (fractionOf(state.arpPhase) > noteLengthOf(in.params, state.arpStepCounter))
    {
        closeAllGates(voices);
        if (kind == ArpPlay::Arpeggio)
            voices.lastVoice = wrapIndex(voices.lastVoice + 1, kArpVoices);
    }
    return takeStep(state);
}

// The octave moves on by one and wraps past "Arp Octaves".
void advanceOctave(ArpeggiatorState& state, const float* params)
{
    ++state.arpOctave;
    if (state.arpOctave > highestOctaveFrom(params))
        state.arpOctave = 0;
}

void advanceStepIndex(ArpeggiatorState& state, const float* params)
{
    state.arpStepCounter = wrapIndex(std::max(state.arpStepCounter, -1) + 1, stepCountFrom(params));
    state.arpStep = state.arpStepCounter;
}

// The swing index flips as a step begins. The phase carried past the step's boundary was gathered at
// the factor before the flip; it is carried at the new one for the same time (scaled by new / old),
// so that a long and a short step together last exactly two plain steps and a swung pattern keeps to
// the host's grid. (Carried unscaled, the carry's time would change at every flip and the pattern
// would drift off the grid, by up to a tenth of a second in four minutes.) Only a carry that this
// tick's advance made is scaled.
void flipSwing(ArpeggiatorState& state, const ClockSettings& clock)
{
    const float before = clock.arpStepFactors[state.arpSwingPhase != 0 ? 1 : 0];
    state.arpSwingPhase = state.arpSwingPhase != 0 ? 0 : 1;
    const float after = clock.arpStepFactors[state.arpSwingPhase];
    const float carried = state.arpPhase;
    if (before > 0.0f && carried >= 0.0f && carried <= clock.arpRate * before)
        state.arpPhase = carried / before * after;
}

// Octave offset plus the step's "Tune" (72.99 x tune - 36 semitones) on a list note, summed in single
// precision in this order and truncated toward zero; no range is enforced.
int32_t arpKeyOf(float note, int32_t octave, float tune)
{
    const float key = (note - 36.0f) + 12.0f * static_cast<float>(octave) + 72.99f * tune;
    return dsp::truncateToInt(key);
}

// The step's velocity mix of a key velocity kv (0..127): x = (m kv + (1 - m) 127 "Vel") / 127 with
// m = "Vel Key/Arp Mix", then the velocity curve x^(2^(3 - 6 p101)); a negative x gives 0.
float curvedVelocityOf(const float* params, float keyVelocity, int32_t step)
{
    const float mix = params[kVelKeyArpMixParam];
    const float velocity =
        mix * keyVelocity + (1.0f - mix) * kMidiScale * lane(params, kArpVelocityLaneBase, step);
    const float x = velocity / kMidiScale;
    const float exponent = powerOf(2.0f, 3.0f - 6.0f * params[kVelocityCurveParam]);
    return x >= 0.0f ? powerOf(x, exponent) : 0.0f;
}

// The note values of a started voice: pitch, note, gate, velocity and its sources 12 and 17, and
// source 36 "Arp Free" of every voice.
void setVoiceNote(const ArpeggiatorTargets& out, const float* params, int voice, int32_t key, float curved,
                  int32_t step)
{
    VoiceState& voices = *out.voices;
    const float freeValue = 2.0f * lane(params, kArpFreeLaneBase, step) - 1.0f;
    for (int u = 0; u < kMaxVoices; ++u)
        out.rows.set(u, kModSourceArpFree, freeValue);
    voices.voicePitch[voice] = (static_cast<float>(key) - 57.0f) / 12.0f;
    voices.voiceNote[voice] = key;
    voices.gate[voice] = 1;
    const float depth = params[kVelocityParam];
    voices.velocityCurveValue[voice] = curved;
    voices.velocityVolume[voice] = (1.0f - depth) + depth * curved;
    out.rows.set(voice, kModSourceVelocity, curved);
    out.rows.set(voice, kModSourceNote, static_cast<float>(key) / kMidiScale);
}

// The glide from the previous arpeggiator note's pitch (the voice's own pitch for the first note
// since the program was set), at the rate that distanceToRate makes of the distance.
template <class RateOf> void glideFromLastPitch(VoiceState& voices, int voice, RateOf distanceToRate)
{
    if (voices.lastPitch == kNoPreviousPitch)
        voices.lastPitch = voices.voicePitch[voice];
    voices.glideRate[voice] = distanceToRate(voices.voicePitch[voice] - voices.lastPitch);
    voices.glideDirection[voice] = signOf(voices.glideRate[voice]);
    voices.glidePitch[voice] = voices.lastPitch;
    voices.lastPitch = voices.voicePitch[voice];
}

// The modulator start of a voice after its note values are set, in the one order both modes share.
void startVoiceModulators(const ArpeggiatorTargets& out, ArpeggiatorHooks& hooks, int voice, ArpPlay kind)
{
    hooks.resetVoiceModulators(voice);
    hooks.updateEngineFromParameters();
    if (kind == ArpPlay::Arpeggio)
    {
        out.voices->lastGatedVoice = voice;
        hooks.arpNoteStartSetUp(voice);
    }
    else
    {
        hooks.chordNoteStartSetUp(voice);
    }
    hooks.evaluateModMatrix(voice);
    hooks.handOverEnvelopeSpeeds(voice);
    hooks.tickVoiceLfos(voice);
}

// The four bounce rules on a position i with direction d over n >= 2 entries, then one move: the
// ends turn the direction, a position beyond an end comes back to it. Returns the new position.
int32_t bounce(int32_t i, int32_t& d, int32_t n)
{
    if (i == 0)
        d = 1;
    if (i < 0)
    {
        d = 1;
        i = 0;
    }
    if (i == n - 1)
        d = -1;
    if (i >= n)
    {
        d = -1;
        i = n - 1;
    }
    return i + d;
}

// The index of the next note in mode over n >= 1 notes, with the note counter already advanced.
int32_t nextNoteIndex(ArpeggiatorState& state, ArpeggiatorHooks& hooks, int32_t mode, int32_t n)
{
    const int32_t counter = wrapIndex(state.arpNoteCounter, n);
    switch (mode)
    {
    case 0:
    case 5:
        return counter;
    case 1:
    case 6:
        return n - 1 - counter;
    case 2:
    case 7:
        if (n == 1)
        {
            state.arpDirection = 1;
            return 0;
        }
        return bounce(state.arpNoteIndex, state.arpDirection, n);
    case 3:
    case 8:
        if (n == 1)
        {
            state.arpDirection = 1;
            return 0;
        }
        state.arpBounceCounter = bounce(state.arpBounceCounter, state.arpDirection, n);
        return n - 1 - state.arpBounceCounter;
    case 4:
    {
        const float draw = static_cast<float>(hooks.drawRandom() & 0x7FFF) / 32767.0f;
        return dsp::truncateToInt((static_cast<float>(n) - 0.01f) * draw);
    }
    default:
        return state.arpNoteIndex;
    }
}

// The note step of a boundary whose "R" switch is on and rest switch off.
void playNoteStep(ArpeggiatorState& state, const ArpeggiatorInputs& in, const ArpeggiatorTargets& out,
                  ArpeggiatorHooks& hooks)
{
    const float* params = in.params;
    const int32_t n = noteCountOf(out.voices->arp);
    state.arpNoteCounter =
        state.arpNoteCounter == std::numeric_limits<int32_t>::max() ? 0 : state.arpNoteCounter + 1;
    const int32_t mode = arpModeFrom(params);
    if (mode != state.arpMode)
    {
        state.arpNoteIndex = 0;
        state.arpBounceCounter = 0;
    }
    state.arpMode = mode;
    // After a restart the index is -1, after notes left the list it may lie past the end; the orders
    // that keep the index would otherwise read outside the list.
    state.arpNoteIndex = std::clamp(state.arpNoteIndex, 0, n - 1);
    state.arpNoteIndex = nextNoteIndex(state, hooks, mode, n);
    if (state.arpNoteIndex == 0)
        advanceOctave(state, params);
    triggerArpNote(state, in, out, hooks, out.voices->lastVoice);
}
} // namespace

void triggerArpNote(ArpeggiatorState& state, const ArpeggiatorInputs& in, const ArpeggiatorTargets& out,
                    ArpeggiatorHooks& hooks, int voice)
{
    const float* params = in.params;
    VoiceState& voices = *out.voices;
    const ArpNoteList& list = voices.arp;
    const int32_t n = noteCountOf(list);
    if (n == 0)
        return;
    const int32_t step = std::clamp(state.arpStepCounter, 0, kArpStepCount - 1);

    voices.gate[wrapIndex(voice, kMaxVoices)] = 0;
    const int v = wrapIndex(wrapIndex(voice, kMaxVoices) + 1, kArpVoices);
    voices.lastVoice = v;

    state.arpMode = arpModeFrom(params);
    const int32_t index = std::clamp(state.arpNoteIndex, 0, n - 1);
    const bool sorted = state.arpMode >= kFirstSortedMode;
    const float note = sorted ? list.arpSortedNotes[index] : list.arpNotes[index];
    const float keyVelocity = sorted ? list.arpSortedVelocities[index] : list.arpVelocities[index];

    const int32_t key = arpKeyOf(note, state.arpOctave, lane(params, kArpTuneLaneBase, step));
    const float curved = curvedVelocityOf(params, keyVelocity, step);
    // Slide over 2^(12 "Arp Slide") pitch updates on an "S" step, else within one.
    const float slide = lane(params, kArpSlideLaneBase, step) < kRetriggerOn
                            ? 1.0f
                            : powerOf(2.0f, 12.0f * params[kArpSlideParam]);
    setVoiceNote(out, params, v, key, curved, step);
    glideFromLastPitch(voices, v, [slide](float distance) { return distance / slide; });
    startVoiceModulators(out, hooks, v, ArpPlay::Arpeggio);
}

void tickArpeggiator(ArpeggiatorState& state, const ArpeggiatorInputs& in, const ArpeggiatorTargets& out,
                     ArpeggiatorHooks& hooks)
{
    if (!clockReachesStep(state, in, out, ArpPlay::Arpeggio))
        return;
    VoiceState& voices = *out.voices;
    const float* params = in.params;

    advanceStepIndex(state, params);
    const int32_t s = state.arpStepCounter;
    const float rest = lane(params, kArpRestLaneBase, s);
    if (rest > kRestOn)
        closeAllGates(voices);
    // A step without its "R" switch ties: a note still sounding ends by this step's length.
    if (!(lane(params, kArpRetriggerLaneBase, s) > kRetriggerOn))
        return;
    flipSwing(state, *in.clock);
    if (rest >= kRestOn)
        return;
    playNoteStep(state, in, out, hooks);
}

void tickArpChord(ArpeggiatorState& state, const ArpeggiatorInputs& in, const ArpeggiatorTargets& out,
                  ArpeggiatorHooks& hooks)
{
    if (!clockReachesStep(state, in, out, ArpPlay::Chord))
        return;
    VoiceState& voices = *out.voices;
    const float* params = in.params;
    const ArpNoteList& list = voices.arp;
    const int32_t n = noteCountOf(list);

    flipSwing(state, *in.clock);
    advanceStepIndex(state, params);
    const int32_t s = state.arpStepCounter;
    if (lane(params, kArpRestLaneBase, s) > kRestOn)
    {
        closeAllGates(voices);
        return;
    }
    if (!(lane(params, kArpRetriggerLaneBase, s) > kRetriggerOn))
        return;
    advanceOctave(state, params);
    closeAllGates(voices);

    const float tune = lane(params, kArpTuneLaneBase, s);
    for (int32_t j = 0; j < n; ++j)
    {
        const int v = wrapIndex(voices.lastVoice + 1, kArpVoices);
        voices.lastVoice = v;
        const int32_t key = arpKeyOf(list.arpNotes[j], state.arpOctave, tune);
        // Voices in this mode always glide, at one octave per 16-sample update.
        setVoiceNote(out, params, v, key, curvedVelocityOf(params, list.arpVelocities[j], s), s);
        glideFromLastPitch(voices, v, signOf);
        startVoiceModulators(out, hooks, v, ArpPlay::Chord);
    }
}

void restartArpeggiator(ArpeggiatorState& state, float arpRate)
{
    state.arpPreviousPhase = -1.0f;
    state.arpPhase = -arpRate;
    state.arpStepCounter = -1;
    state.arpStepPending = 1;
    state.arpOctave = 0;
    state.arpNoteIndex = -1;
    state.arpDirection = 1;
}

void resetArpeggiatorForProgram(ArpeggiatorState& state)
{
    state.arpNoteCounter = 0;
    state.arpSwingPhase = 0;
}
