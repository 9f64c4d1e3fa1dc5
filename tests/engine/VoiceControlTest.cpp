// The voices' pitch and filter tick: the multi-envelope sources, the glide step by play mode and
// port mode, the oscillators' phase increments and the filters' cutoff, type and order. Expected
// values are worked out here from the documented rules.

#include "engine/VoiceControl.h"
#include "params/ParameterIndices.h"
#include "tests/engine/FilterCallRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// Positions in the parameter vector. The tuning and fine runs hold one knob per oscillator, so
// oscillator n has its knobs at 11 + n and 17 + n; for oscillators 0 to 5 the tuning run ends at
// 16, right before the fine run.
constexpr int kTuningFirst = 11;
constexpr int kFineFirst = 17;
constexpr int kFilterAFrequency = 40;
constexpr int kFilterAEnvelope = 43;
constexpr int kFilterBFrequency = 48;
constexpr int kFilterBEnvelope = 51;
constexpr int kGlobalFilterFreq = 84;
constexpr int kPlayModeSetting = 1398;
constexpr int kPortModeSetting = 1399;
constexpr int kFilterATypeSetting = 1407;
constexpr int kFilterBTypeSetting = 1408;

constexpr int kDestGlobalPitch = 2;
constexpr int kDestGlobalFine = 92;
constexpr int kDestSemiB = 23;
constexpr int kDestFineA = 13;
constexpr int kDestFilterAFreq = 61;
constexpr int kDestFilterBFreq = 69;

// 110 Hz in 23-bit phase units at 44.1 kHz: (2^23 - 1) x 110 / 44100 = 20923.67.
const float kBase110 = 8388607.0f * (110.0f / 44100.0f);
// The tick drops the fraction when it makes the increment an integer, as the casts in these tests
// do; rounding to nearest would give 20924.
constexpr int32_t kIncrement110 = 20923;

// Neutral settings: tunings and fine tunings at the centre, port mode Off, Poly, all oscillators on
// with key tracking and ratio 1, both filters running without smoothing and with key scale 1.
struct Rig
{
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    VoiceControlState state;
    VoiceState voices;
    RoutingSettings routing;
    OscillatorSettings oscillators;
    VoiceModulationValues modulation;
    float destinations[kMaxVoices][kModRowSize]{};
    float multiEnvelope[kMenvCount][kLanes]{};
    float envelopeOutput[kEnvelopesPerVoice][kLanes]{};
    float lfoAmount[kLfoCount]{};
    float lfoBipolar[kLfoCount][kLanes]{};
    float exp[kMaxVoices][kModRowSize]{};
    float lin[kMaxVoices][kModRowSize]{};
    // Holds raw pointers into the arrays above and into the buffer of params. Values changed after
    // construction are seen by the next tick, but resizing params or ticking a copy of a Rig could
    // leave the pointers on the wrong storage.
    VoiceControlInputs in;
    RecordingHooks hooks;

    Rig()
    {
        for (int n = 0; n < kOscillators; ++n)
        {
            params[kTuningFirst + n] = 0.5f;
            params[kFineFirst + n] = 0.5f;
            oscillators.oscEnabled[n] = 1;
            oscillators.oscKeytrack[n] = 1;
            oscillators.oscRatio[n] = 1.0f;
        }
        // These knobs are bipolar with 0.5 as zero: the amount is 2 x knob - 1. Left at 0, the
        // global frequency alone would take a full 1 off the cutoff scale.
        params[kFilterAEnvelope] = params[kFilterBEnvelope] = 0.5f;
        params[kGlobalFilterFreq] = 0.5f;
        routing.oversampleGain = 1.0f;
        routing.filterAActive = routing.filterBActive = 1;
        routing.filterSmoothCoef = 0.0f;
        routing.filterSmoothGain = 1.0f;
        for (auto& row : modulation.filterKeytrack)
            for (float& k : row)
                k = 1.0f;
        in.params = params.data();
        in.tunedBaseIncrement = kBase110;
        in.routing = &routing;
        in.oscillators = &oscillators;
        in.modulation = &modulation;
        in.voiceDestinations = destinations;
        in.multiEnvelopeOutput = multiEnvelope;
        in.envelopeOutput = envelopeOutput;
        in.lfoAmount = lfoAmount;
        in.lfoBipolarOut = lfoBipolar;
    }

    // State, voices and hooks live on in the Rig, so a second tick would continue from the first
    // and the recorded filter calls would add up. The tests here tick once per Rig, which is why
    // they can expect two calls.
    void tick(int voice) { tickVoiceControl(state, voices, in, {exp, lin}, hooks, voice); }
};

// Works the increment in double, apart from the engine's own arithmetic, with note 57 as octave 0.
// Callers truncate the result: one octave up is about 41847.9 and is expected as 41847.
double incrementFor(double octaves)
{
    return 8388607.0 * 110.0 / 44100.0 * std::pow(2.0, octaves);
}
} // namespace

// Voice 5 holds 0.10, 0.20, 0.30 and 0.40 in the first four envelopes, so one landing in the wrong
// column shows. Envelope e belongs in column e + 1; column 0, the columns after 4 and the other
// voices' rows must stay at zero.
TEST(VoiceControlTick, MultiEnvelopeOutputsBecomeSourcesOneToFourOfTheVoiceInBothRows)
{
    Rig rig;
    for (int e = 0; e < kMenvCount; ++e)
        for (int v = 0; v < kLanes; ++v)
            rig.multiEnvelope[e][v] = 0.1f * e + 0.01f * v + 0.05f;
    rig.tick(5);
    for (int v = 0; v < kMaxVoices; ++v)
        for (int s = 0; s < kModRowSize; ++s)
        {
            const float expected = (v == 5 && s >= 1 && s <= 4) ? rig.multiEnvelope[s - 1][5] : 0.0f;
            EXPECT_EQ(rig.exp[v][s], expected) << v << " " << s;
            EXPECT_EQ(rig.lin[v][s], expected) << v << " " << s;
        }
}

// A gliding tick adds the rate, which already carries its sign. The direction serves to stop the
// step at the target: 0.95 + 0.1 is held at 1.0 with direction 1 and ends at 1.05 with direction
// 0. In a mode that does not glide the pitch jumps to the target.
TEST(VoiceControlTick, GlideStepsByPlayModeAndPortMode)
{
    const struct
    {
        const char* what;
        float playMode;
        float portMode;
        int32_t gatedVoiceCount;
        float glide;
        float target;
        float rate;
        float direction;
        // Written as float sums such as 0.2f + 0.1f because the check is for exact equality, and a
        // rounded literal could miss by one bit.
        float expected;
    } cases[] = {
        {"Off lands on the note", 0.0f, 0.0f, 0, 0.2f, 1.0f, 0.1f, 1.0f, 1.0f},
        {"Const Rate glides", 0.0f, 0.25f, 0, 0.2f, 1.0f, 0.1f, 1.0f, 0.2f + 0.1f},
        {"Const Time glides", 0.25f, 0.5f, 0, 0.2f, 1.0f, 0.1f, 1.0f, 0.2f + 0.1f},
        {"Held Rate without held keys lands", 0.0f, 0.7f, 0, 0.2f, 1.0f, 0.1f, 1.0f, 1.0f},
        {"Held Rate with a held key glides", 0.0f, 0.7f, 1, 0.2f, 1.0f, 0.1f, 1.0f, 0.2f + 0.1f},
        {"Held Time without held keys lands", 0.5f, 1.0f, 0, 0.2f, -1.0f, -0.1f, -1.0f, -1.0f},
        {"Held Time with held keys glides", 0.5f, 1.0f, 3, 0.2f, -1.0f, -0.1f, -1.0f, 0.2f - 0.1f},
        {"the Arpeggiator always glides", 1.0f, 0.0f, 0, 0.2f, 1.0f, 0.1f, 1.0f, 0.2f + 0.1f},
        {"the Sequencer obeys Off", 0.75f, 0.0f, 0, 0.2f, 1.0f, 0.1f, 1.0f, 1.0f},
        {"gliding up stops on the note", 0.0f, 0.25f, 0, 0.95f, 1.0f, 0.1f, 1.0f, 1.0f},
        {"gliding down stops on the note", 0.0f, 0.25f, 0, -0.95f, -1.0f, -0.1f, -1.0f, -1.0f},
        {"without a direction the step is not stopped", 0.0f, 0.25f, 0, 0.95f, 1.0f, 0.1f, 0.0f,
         0.95f + 0.1f},
        {"standing on the note stays", 0.0f, 0.25f, 0, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        const int v = 3;
        // Play mode 1.0 glides even at port mode 0, so the Arpeggiator overrides the port mode,
        // while the Sequencer at 0.75 obeys it as Poly does. Port mode 0.7 shows that a value need
        // not sit on an exact quarter to select Held Rate.
        rig.params[kPlayModeSetting] = c.playMode;
        rig.params[kPortModeSetting] = c.portMode;
        rig.voices.gatedVoiceCount = c.gatedVoiceCount;
        rig.voices.glidePitch[v] = c.glide;
        rig.voices.voicePitch[v] = c.target;
        rig.voices.glideRate[v] = c.rate;
        rig.voices.glideDirection[v] = c.direction;
        rig.voices.glidePitch[v + 1] = 0.7f;
        rig.tick(v);
        EXPECT_EQ(rig.voices.glidePitch[v], c.expected);
        EXPECT_EQ(rig.voices.glidePitch[v + 1], 0.7f);
    }
}

// The parts are summed in octaves: note pitch and sequencer tune count whole octaves, the others
// semitones divided by 12. Drift 0.25 with vibrato -0.5 gives -0.25 / 12 of an octave.
TEST(VoiceControlTick, PhaseIncrementsFollowNoteTuningAndModulation)
{
    // The pitch is set through voicePitch with port mode Off, so glidePitch lands on it.
    const struct
    {
        const char* what;
        float pitch;
        int osc;
        // The knob spans 72 semitones around 0.5 and is floored to a whole one: 0.49 gives -0.01 x
        // 72 = -0.72, which becomes -1. Truncating towards zero would give 0.
        float tuning;
        float fine;
        float pitchBend;
        float seqTune;
        float globalPitch;
        float semiB;
        float drift;
        float vibrato;
        double octaves;
    } cases[] = {
        {"note 57 is 110 Hz", 0.0f, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0.0},
        {"note 69 is an octave up", 1.0f, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 1.0},
        {"note 45 is an octave down", -1.0f, 2, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, -1.0},
        {"tuning 0 is -36 semitones", 0.0f, 1, 0.0f, 0.5f, 0, 0, 0, 0, 0, 0, -3.0},
        {"tuning 1 is +36 semitones", 0.0f, 1, 1.0f, 0.5f, 0, 0, 0, 0, 0, 0, 3.0},
        {"tuning 0.49 floors to -1", 0.0f, 4, 0.49f, 0.5f, 0, 0, 0, 0, 0, 0, -1.0 / 12},
        {"fine 0 is a semitone down", 0.0f, 0, 0.5f, 0.0f, 0, 0, 0, 0, 0, 0, -1.0 / 12},
        {"fine 1 is a semitone up", 0.0f, 5, 0.5f, 1.0f, 0, 0, 0, 0, 0, 0, 1.0 / 12},
        {"pitch bend in semitones", 0.0f, 0, 0.5f, 0.5f, 7.0f, 0, 0, 0, 0, 0, 7.0 / 12},
        {"sequencer tune in octaves", 0.5f, 3, 0.5f, 0.5f, 0, -1.0f, 0, 0, 0, 0, -0.5},
        {"Global Pitch destination", 0.0f, 0, 0.5f, 0.5f, 0, 0, 12.0f, 0, 0, 0, 1.0},
        {"Semi B acts on B", 0.0f, 1, 0.5f, 0.5f, 0, 0, 0, -5.0f, 0, 0, -5.0 / 12},
        {"Semi B leaves A", 0.0f, 0, 0.5f, 0.5f, 0, 0, 0, -5.0f, 0, 0, 0.0},
        {"drift and vibrato add", 0.0f, 2, 0.5f, 0.5f, 0, 0, 0, 0, 0.25f, -0.5f, -0.25 / 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        const int v = 9;
        rig.voices.voicePitch[v] = c.pitch;
        rig.params[kTuningFirst + c.osc] = c.tuning;
        rig.params[kFineFirst + c.osc] = c.fine;
        rig.in.pitchBend = c.pitchBend;
        rig.in.seqTuneOffset = c.seqTune;
        rig.destinations[v][kDestGlobalPitch] = c.globalPitch;
        rig.destinations[v][kDestSemiB] = c.semiB;
        rig.modulation.precisionDrift[c.osc][v] = c.drift;
        // Drift is stored per oscillator and voice, but vibrato has one value per oscillator that
        // the voices share.
        rig.modulation.vibratoOffset[c.osc] = c.vibrato;
        rig.tick(v);
        EXPECT_EQ(rig.state.phaseIncrement[c.osc][v], static_cast<int32_t>(incrementFor(c.octaves)));
        EXPECT_EQ(rig.state.phaseIncrement[c.osc][v - 1], 0);
    }
}

// Compares with the literal instead of incrementFor, so a mistake in the helper's formula cannot
// hide behind itself.
TEST(VoiceControlTick, Note57AtNeutralSettingsGivesThe110HzIncrementOnEveryOscillator)
{
    Rig rig;
    rig.tick(0);
    for (int n = 0; n < kOscillators; ++n)
        EXPECT_EQ(rig.state.phaseIncrement[n][0], kIncrement110) << n;
}

// Gain and ratio multiply the increment, and the two fine destinations add up in semitones: 0.25 x
// 3 gives 0.75, and 0.5 - 1.5 = -1 semitone gives 2^(-1/12).
TEST(VoiceControlTick, OversamplingRatioAndFineDestinationsScaleTheIncrement)
{
    const struct
    {
        float oversampleGain;
        float ratio;
        float fineA;
        float globalFine;
        double factor;
    } cases[] = {
        {0.5f, 2.0f, 0, 0, 1.0},
        {0.25f, 3.0f, 0, 0, 0.75},
        {1.0f, 0.5f, 0, 0, 0.5},
        {1.0f, 1.0f, 0.5f, 0, std::pow(2.0, 0.5 / 12)},
        {1.0f, 1.0f, 0.5f, -1.5f, std::pow(2.0, -1.0 / 12)},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.routing.oversampleGain = c.oversampleGain;
        rig.oscillators.oscRatio[0] = c.ratio;
        rig.destinations[2][kDestFineA] = c.fineA;
        rig.destinations[2][kDestGlobalFine] = c.globalFine;
        rig.tick(2);
        EXPECT_EQ(rig.state.phaseIncrement[0][2], static_cast<int32_t>(incrementFor(0.0) * c.factor))
            << c.factor;
    }
}

// The second case has a target of -2 and a glide pitch of 0.5 in Const Rate, so a leak of either
// into the increment would show. A sequencer tune of 1.0 still doubles it.
TEST(VoiceControlTick, AnOscillatorWithoutKeyTrackingIgnoresTheNoteButNotTheSequencer)
{
    const struct
    {
        float pitch;
        float glide;
        float portMode;
        float seqTune;
        double octaves;
    } cases[] = {
        {1.0f, 1.0f, 0.0f, 0.0f, 0.0}, {-2.0f, 0.5f, 0.25f, 0.0f, 0.0}, {1.0f, 1.0f, 0.0f, 1.0f, 1.0}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.oscillators.oscKeytrack[3] = 0;
        rig.voices.voicePitch[0] = c.pitch;
        rig.voices.glidePitch[0] = c.glide;
        rig.params[kPortModeSetting] = c.portMode;
        rig.in.seqTuneOffset = c.seqTune;
        rig.tick(0);
        EXPECT_EQ(rig.state.phaseIncrement[3][0], static_cast<int32_t>(incrementFor(c.octaves))) << c.pitch;
    }
}

// The glide must be stepped before the increments are worked. From 0 the step of 0.5 gives half an
// octave and 29590; the pitch before the step would give 20923 and the target 41847.
TEST(VoiceControlTick, AKeytrackedOscillatorSoundsTheGlidePitchAfterThisTicksStep)
{
    Rig rig;
    rig.params[kPortModeSetting] = 0.25f; // Const Rate
    rig.voices.glidePitch[4] = 0.0f;
    rig.voices.voicePitch[4] = 1.0f;
    rig.voices.glideRate[4] = 0.5f;
    rig.voices.glideDirection[4] = 1.0f;
    rig.tick(4);
    EXPECT_EQ(rig.state.phaseIncrement[0][4], static_cast<int32_t>(incrementFor(0.5)));
}

// With n % 2 the even oscillators are off. A is worked all the same, while the other even ones
// must keep 777, a value that is neither 0 nor a computed increment.
TEST(VoiceControlTick, OscillatorsThatAreOffKeepTheirIncrementButAIsAlwaysWorked)
{
    Rig rig;
    for (int n = 0; n < kOscillators; ++n)
    {
        rig.oscillators.oscEnabled[n] = n % 2;
        rig.state.phaseIncrement[n][1] = 777;
    }
    rig.tick(1);
    for (int n = 0; n < kOscillators; ++n)
        EXPECT_EQ(rig.state.phaseIncrement[n][1], (n == 0 || n % 2) ? kIncrement110 : 777) << n;
}

// Converting NaN or a float beyond the int32_t range is undefined in C++, so the tick has to
// settle these cases before its cast. A bend of 10000 semitones is about 833 octaves, past the
// float range, and ends at the largest int32_t; the same bend downwards underflows to 0.
TEST(VoiceControlTick, IncrementsBeyondTheIntegerRangeSaturateAndNaNGivesZero)
{
    const struct
    {
        float pitchBend;
        int32_t expected;
    } cases[] = {{1.0e4f, std::numeric_limits<int32_t>::max()},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {-1.0e4f, 0}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.in.pitchBend = c.pitchBend;
        rig.tick(0);
        EXPECT_EQ(rig.state.phaseIncrement[0][0], c.expected) << c.pitchBend;
    }
}

// The sum y is limited to 0..1 before the power and the key scale multiplies afterwards, so a
// cutoff may leave 20..20480 Hz: y = 0 with scale 1.5 gives 30 Hz. In the last case 0.2 + 0.3 +
// 0.1 = 0.6 gives 1280 Hz, halved by the key scale to 640.
TEST(VoiceControlTick, FilterCutoffFromKnobsModulationAndKey)
{
    // Without smoothing the cutoff scale is y = knob + the offsets, and cutoff = key x 20 x 2^(10 y).
    const struct
    {
        const char* what;
        int filter;
        float knob;
        float globalFreq;
        // Bipolar, then multiplied by the envelope output: 0.25 with output 0.4 adds -0.5 x 0.4 =
        // -0.2.
        float envAmount;
        float envOut;
        float lfoAmount;
        float lfoOut;
        float destination;
        float seqOffset;
        float modWheel;
        float velocity;
        float keyScale;
        double y;
    } cases[] = {
        {"A at the knob alone", 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0.5},
        {"A all minimum is 20 Hz", 0, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0, 0, 1.0f, 0.0},
        {"A all maximum is 20480 Hz", 0, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 1.0f, 1.0},
        {"A minimum times the key scale", 0, 0.0f, 0.0f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 1.5f, 0.0},
        {"A maximum times the key scale", 0, 1.0f, 1.0f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0.25f, 1.0},
        {"A knob above 1 counts as 1", 0, 3.0f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 1.0f, 1.0},
        {"A knob below 0 counts as 0", 0, -2.0f, 0.75f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0.5},
        {"A global filter freq", 0, 0.3f, 0.6f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0.5},
        {"A envelope amount", 0, 0.5f, 0.5f, 0.75f, 0.4f, 0, 0, 0, 0, 0, 0, 1.0f, 0.7},
        {"A negative envelope amount", 0, 0.5f, 0.5f, 0.25f, 0.4f, 0, 0, 0, 0, 0, 0, 1.0f, 0.3},
        {"A LFO", 0, 0.5f, 0.5f, 0.5f, 0, 0.5f, -0.4f, 0, 0, 0, 0, 1.0f, 0.3},
        {"A Filter A Freq destination", 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0.15f, 0, 0, 0, 1.0f, 0.65},
        {"A sequencer offset", 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0.2f, 0, 0, 1.0f, 0.7},
        {"A mod wheel and velocity", 0, 0.4f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0.1f, 0.05f, 2.0f, 0.55},
        {"B at the knob alone", 1, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0.5},
        {"B envelope amount", 1, 0.5f, 0.5f, 1.0f, 0.1f, 0, 0, 0, 0, 0, 0, 1.0f, 0.6},
        {"B LFO", 1, 0.5f, 0.5f, 0.5f, 0, 1.0f, 0.2f, 0, 0, 0, 0, 1.0f, 0.7},
        {"B Filter B Freq destination", 1, 0.5f, 0.5f, 0.5f, 0, 0, 0, -0.3f, 0, 0, 0, 1.0f, 0.2},
        {"B sequencer offset", 1, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, -0.1f, 0, 0, 1.0f, 0.4},
        {"B mod wheel, velocity and key", 1, 0.2f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0.3f, 0.1f, 0.5f, 0.6},
    };
    const int v = 6;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        const int f = c.filter;
        const int other = 1 - f;
        // The other filter's inputs get values that would show if they were mixed up.
        rig.params[f == 0 ? kFilterAFrequency : kFilterBFrequency] = c.knob;
        rig.params[f == 0 ? kFilterBFrequency : kFilterAFrequency] = 0.9f;
        rig.params[kGlobalFilterFreq] = c.globalFreq;
        rig.params[f == 0 ? kFilterAEnvelope : kFilterBEnvelope] = c.envAmount;
        rig.params[f == 0 ? kFilterBEnvelope : kFilterAEnvelope] = 1.0f;
        // Envelopes 7 and 8 belong to filters A and B, as do LFOs 2 and 3, so a swapped index
        // picks up the other filter's non-zero output.
        rig.envelopeOutput[f == 0 ? 7 : 8][v] = c.envOut;
        rig.envelopeOutput[f == 0 ? 8 : 7][v] = 0.33f;
        rig.lfoAmount[2 + f] = c.lfoAmount;
        rig.lfoBipolar[2 + f][v] = c.lfoOut;
        rig.lfoAmount[2 + other] = 1.0f;
        rig.lfoBipolar[2 + other][v] = -0.25f;
        rig.destinations[v][f == 0 ? kDestFilterAFreq : kDestFilterBFreq] = c.destination;
        rig.destinations[v][f == 0 ? kDestFilterBFreq : kDestFilterAFreq] = 0.125f;
        (f == 0 ? rig.in.seqFilterAOffset : rig.in.seqFilterBOffset) = c.seqOffset;
        rig.modulation.filterModWheel[f] = c.modWheel;
        rig.modulation.filterVelocity[f][v] = c.velocity;
        rig.modulation.filterKeytrack[f][v] = c.keyScale;
        rig.modulation.filterKeytrack[f][v + 1] = 7.0f;
        rig.tick(v);
        ASSERT_EQ(rig.hooks.calls.size(), 2u);
        const FilterCall& call = rig.hooks.calls[f];
        EXPECT_EQ(call.instance, f * 16 + v);
        const double expected = c.keyScale * 20.0 * std::pow(2.0, 10.0 * c.y);
        // The tolerance is relative because the expected cutoffs run from 20 Hz to 20480 Hz, too
        // wide a range for one fixed error.
        EXPECT_NEAR(call.cutoffHz, expected, expected * 2e-5);
        // The smoothing state takes the knob alone, limited to 0..1, without the offsets. For knob
        // 3 this check is what shows the limit, since y would be held at 1 either way.
        EXPECT_EQ(rig.state.smoothedCutoff[f][v], c.knob < 0 ? 0.0f : (c.knob > 1 ? 1.0f : c.knob));
    }
}

// The type knob covers twenty codes, 0 to 19, and an upper edge still belongs to the lower code:
// 0.05 gives 0, 0.0501 gives 1. 0.26 x 20 = 5.2 falls in code 5, and 1.0 stays on 19 instead of
// reaching 20.
TEST(VoiceControlTick, FiltersGetTheirTypeResonanceAndDistortionInOrderAThenB)
{
    const struct
    {
        float typeA;
        float typeB;
        int codeA;
        int codeB;
    } cases[] = {{0.0f, 1.0f, 0, 19}, {0.05f, 0.5f, 0, 9}, {0.0501f, 0.7f, 1, 13}, {0.26f, 0.999f, 5, 19}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.params[kFilterATypeSetting] = c.typeA;
        rig.params[kFilterBTypeSetting] = c.typeB;
        rig.modulation.filterResonance[0][11] = 0.3f;
        rig.modulation.filterResonance[1][11] = 0.6f;
        rig.modulation.filterDriveAmount[0][11] = 0.2f;
        rig.modulation.filterDriveAmount[1][11] = 0.9f;
        rig.tick(11);
        ASSERT_EQ(rig.hooks.calls.size(), 2u);
        EXPECT_EQ(rig.hooks.calls[0].instance, 11);
        EXPECT_EQ(rig.hooks.calls[0].type, c.codeA) << c.typeA;
        EXPECT_EQ(rig.hooks.calls[0].resonance, 0.3f);
        EXPECT_EQ(rig.hooks.calls[0].distortion, 0.2f);
        EXPECT_EQ(rig.hooks.calls[1].instance, 27);
        EXPECT_EQ(rig.hooks.calls[1].type, c.codeB) << c.typeB;
        EXPECT_EQ(rig.hooks.calls[1].resonance, 0.6f);
        EXPECT_EQ(rig.hooks.calls[1].distortion, 0.9f);
    }
}

// Skipped means neither a hook call nor a smoothing step: the state stays at 0.1 with the knob at
// 0.8. A filter switched on again thus goes on from its old value.
TEST(VoiceControlTick, AFilterThatDoesNotRunIsSkippedWhole)
{
    const struct
    {
        uint8_t activeA;
        uint8_t activeB;
        // Voice 8 is instance 8 in filter A and 16 + 8 = 24 in filter B, listed in call order.
        std::vector<int> instances;
    } cases[] = {{0, 0, {}}, {1, 0, {8}}, {0, 1, {24}}, {1, 1, {8, 24}}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.routing.filterAActive = c.activeA;
        rig.routing.filterBActive = c.activeB;
        rig.params[kFilterAFrequency] = rig.params[kFilterBFrequency] = 0.8f;
        rig.state.smoothedCutoff[0][8] = rig.state.smoothedCutoff[1][8] = 0.1f;
        rig.tick(8);
        ASSERT_EQ(rig.hooks.calls.size(), c.instances.size());
        for (size_t i = 0; i < c.instances.size(); ++i)
            EXPECT_EQ(rig.hooks.calls[i].instance, c.instances[i]);
        EXPECT_EQ(rig.state.smoothedCutoff[0][8], c.activeA ? 0.8f : 0.1f);
        EXPECT_EQ(rig.state.smoothedCutoff[1][8], c.activeB ? 0.8f : 0.1f);
    }
}

// Parameter 0 gives c = 1/256 and covers nearly the whole way in one tick; parameter 1 gives c =
// 4096 and covers 1/4097 of it. At 0.5, c is 4 and 0.2 moves to (0.6 + 0.8) / 5 = 0.28.
TEST(VoiceControlTick, FilterSmoothMovesTheCutoffKnobByItsOnePole)
{
    // c = 2^(12 - 20 (1 - p100)), n = 1 / (c + 1): s = (knob + c s) n.
    const struct
    {
        float smoothParam;
        float start;
        float knob;
        double expected;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 256.0 / 257.0},
        {1.0f, 0.0f, 1.0f, 1.0 / 4097.0},
        {1.0f, 1.0f, 0.0f, 4096.0 / 4097.0},
        {0.5f, 0.2f, 0.6f, (0.6 + 4.0 * 0.2) / 5.0},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        const float smoothing = static_cast<float>(std::pow(2.0, 12.0 - 20.0 * (1.0 - c.smoothParam)));
        rig.routing.filterSmoothCoef = smoothing;
        // The gain must match the coefficient: a state resting at the knob value s then gives (s +
        // c s) / (c + 1) = s, where another gain would pull it away.
        rig.routing.filterSmoothGain = 1.0f / (smoothing + 1.0f);
        rig.params[kFilterAFrequency] = c.knob;
        rig.state.smoothedCutoff[0][0] = c.start;
        rig.tick(0);
        EXPECT_NEAR(rig.state.smoothedCutoff[0][0], c.expected, 1e-6) << c.smoothParam;
    }
}

// -1 would index before the arrays and 16 is the first lane past their end; 16 is also the
// instance number of filter B for voice 0. The tick must return before it writes increments or
// calls the hooks.
TEST(VoiceControlTick, AVoiceOutsideTheLanesChangesNothing)
{
    const int voices[] = {-1, 16, 1000};
    for (int voice : voices)
    {
        Rig rig;
        rig.tick(voice);
        EXPECT_TRUE(rig.hooks.calls.empty());
        for (int n = 0; n < kOscillators; ++n)
            for (int v = 0; v < kLanes; ++v)
                EXPECT_EQ(rig.state.phaseIncrement[n][v], 0);
    }
}
