// The pitch and filter tick across voices against the tick voice by voice: on every lane path this
// processor runs, a series of ticks over varied states (glide modes and directions, key tracking,
// drift and vibrato, pitch bend, memo hits and misses, sums that saturate the increment or are not
// numbers, filters on and off, voice masks with gaps) must leave the same state bit for bit and
// make the same filter calls in the same order.

#include "engine/VoiceControl.h"
#include "params/ParameterIndices.h"
#include "tests/engine/FilterCallRecorder.h"
#include "tests/support/LanePaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// "Semi A".."Semi F"; "Fine A".."Fine F" follow each.
constexpr int kSemiCodes[kOscillators] = {12, 23, 34, 41, 48, 55};

// Everything the tick reads and writes, as plain values, so that a copy ticks independently.
struct World
{
    float params[kNumParams]{};
    float tunedBaseIncrement = 0;
    float pitchBend = 0;
    float seqTuneOffset = 0;
    float seqFilterAOffset = 0;
    float seqFilterBOffset = 0;
    RoutingSettings routing;
    OscillatorSettings oscillators;
    VoiceModulationValues modulation;
    // These rows are the source for both forms of the destinations. The reference tick reads them
    // directly, and spreadRows() copies the columns needed into the matrix's lanes.
    float destinations[kMaxVoices][kModRowSize]{};
    float multiEnvelope[kMenvCount][kLanes]{};
    float envelopeOutput[kEnvelopesPerVoice][kLanes]{};
    float lfoAmount[kLfoCount]{};
    float lfoBipolar[kLfoCount][kLanes]{};
    // This and the voices carry over from tick to tick: the smoothed cutoffs, the memos of
    // exponent and power, the phase increments and the glide. A difference left by one tick would
    // therefore feed the next.
    VoiceControlState state;
    VoiceState voices;
    // Written by the tick. Both arrays start at zero in each world, so slots the tick leaves alone
    // compare equal, and a write to a wrong slot shows up.
    float exp[kMaxVoices][kModRowSize]{};
    float lin[kMaxVoices][kModRowSize]{};
    // The matrix's lanes of the rows' destinations; handed to the tick when set.
    bool withMatrixLanes = false;
    ModMatrixState matrix;

    // The lanes from the rows, as the matrix leaves them after each evaluation.
    void spreadRows()
    {
        // Must run again after each change of the rows, or the lanes keep the old values. Columns
        // 2, 92, 61 and 69 have fixed places, while the oscillators' columns come from kSemiCodes:
        // for n = 0 they are 12 and 13.
        for (int v = 0; v < kLanes; ++v)
        {
            matrix.globalPitch[v] = destinations[v][2];
            matrix.globalFine[v] = destinations[v][92];
            for (int n = 0; n < kOscillators; ++n)
            {
                matrix.oscDestinations[n].semitones[v] = destinations[v][kSemiCodes[n]];
                matrix.oscDestinations[n].fine[v] = destinations[v][kSemiCodes[n] + 1];
            }
            matrix.oscDestinations[0].filterFreq[v] = destinations[v][61];
            matrix.oscDestinations[1].filterFreq[v] = destinations[v][69];
        }
    }

    // Built afresh on each call, so a copied World points at its own arrays and not at those of
    // the world it was copied from. Single values such as pitchBend are copied into the result,
    // while the tables are only referred to. A result kept across moveInputs() would thus mix old
    // single values with new tables, and it must not outlive the World.
    VoiceControlInputs inputs() const
    {
        VoiceControlInputs in;
        in.params = params;
        in.tunedBaseIncrement = tunedBaseIncrement;
        in.pitchBend = pitchBend;
        in.seqTuneOffset = seqTuneOffset;
        in.seqFilterAOffset = seqFilterAOffset;
        in.seqFilterBOffset = seqFilterBOffset;
        in.routing = &routing;
        in.oscillators = &oscillators;
        in.modulation = &modulation;
        in.voiceDestinations = destinations;
        // Null leaves the tick only the rows to read. The reference world keeps the flag false, so
        // it works from the rows in each test.
        in.destinationLanes = withMatrixLanes ? &matrix : nullptr;
        in.multiEnvelopeOutput = multiEnvelope;
        in.envelopeOutput = envelopeOutput;
        in.lfoAmount = lfoAmount;
        in.lfoBipolarOut = lfoBipolar;
        return in;
    }
};

// Equal bits, or both not numbers (the payload of a NaN is not part of the result).
bool sameFloat(float a, float b)
{
    // Comparing with == alone would accept 0.0f against -0.0f, whose bits are 0x00000000 and
    // 0x80000000. The bits are compared instead, and only a pair of NaNs, each unequal to itself,
    // is let through with differing bits.
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y || (a != a && b != b);
}

// Uses EXPECT and not ASSERT, so one run reports each index that differs, which shows whether a
// single lane or a whole half is wrong.
void expectSameFloats(const float* a, const float* b, int count, const std::string& what)
{
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(sameFloat(a[i], b[i])) << what << "[" << i << "]: " << a[i] << " vs " << b[i];
}

// Compares what the tick writes, not its inputs. All lanes are compared, including voices outside
// the case's mask, so a stray write to a voice that was not ticked fails too. The memos count as
// results: a path that gets the right increment but leaves another exponent or value behind would
// go wrong at a later hit.
void expectSameWorld(const World& a, const World& b, const std::string& what)
{
    for (int n = 0; n < kOscillators; ++n)
    {
        for (int v = 0; v < kLanes; ++v)
            EXPECT_EQ(a.state.phaseIncrement[n][v], b.state.phaseIncrement[n][v])
                << what << " increment " << n << " voice " << v;
        expectSameFloats(a.state.pitchPower[n].exponent, b.state.pitchPower[n].exponent, kLanes,
                         what + " pitch memo exponent " + std::to_string(n));
        expectSameFloats(a.state.pitchPower[n].value, b.state.pitchPower[n].value, kLanes,
                         what + " pitch memo value " + std::to_string(n));
    }
    for (int f = 0; f < kVoiceFilters; ++f)
    {
        expectSameFloats(a.state.smoothedCutoff[f], b.state.smoothedCutoff[f], kLanes,
                         what + " smoothed cutoff " + std::to_string(f));
        expectSameFloats(a.state.cutoffPower[f].exponent, b.state.cutoffPower[f].exponent, kLanes,
                         what + " cutoff memo exponent " + std::to_string(f));
        expectSameFloats(a.state.cutoffPower[f].value, b.state.cutoffPower[f].value, kLanes,
                         what + " cutoff memo value " + std::to_string(f));
    }
    expectSameFloats(a.voices.glidePitch, b.voices.glidePitch, kLanes, what + " glide pitch");
    // The rows lie one after another in memory, so the table is compared as one run. A reported
    // index i stands for voice i / kModRowSize and slot i % kModRowSize.
    expectSameFloats(&a.exp[0][0], &b.exp[0][0], kMaxVoices * kModRowSize, what + " exp rows");
    expectSameFloats(&a.lin[0][0], &b.lin[0][0], kMaxVoices * kModRowSize, what + " lin rows");
}

void expectSameCalls(const std::vector<FilterCall>& a, const std::vector<FilterCall>& b, const std::string& what)
{
    // ASSERT leaves this function when the counts differ, since the loop below indexes b by the
    // size of a. It does not end the calling test, so callers look at HasFailure() themselves.
    ASSERT_EQ(a.size(), b.size()) << what;
    // Calls are paired by position, so the same calls made in another order fail as well.
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].instance, b[i].instance) << what << " call " << i;
        EXPECT_EQ(a[i].type, b[i].type) << what << " call " << i;
        EXPECT_TRUE(sameFloat(a[i].cutoffHz, b[i].cutoffHz))
            << what << " call " << i << ": " << a[i].cutoffHz << " vs " << b[i].cutoffHz;
        EXPECT_TRUE(sameFloat(a[i].resonance, b[i].resonance)) << what << " call " << i;
        EXPECT_TRUE(sameFloat(a[i].distortion, b[i].distortion)) << what << " call " << i;
    }
}

// How a case sets up its world.
struct TickCase
{
    const char* what;
    float playMode; // "Play Mode" parameter value
    float portMode; // "Port Mode" parameter value
    int32_t gatedVoiceCount;
    // The two masks are independent. With keytrack 0x15 and enabled 0x2B, oscillator 0 is tracked
    // and on, 1, 3 and 5 are on but not tracked, and 2 and 4 are tracked but off.
    uint8_t keytrack; // bit n: oscillator n key tracked
    uint8_t enabled;  // bit n: oscillator n on (A is worked either way)
    uint8_t filterA;
    uint8_t filterB;
    // Bit v stands for voice v. 0xA5C3 ticks voices 0, 1, 6, 7, 8, 10, 13 and 15, which leaves
    // gaps in both halves, and 0x7BDE leaves out 0, 5, 10 and 15.
    uint32_t mask;         // the voices ticked
    float specialShare;    // share of per-voice values replaced by extreme ones
    // At 4.0e5 the step of 20923.67 becomes about 8.4e9, already past 2^32 (about 4.3e9) before
    // ratio and pitch are applied. The negative factor drives it as far the other way.
    float incrementScale;  // factor on the tuned 110 Hz step
};

constexpr float kPoly = 0.0f, kArp = 1.0f;
constexpr float kPortOff = 0.0f, kConstRate = 0.25f, kHeldRate = 0.7f;

// The position of the second entry matters: TicksOnlyTheChosenVoices takes kCases[1] and counts on
// both of its filters being on. New cases are best added at the end, which also leaves the seeds
// of the existing ones unchanged.
const TickCase kCases[] = {
    {"all voices, glide off, plain values", kPoly, kPortOff, 0, 0x3F, 0x3F, 1, 1, 0xFFFF, 0.0f, 1.0f},
    {"all voices, constant rate glide", kPoly, kConstRate, 0, 0x3F, 0x3F, 1, 1, 0xFFFF, 0.0f, 1.0f},
    {"held glide with gated voices", kPoly, kHeldRate, 2, 0x15, 0x2B, 1, 0, 0xFFFF, 0.0f, 1.0f},
    {"held glide without gated voices", kPoly, kHeldRate, 0, 0x3F, 0x3F, 0, 1, 0xFFFF, 0.0f, 1.0f},
    {"arpeggiator glides", kArp, kPortOff, 0, 0x0F, 0x01, 1, 1, 0xFFFF, 0.0f, 1.0f},
    {"mask with gaps", kPoly, kConstRate, 0, 0x3F, 0x3F, 1, 1, 0xA5C3, 0.0f, 1.0f},
    {"one voice in the upper half", kPoly, kConstRate, 0, 0x2A, 0x3F, 1, 1, 0x4000, 0.0f, 1.0f},
    {"lower half only", kPoly, kPortOff, 0, 0x3F, 0x00, 0, 0, 0x00FF, 0.0f, 1.0f},
    {"extreme and non-number values", kPoly, kConstRate, 0, 0x3F, 0x3F, 1, 1, 0xFFFF, 0.3f, 1.0f},
    {"extreme values, mask with gaps", kArp, kPortOff, 0, 0x19, 0x3F, 1, 1, 0x7BDE, 0.5f, 1.0f},
    {"increments saturating", kPoly, kConstRate, 0, 0x3F, 0x3F, 1, 1, 0xFFFF, 0.1f, 4.0e5f},
    {"negative increments saturating", kPoly, kPortOff, 0, 0x3F, 0x3F, 1, 1, 0xFFFF, 0.1f, -4.0e5f},
};

// Fills the world with values of the ranges the engine uses, a share of them replaced by extremes.
void fillWorld(World& w, const TickCase& c, std::mt19937& rng)
{
    // All randomness comes from the generator passed in, so the same seed and case give the same
    // world again. Adding, removing or reordering a draw changes each value drawn after it.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> signedUnit(-1.0f, 1.0f);
    // Zeros of both signs are among the extremes because they compare equal yet differ in bits,
    // and 5000 because it is finite but huge as an exponent of two.
    const float specials[] = {kNaN, kInf, -kInf, 1.0e30f, -1.0e30f, 0.0f, -0.0f, 5000.0f, -5000.0f};
    // The usual value is drawn before the call, as its argument, and the share is tested with a
    // further draw. With a share of 0 the test cannot succeed, since the draw is never below 0.
    auto perVoice = [&](float usual)
    {
        if (unit(rng) < c.specialShare)
            return specials[rng() % (sizeof specials / sizeof specials[0])];
        return usual;
    };

    for (float& p : w.params)
        p = unit(rng);
    // Set after the loop over all parameters, which would otherwise overwrite the modes the case
    // asks for.
    w.params[kPlayModeParam] = c.playMode;
    w.params[kPortModeParam] = c.portMode;
    w.tunedBaseIncrement = 20923.67f * c.incrementScale;
    w.pitchBend = 2.0f * signedUnit(rng);
    w.seqTuneOffset = 0.25f * signedUnit(rng);
    w.seqFilterAOffset = 0.1f * signedUnit(rng);
    w.seqFilterBOffset = 0.1f * signedUnit(rng);
    w.routing.oversampleGain = 0.5f;
    w.routing.filterAActive = c.filterA;
    w.routing.filterBActive = c.filterB;
    w.routing.filterSmoothCoef = 3.0f * unit(rng);
    // Derived from the coefficient, not drawn, so that the two belong together: a coefficient of 0
    // gives a gain of 1, and one of 3 gives 0.25.
    w.routing.filterSmoothGain = 1.0f / (1.0f + w.routing.filterSmoothCoef);
    for (int n = 0; n < kOscillators; ++n)
    {
        // Shifting and masking turns the case's bits into 0 or 1 per oscillator. With enabled 0x01
        // only oscillator 0 is on.
        w.oscillators.oscEnabled[n] = (c.enabled >> n) & 1u;
        w.oscillators.oscKeytrack[n] = (c.keytrack >> n) & 1u;
        w.oscillators.oscRatio[n] = 0.5f + 3.0f * unit(rng);
        w.modulation.vibratoOffset[n] = 0.3f * signedUnit(rng);
        for (int v = 0; v < kLanes; ++v)
            w.modulation.precisionDrift[n][v] = perVoice(0.1f * signedUnit(rng));
    }
    for (int f = 0; f < kVoiceFilters; ++f)
    {
        w.modulation.filterModWheel[f] = 0.2f * unit(rng);
        for (int v = 0; v < kLanes; ++v)
        {
            w.modulation.filterKeytrack[f][v] = perVoice(0.5f + unit(rng));
            w.modulation.filterVelocity[f][v] = perVoice(0.2f * signedUnit(rng));
            w.modulation.filterResonance[f][v] = unit(rng);
            w.modulation.filterDriveAmount[f][v] = unit(rng);
            w.state.smoothedCutoff[f][v] = perVoice(unit(rng));
        }
    }
    // Column 2, which becomes the global pitch lane, is centred on 1 and lies between 0.8 and 1.2.
    // The other columns are centred on 0 and lie between -0.5 and 0.5.
    for (int v = 0; v < kMaxVoices; ++v)
        for (int d = 0; d < kModRowSize; ++d)
            w.destinations[v][d] = perVoice(d == 2 ? 1.0f + 0.2f * signedUnit(rng) : 0.5f * signedUnit(rng));
    for (auto& row : w.multiEnvelope)
        for (float& x : row)
            x = unit(rng);
    for (auto& row : w.envelopeOutput)
        for (float& x : row)
            x = perVoice(unit(rng));
    for (float& a : w.lfoAmount)
        a = unit(rng);
    for (auto& row : w.lfoBipolar)
        for (float& x : row)
            x = perVoice(signedUnit(rng));

    // Glides up, down, at rest and past the note, with zeros of both signs and odd directions.
    const float directions[] = {-1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.5f};
    w.voices.gatedVoiceCount = c.gatedVoiceCount;
    for (int v = 0; v < kLanes; ++v)
    {
        // The six directions repeat over the lanes, so neighbouring voices glide differently and
        // one vector holds several outcomes at once.
        const float direction = directions[v % 6];
        w.voices.glideDirection[v] = direction;
        w.voices.voicePitch[v] = perVoice(signedUnit(rng));
        // The start lies on the side from which the direction leads to the note: with direction 1
        // it is up to 0.3 below, and the rate is positive. Distance and rate are drawn apart, so
        // voices arrive at different times; a distance of 0.05 at a rate of 0.02 is covered in
        // three steps. With direction 0 both are zero.
        w.voices.glidePitch[v] = perVoice(w.voices.voicePitch[v] - direction * 0.3f * unit(rng));
        w.voices.glideRate[v] = direction * 0.02f * unit(rng);
        // Voice 3 gets a note of 0.0f with a glide pitch and rate of -0.0f, and voice 10 the
        // reverse. The values compare equal, so only the bits tell whether a path kept the glide
        // pitch or took the note.
        if (v % 7 == 3)
        {
            // Reaching zero from the other zero's sign.
            w.voices.voicePitch[v] = v % 2 ? 0.0f : -0.0f;
            w.voices.glidePitch[v] = v % 2 ? -0.0f : 0.0f;
            w.voices.glideRate[v] = v % 2 ? -0.0f : 0.0f;
        }
        // Set outright, after the random values, so that these states occur in each case with
        // extremes and not just by chance. Voice 7 has direction 1 and voice 12 has -1, so both
        // ways of gliding meet a note that is NaN, while voice 9 below has the NaN in the glide
        // pitch.
        if (c.specialShare > 0.0f && (v == 7 || v == 12))
            w.voices.voicePitch[v] = kNaN; // a gliding pitch held at a note that is not a number
        if (c.specialShare > 0.0f && v == 9)
            w.voices.glidePitch[v] = kNaN;
    }
}

// Between ticks: some inputs move (memo misses), others stay (hits); the glide moves on its own.
void moveInputs(World& w, int step, std::mt19937& rng)
{
    std::uniform_real_distribution<float> signedUnit(-1.0f, 1.0f);
    // A series of eight ticks goes through the four kinds of change twice. The changes build on
    // the world as it stands, so the worlds compared must both be moved after each tick.
    switch (step % 4)
    {
    case 0: // nothing but the glide and the smoothing move
        break;
    case 1:
        w.pitchBend = 2.0f * signedUnit(rng);
        w.modulation.filterModWheel[0] += 0.01f;
        break;
    case 2:
        for (int n = 0; n < kOscillators; ++n)
            w.modulation.vibratoOffset[n] = 0.3f * signedUnit(rng);
        // Only every third lane of oscillator 1 drifts here, so lanes of the same vector get
        // different changes.
        for (int v = 0; v < kLanes; v += 3)
            w.modulation.precisionDrift[1][v] += 0.001f;
        break;
    case 3:
        // Column 13 is the fine tuning of the first oscillator (kSemiCodes[0] + 1) and changes for
        // odd voices only. The matrix's lanes learn of it at the next spreadRows().
        for (int v = 1; v < kMaxVoices; v += 2)
            w.destinations[v][13] = 0.5f * signedUnit(rng);
        w.params[kFilterBase + kFilterFrequencyOffset] = 0.5f * (1.0f + signedUnit(rng));
        w.seqTuneOffset = 0.25f * signedUnit(rng);
        break;
    }
}

class VoiceControlLanes : public ::testing::TestWithParam<dsp::LaneIsa>
{
};

// Every case's series of ticks, the lanes reading their destinations from the rows or from the
// matrix's lanes.
void expectTicksAsVoiceByVoice(dsp::LaneIsa isa, bool withMatrixLanes)
{
    // The seed goes up with each round and not just with each case, so the 12 cases of 3 rounds
    // run on 36 different worlds.
    uint32_t seed = 1;
    for (const TickCase& c : kCases)
    {
        for (int round = 0; round < 3; ++round, ++seed)
        {
            std::mt19937 rng(seed);
            World voiceByVoice;
            fillWorld(voiceByVoice, c, rng);
            // Copied after filling, so both worlds start from the same bits. The flag set next is
            // the only difference between them.
            World lanes = voiceByVoice;
            lanes.withMatrixLanes = withMatrixLanes;
            for (int step = 0; step < 8; ++step)
            {
                // Done at the start of each tick because moveInputs() may have changed the rows
                // after the last one. Without the matrix's lanes it has no effect on the tick, as
                // inputs() then passes null.
                lanes.spreadRows();
                const std::string what =
                    std::string(c.what) + " round " + std::to_string(round) + " tick " + std::to_string(step);
                // New recorders for each tick, so a mismatch is reported for the tick that caused
                // it and the lists compared stay short.
                RecordingHooks expectedCalls, calls;
                const VoiceControlInputs expectedIn = voiceByVoice.inputs();
                // Ascending voice order is what defines the expected order of the filter calls;
                // the lane tick has to reproduce it even though it works on many voices together.
                for (int v = 0; v < kMaxVoices; ++v)
                    if ((c.mask >> v) & 1u)
                        tickVoiceControl(voiceByVoice.state, voiceByVoice.voices, expectedIn,
                                         {voiceByVoice.exp, voiceByVoice.lin}, expectedCalls, v);
                tickVoiceControlLanes(lanes.state, lanes.voices, lanes.inputs(), {lanes.exp, lanes.lin}, calls,
                                      c.mask, isa);
                expectSameWorld(voiceByVoice, lanes, what);
                expectSameCalls(expectedCalls.calls, calls.calls, what);
                // Stops at the first tick that differs. The state carries over, so later ticks
                // would mostly repeat the same failure under other names.
                if (::testing::Test::HasFailure())
                    return;
                // The generator is seeded again with the same number before the second world
                // moves. Going on with the same generator would give the second world other draws,
                // and the two would part without any fault in the tick.
                std::mt19937 moveRng(seed * 100 + static_cast<uint32_t>(step));
                moveInputs(voiceByVoice, step, moveRng);
                moveRng.seed(seed * 100 + static_cast<uint32_t>(step));
                moveInputs(lanes, step, moveRng);
            }
        }
    }
}

TEST_P(VoiceControlLanes, TicksAsTheVoiceByVoiceTickBitForBit)
{
    const dsp::LaneIsa isa = GetParam();
    // Has to come before any tick on this path: instructions the processor lacks would end the
    // whole test program, not just fail one test. GTEST_SKIP returns from the test body.
    if (!dsp::laneIsaSupported(isa))
        GTEST_SKIP() << dsp::laneIsaName(isa) << " is not run by this processor";
    expectTicksAsVoiceByVoice(isa, false);
}

// Only the lane world reads the matrix's lanes here, and the reference still reads the rows. A
// destination taken from a wrong lane or column therefore shows as a difference.
TEST_P(VoiceControlLanes, TicksFromTheMatrixLanesAsFromTheRows)
{
    const dsp::LaneIsa isa = GetParam();
    if (!dsp::laneIsaSupported(isa))
        GTEST_SKIP() << dsp::laneIsaName(isa) << " is not run by this processor";
    expectTicksAsVoiceByVoice(isa, true);
}

TEST_P(VoiceControlLanes, TicksOnlyTheChosenVoices)
{
    const dsp::LaneIsa isa = GetParam();
    if (!dsp::laneIsaSupported(isa))
        GTEST_SKIP() << dsp::laneIsaName(isa) << " is not run by this processor";
    std::mt19937 rng(77);
    World before;
    fillWorld(before, kCases[1], rng);
    // No voice, the first, the last, the two on either side of the middle (7 and 8), and two masks
    // with only bits above the sixteen voices, which must tick nothing.
    const uint32_t masks[] = {0u, 0x0001u, 0x8000u, 0x0180u, 0x10000u, 0xFFFF0000u};
    for (uint32_t mask : masks)
    {
        // Each mask starts from the same untouched world, so whatever differs from it afterwards
        // was written by this one call.
        World w = before;
        RecordingHooks calls;
        tickVoiceControlLanes(w.state, w.voices, w.inputs(), {w.exp, w.lin}, calls, mask, isa);
        const uint32_t ticked = mask & 0xFFFFu;
        for (int v = 0; v < kLanes; ++v)
        {
            if ((ticked >> v) & 1u)
                continue;
            EXPECT_TRUE(sameFloat(w.voices.glidePitch[v], before.voices.glidePitch[v])) << mask << " voice " << v;
            for (int n = 0; n < kOscillators; ++n)
            {
                EXPECT_EQ(w.state.phaseIncrement[n][v], before.state.phaseIncrement[n][v]) << mask << " voice " << v;
                EXPECT_TRUE(sameFloat(w.state.pitchPower[n].exponent[v], before.state.pitchPower[n].exponent[v]));
            }
            for (int f = 0; f < kVoiceFilters; ++f)
                EXPECT_TRUE(sameFloat(w.state.smoothedCutoff[f][v], before.state.smoothedCutoff[f][v]));
            // Compares bits directly, which is stricter than sameFloat(): even a NaN replaced by
            // another NaN would count as a write.
            for (int s = 0; s < kModRowSize; ++s)
                EXPECT_EQ(std::memcmp(&w.exp[v][s], &before.exp[v][s], sizeof(float)), 0);
        }
        // Both filters are on in kCases[1], so each ticked voice makes two calls: 4 for 0x0180 and
        // 0 for 0xFFFF0000.
        size_t expected = 0;
        for (int v = 0; v < kLanes; ++v)
            expected += ((ticked >> v) & 1u) ? 2u : 0u;
        EXPECT_EQ(calls.calls.size(), expected) << mask;
    }
}

// What a modulation update of the voice before may change of the values every voice's tick reads:
// nothing, the vibrato, a mod wheel term, or a filter LFO amount.
void changeSharedValues(World& w, int voice)
{
    // The kind of change depends only on the voice number, so two worlds taken through the same
    // voices stay alike without a random generator.
    switch (voice % 4)
    {
    case 0:
        break;
    case 1:
        w.modulation.vibratoOffset[voice % kOscillators] += 0.01f;
        break;
    case 2:
        w.modulation.filterModWheel[voice % kVoiceFilters] += 0.02f;
        break;
    case 3:
        // Voices 3 and 11 halve amount 2, and voices 7 and 15 halve amount 3.
        w.lfoAmount[voice % 8 < 4 ? 2 : 3] *= 0.5f;
        break;
    }
    // A vibrato that changes and comes back gives the prepared bits again.
    if (voice == 9)
        w.modulation.vibratoOffset[2] = -w.modulation.vibratoOffset[2];
    // Negating twice restores the exact bits, which adding and subtracting a step might not
    // because of rounding. Voice 9 thus ticks with the changed value and voice 10 with the
    // original one again.
    if (voice == 10)
        w.modulation.vibratoOffset[2] = -w.modulation.vibratoOffset[2];
}

TEST_P(VoiceControlLanes, PreparedTicksTakenInVoiceOrderAsTheVoiceByVoiceTicks)
{
    const dsp::LaneIsa isa = GetParam();
    if (!dsp::laneIsaSupported(isa))
        GTEST_SKIP() << dsp::laneIsaName(isa) << " is not run by this processor";
    uint32_t seed = 500;
    for (const TickCase& c : kCases)
        for (bool sharedMoves : {false, true})
        {
            const std::string what = std::string(c.what) + (sharedMoves ? ", shared values move" : "");
            std::mt19937 rng(seed++);
            World voiceByVoice;
            fillWorld(voiceByVoice, c, rng);
            World prepared = voiceByVoice;
            prepared.withMatrixLanes = true;
            // Once is enough here, since changeSharedValues() leaves the rows alone. It must come
            // before the preparation, which reads the lanes.
            prepared.spreadRows();
            RecordingHooks expectedCalls, calls;
            PreparedVoiceTicks ticks;
            // Works for all voices of the mask ahead of time, from the values as they are now.
            // When shared values move later, the prepared results of the voices still to come rest
            // on old inputs, and the final comparison shows whether taking them allows for that.
            prepareVoiceTicks(ticks, prepared.state, prepared.voices, prepared.inputs(),
                              {prepared.exp, prepared.lin}, c.mask, isa);
            EXPECT_TRUE(calls.calls.empty()) << what;
            for (int v = 0; v < kMaxVoices; ++v)
            {
                // Comes before the mask test, so a voice that is skipped still changes the values
                // for those after it, in both worlds alike.
                if (sharedMoves)
                {
                    changeSharedValues(voiceByVoice, v);
                    changeSharedValues(prepared, v);
                }
                if (!((c.mask >> v) & 1u))
                    continue;
                tickVoiceControl(voiceByVoice.state, voiceByVoice.voices, voiceByVoice.inputs(),
                                 {voiceByVoice.exp, voiceByVoice.lin}, expectedCalls, v);
                // The inputs are passed again with each voice, because they may have changed since
                // the preparation.
                tickPreparedVoice(ticks, prepared.state, prepared.voices, prepared.inputs(),
                                  {prepared.exp, prepared.lin}, calls, v);
            }
            // No voice may be left marked as prepared once each one in the mask has been taken.
            // The check with voice 5 below relies on this.
            EXPECT_EQ(ticks.voices, 0u) << what;
            expectSameWorld(voiceByVoice, prepared, what);
            expectSameCalls(expectedCalls.calls, calls.calls, what);
            if (::testing::Test::HasFailure())
                return;
            // A voice that was not prepared ticks as usual.
            World plain = prepared;
            // The copy above is made before either tick, so both start from the same state. Voice
            // 5 is now unprepared in each case: its prepared tick was either taken in the loop or,
            // as with the masks 0xA5C3 and 0x4000, never made.
            RecordingHooks plainCalls, usualCalls;
            tickPreparedVoice(ticks, prepared.state, prepared.voices, prepared.inputs(),
                              {prepared.exp, prepared.lin}, plainCalls, 5);
            tickVoiceControl(plain.state, plain.voices, plain.inputs(), {plain.exp, plain.lin}, usualCalls,
                             5);
            expectSameWorld(plain, prepared, what + ", unprepared voice");
            expectSameCalls(usualCalls.calls, plainCalls.calls, what + ", unprepared voice");
        }
}

// Each path is listed whatever the processor, and those it cannot run show up as skipped instead
// of going missing. The scalar path is tested as well, as it too goes through the lane functions.
INSTANTIATE_TEST_SUITE_P(Paths, VoiceControlLanes,
                         ::testing::Values(dsp::LaneIsa::Scalar, dsp::LaneIsa::Avx2, dsp::LaneIsa::Avx512),
                         testing_support::lanePathName);
} // namespace
