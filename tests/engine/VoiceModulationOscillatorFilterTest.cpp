// The voices' 128-sample modulation update: the oscillators' vibrato, shaping, feedback and symmetry
// warp, the filters' tracking, drive and resonance, and what non-finite modulation leaves.

#include "tests/engine/VoiceModulationRig.h"

using namespace vmodtest;

// ---------------------------------------------------------------------------------------------
// Oscillators

TEST(VoiceModulationOscillator, ShapingAndFeedbackDepths)
{
    // Both amounts are knob + destination + 2 x global - 1, limited to 0..1: knob 0.3 with global
    // 0.75 gives 0.3 + 0.5 = 0.8, and with global 0.25 it gives -0.2, held at 0. NaN has to end at
    // 0 as well.
    const struct
    {
        const char* what;
        float global;
        float knob;
        float destination;
        float expected; // 0..1 before the feedback scale
    } cases[] = {
        {"knob alone", 0.5f, 0.3f, 0.0f, 0.3f},
        {"global offset up", 0.75f, 0.3f, 0.0f, 0.8f},
        {"global offset down", 0.25f, 0.3f, 0.0f, 0.0f},
        {"destination adds", 0.5f, 0.3f, 0.25f, 0.55f},
        {"limited at 1", 1.0f, 0.9f, 0.0f, 1.0f},
        {"negative destination", 0.5f, 0.3f, -0.1f, 0.2f},
        {"NaN destination gives 0", 0.5f, 0.3f, kNaN, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int n = 0; n < kOscillators; ++n)
        {
            Rig rig;
            const int v = 2;
            rig.params[kGlobalShaping] = c.global;
            rig.params[kGlobalFeedback] = c.global;
            rig.params[kShapingFirst + n] = c.knob;
            rig.params[kFeedbackFirst + n] = c.knob;
            rig.rows.shape[n][v] = c.destination;
            rig.rows.feedback[n][v] = c.destination;
            rig.tick(v);
            EXPECT_NEAR(rig.state.shapingAmount[n], c.expected, 1e-6) << n;
            // Feedback is scaled by 0.16 x 4096 = 655.36, so 0.3 becomes 196.608. It is kept per
            // voice, so the next voice must stay at 0; the shaping amount has no voice index.
            EXPECT_NEAR(rig.state.feedbackAmount[n][v], c.expected * 0.16 * 4096, 1e-3) << n;
            EXPECT_EQ(rig.state.feedbackAmount[n][v + 1], 0.0f);
        }
    }
}

// Either condition sets the flag: feedback above 0, or an algorithm that modulates this
// oscillator. With algorithm 8 and no feedback, B is active and C is not. A code past the table
// counts as giving B to F no FM input.
TEST(VoiceModulationOscillator, FeedbackActiveWithFeedbackOrAnFmInput)
{
    // Algorithm codes: 0 "#1 ABCDEF" modulates nothing; 8 "#9 A-B CDEF" modulates B; 25 "#26
    // A-B-C-D-E-F" modulates B-F; codes past the table play A alone.
    const struct
    {
        const char* what;
        int algorithm;
        int osc;
        float feedback;
        uint8_t expected;
    } cases[] = {
        {"feedback 0 with FM input stays active", 8, 1, 0.0f, 1},
        {"feedback 0 without FM input is off", 8, 2, 0.0f, 0},
        {"feedback makes it active", 0, 0, 0.1f, 1},
        {"nothing at all", 0, 3, 0.0f, 0},
        {"the last oscillator of a chain", 25, 5, 0.0f, 1},
        {"the head of a chain", 25, 0, 0.0f, 0},
        {"a code past the table modulates nothing", 99, 1, 0.0f, 0},
        {"a code past the table with feedback", 99, 4, 0.5f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.routing.fmAlgorithm = c.algorithm;
        rig.params[kFeedbackFirst + c.osc] = c.feedback;
        // 7 is neither possible result, so the check also fails if the tick leaves the flag
        // unwritten.
        rig.state.feedbackActive[c.osc][9] = 7;
        rig.tick(9);
        EXPECT_EQ(rig.state.feedbackActive[c.osc][9], c.expected);
    }
}

// The slopes give both sides of the breakpoint half the range: slopeLow x s and slopeHigh x (1 -
// s) are both 0.5. Keeping s within 0.01..0.99 holds them to 50 at the most and rules out a
// division by zero. PWM Amount 0.5 gives pwm 0.25; an LFO at 0.8 then moves the centre to 0.7 and
// s to 0.7 x 0.98 + 0.01 = 0.696.
TEST(VoiceModulationOscillator, SymmetryWarpBreakpointAndSlopes)
{
    // s = (sym + pwm x LFO) x 0.98 + 0.01 within 0.01..0.99, sym = clamp01(smoothed - 1 + 2 "Global
    // Sym" + "Sym A"), pwm = clamp01(0.5 "PWM Amount" + 0.5 "PWM A").
    const struct
    {
        const char* what;
        float smoothed;
        float globalSym;
        float symDest;
        // With both PWM inputs at 0 the LFO has no effect: the first case has an output of 0.7 and
        // still expects the centre.
        float pwmAmount;
        float pwmDest;
        float lfo;
        double s;
    } cases[] = {
        {"centre without modulation", 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.7f, 0.5},
        {"symmetry 0", 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.01},
        {"symmetry 1", 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.99},
        {"global sym down to the end", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.01},
        {"global sym a quarter up", 0.5f, 0.625f, 0.0f, 0.0f, 0.0f, 0.0f, 0.75 * 0.98 + 0.01},
        {"sym destination", 0.3f, 0.5f, 0.1f, 0.0f, 0.0f, 0.0f, 0.4 * 0.98 + 0.01},
        {"PWM with the LFO up", 0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.8f, (0.5 + 0.25 * 0.8) * 0.98 + 0.01},
        {"PWM with the LFO down", 0.5f, 0.5f, 0.0f, 0.5f, 0.0f, -0.8f, (0.5 - 0.25 * 0.8) * 0.98 + 0.01},
        {"PWM destination", 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 0.75 * 0.98 + 0.01},
        {"full PWM past the top is held", 0.5f, 0.5f, 0.0f, 1.0f, 0.0f, 1.5f, 0.99},
        {"full PWM past the bottom is held", 0.5f, 0.5f, 0.0f, 1.0f, 1.0f, -1.0f, 0.01},
        {"NaN LFO output gives the lowest", 0.5f, 0.5f, 0.0f, 0.5f, 0.0f, kNaN, 0.01},
        {"NaN symmetry destination", 0.5f, 0.5f, kNaN, 0.0f, 0.0f, 0.0f, 0.01},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Oscillators A and B are covered, driven by LFOs 0 and 1 in that order. The other
        // oscillator gets clearly different symmetry, PWM and LFO values, so a mix-up shows.
        for (int n = 0; n < 2; ++n)
        {
            Rig rig;
            const int v = 14;
            const int other = 1 - n;
            rig.in.smoothedSymmetry[n] = c.smoothed;
            rig.in.smoothedSymmetry[other] = 0.9f;
            rig.params[kGlobalSym] = c.globalSym;
            rig.params[kPwmAmountFirst + n] = c.pwmAmount;
            rig.params[kPwmAmountFirst + other] = 1.0f;
            rig.rows.symmetry[n][v] = c.symDest;
            rig.rows.pwm[n][v] = c.pwmDest;
            rig.lfos.bipolarOut[n][v] = c.lfo; // LFO "PWM A" / "PWM B"
            rig.lfos.bipolarOut[other][v] = -0.6f;
            rig.tick(v);
            EXPECT_NEAR(rig.state.pdBreakpoint[n][v], c.s * 4095.99, 2e-3) << n;
            EXPECT_NEAR(rig.state.pdSlopeLow[n][v], 0.5 / c.s, 0.5 / c.s * 1e-5) << n;
            EXPECT_NEAR(rig.state.pdSlopeHigh[n][v], 0.5 / (1 - c.s), 0.5 / (1 - c.s) * 1e-5) << n;
        }
    }
}

TEST(VoiceModulationOscillator, TheDocumentedSymmetryFigures)
{
    const struct
    {
        float smoothed;
        float breakpoint;
        float slopeLow;
        float slopeHigh;
    } cases[] = {{0.5f, 2047.995f, 1.0f, 1.0f},
                 {0.0f, 40.9599f, 50.0f, 0.50505f},
                 {1.0f, 4055.0301f, 0.50505f, 50.0f}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.in.smoothedSymmetry[0] = c.smoothed;
        rig.tick(0);
        EXPECT_NEAR(rig.state.pdBreakpoint[0][0], c.breakpoint, 1e-3) << c.smoothed;
        EXPECT_NEAR(rig.state.pdSlopeLow[0][0], c.slopeLow, 1e-4) << c.smoothed;
        EXPECT_NEAR(rig.state.pdSlopeHigh[0][0], c.slopeHigh, 1e-4) << c.smoothed;
    }
}

// The product comes from the vibrato slot of the ticked voice, as in 0.5 x 0.8 = 0.4. The voice
// before it and the tremolo slot hold other values to catch a wrong index, and oscillator 4, being
// off, has to keep its 0.3.
TEST(VoiceModulationOscillator, VibratoIsTheVibratoLfoTimesItsAmountForEveryOscillator)
{
    const struct
    {
        float amount;
        float output;
    } cases[] = {{0.5f, 0.8f}, {1.0f, -1.0f}, {0.0f, 0.9f}, {0.25f, -0.5f}};
    for (const auto& c : cases)
    {
        Rig rig;
        const int v = 11;
        rig.oscillators.oscEnabled[4] = 0;
        rig.values.vibratoOffset[4] = 0.3f;
        rig.lfos.amount[kLfoSlotVibrato] = c.amount;
        rig.lfos.bipolarOut[kLfoSlotVibrato][v] = c.output;
        rig.lfos.bipolarOut[kLfoSlotVibrato][v - 1] = 0.33f;
        rig.lfos.amount[kLfoSlotTremolo] = 1.0f;
        rig.lfos.bipolarOut[kLfoSlotTremolo][v] = 0.77f;
        rig.tick(v);
        for (int n = 0; n < kOscillators; ++n)
            EXPECT_EQ(rig.values.vibratoOffset[n], n == 4 ? 0.3f : c.amount * c.output) << n;
    }
}

// The first tick stores results for 0.6, then oscillators 0 and 5 go off and the knobs move to
// 0.2. The second tick must leave those two at 0.6 x 655.36 = 393.216 and bring the others to
// 131.072. Unlike with the control tick's phase increment, A is no exception here.
TEST(VoiceModulationOscillator, AnOscillatorThatIsOffKeepsItsValues)
{
    Rig rig;
    const int v = 0;
    for (int n = 0; n < kOscillators; ++n)
        rig.params[kFeedbackFirst + n] = rig.params[kShapingFirst + n] = 0.6f;
    rig.tick(v);
    rig.oscillators.oscEnabled[0] = 0;
    rig.oscillators.oscEnabled[5] = 0;
    for (int n = 0; n < kOscillators; ++n)
        rig.params[kFeedbackFirst + n] = rig.params[kShapingFirst + n] = 0.2f;
    rig.in.smoothedSymmetry[0] = rig.in.smoothedSymmetry[1] = 0.0f;
    rig.lfos.amount[kLfoSlotVibrato] = 1.0f;
    rig.lfos.bipolarOut[kLfoSlotVibrato][v] = 0.5f;
    rig.tick(v);
    for (int n = 0; n < kOscillators; ++n)
    {
        const bool off = n == 0 || n == 5;
        EXPECT_NEAR(rig.state.shapingAmount[n], off ? 0.6f : 0.2f, 1e-6) << n;
        EXPECT_NEAR(rig.state.feedbackAmount[n][v], (off ? 0.6f : 0.2f) * 655.36f, 1e-3) << n;
        // The vibrato amount was not yet set in the first tick, so the two oscillators that are
        // off hold 0.
        EXPECT_EQ(rig.values.vibratoOffset[n], off ? 0.0f : 0.5f) << n;
    }
    EXPECT_NEAR(rig.state.pdBreakpoint[0][v], 2047.995f, 1e-3); // A kept its centre
    EXPECT_NEAR(rig.state.pdBreakpoint[1][v], 40.9599f, 1e-3);  // B followed the symmetry
}

// These values have no voice index, so a tick overwrites what the previous voice left, and the
// order of the ticks decides the result. Voice 4 gives a shaping of 0.3 + 0.5 = 0.8, then voice 9
// gives 0.3 - 0.1 = 0.2.
TEST(VoiceModulationOscillator, SharedValuesHoldTheVoiceUpdatedLast)
{
    Rig rig;
    rig.rows.shape[2][4] = 0.5f;
    rig.rows.shape[2][9] = -0.1f;
    rig.params[kShapingFirst + 2] = 0.3f;
    rig.lfos.amount[kLfoSlotVibrato] = 1.0f;
    rig.lfos.bipolarOut[kLfoSlotVibrato][4] = 0.2f;
    rig.lfos.bipolarOut[kLfoSlotVibrato][9] = -0.4f;
    rig.params[kFilterModulation[0]] = 1.0f;
    rig.tick(4);
    EXPECT_FLOAT_EQ(rig.state.shapingAmount[2], 0.8f);
    EXPECT_FLOAT_EQ(rig.values.vibratoOffset[2], 0.2f);
    rig.in.modWheelSmoothed = 0.5f;
    rig.tick(9);
    EXPECT_FLOAT_EQ(rig.state.shapingAmount[2], 0.2f);
    EXPECT_FLOAT_EQ(rig.values.vibratoOffset[2], -0.4f);
    EXPECT_FLOAT_EQ(rig.values.filterModWheel[0], 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Filters

TEST(VoiceModulationFilter, KeyVelocityAndModWheelTracking)
{
    // The knobs are bipolar around 0.5, with depth = 2 x knob - 1. Key tracking is a factor, so
    // its neutral value is 1, while the velocity and wheel terms are offsets and neutral at 0.
    const struct
    {
        const char* what;
        float keytracking;
        float pitch;
        float velocityKnob;
        float velocity;
        float modulationKnob;
        float wheel;
        // This is 2^(depth x pitch) with the pitch in octaves: depth 0.5 at pitch 0.5 gives
        // 2^0.25, and depth 1 at pitch -2 gives 0.25.
        double keytrack;
        // Depth x (velocity - 0.5), so a middle velocity changes nothing and a soft 0.1 at full
        // depth gives -0.4.
        double velocityTerm;
        // Depth x wheel, with no centre to subtract: knob 0.25 has depth -0.5, and a full wheel
        // gives -0.5.
        double wheelTerm;
    } cases[] = {
        {"centre knobs track nothing", 0.5f, 2.0f, 0.5f, 1.0f, 0.5f, 1.0f, 1.0, 0.0, 0.0},
        {"full key tracking an octave up", 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 2.0, 0.0, 0.0},
        {"full key tracking two octaves down", 1.0f, -2.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.25, 0.0, 0.0},
        {"inverse key tracking", 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5, 0.0, 0.0},
        {"three quarter key tracking", 0.75f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, std::pow(2.0, 0.25), 0.0, 0.0},
        {"velocity up", 0.5f, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f, 1.0, 0.5, 0.0},
        {"velocity inverted", 0.5f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0, -0.5, 0.0},
        {"soft velocity lowers", 0.5f, 0.0f, 1.0f, 0.1f, 0.5f, 0.0f, 1.0, -0.4, 0.0},
        {"mod wheel up", 0.5f, 0.0f, 0.5f, 0.5f, 1.0f, 0.6f, 1.0, 0.0, 0.6},
        {"mod wheel inverted", 0.5f, 0.0f, 0.5f, 0.5f, 0.25f, 1.0f, 1.0, 0.0, -0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int f = 0; f < 2; ++f)
        {
            Rig rig;
            const int v = 7;
            const int other = 1 - f;
            rig.voices.voicePitch[v] = c.pitch;
            rig.voices.velocityCurveValue[v] = c.velocity;
            rig.in.modWheelSmoothed = c.wheel;
            rig.params[kFilterKeytracking[f]] = c.keytracking;
            rig.params[kFilterVelocity[f]] = c.velocityKnob;
            rig.params[kFilterModulation[f]] = c.modulationKnob;
            // The other filter's knobs stay at the centre.
            rig.tick(v);
            EXPECT_NEAR(rig.values.filterKeytrack[f][v], c.keytrack, c.keytrack * 1e-6) << f;
            EXPECT_NEAR(rig.values.filterVelocity[f][v], c.velocityTerm, 1e-6) << f;
            EXPECT_NEAR(rig.values.filterModWheel[f], c.wheelTerm, 1e-6) << f;
            EXPECT_EQ(rig.values.filterKeytrack[other][v], 1.0f) << f;
            EXPECT_EQ(rig.values.filterVelocity[other][v], 0.0f) << f;
            EXPECT_EQ(rig.values.filterModWheel[other], 0.0f) << f;
            // 0 instead of the neutral 1 tells that the next voice's key scale was not written at
            // all, whereas the other filter of the ticked voice was worked and came out neutral.
            EXPECT_EQ(rig.values.filterKeytrack[f][v + 1], 0.0f) << f;
        }
    }
}

// The limit acts on d before the power, so the drive runs from 0 to 63 and is far from linear: d =
// 0.5 gives 2^3 - 1 = 7. The distortion destination counts twice, so 0.25 + 2 x 0.125 = 0.5, but
// the Q destination once, so 0.3 + 0.25 = 0.55.
TEST(VoiceModulationFilter, DriveFromDistortionAndResonanceFromQ)
{
    // d = clamp01(2 "Dist" - 1 + knob + 2 "Global Filter Distort"), drive = 2^(6 d) - 1;
    // resonance = clamp01("Q" - 1 + knob + 2 "Global Filter Q").
    const struct
    {
        const char* what;
        float distortion;
        float distDest;
        float globalDistort;
        float resonance;
        float qDest;
        float globalQ;
        double d;
        double q;
    } cases[] = {
        {"distortion 0 gives drive 0", 0.0f, 0.0f, 0.5f, 0.3f, 0.0f, 0.5f, 0.0, 0.3},
        {"distortion 1 gives drive 63", 1.0f, 0.0f, 0.5f, 0.3f, 0.0f, 0.5f, 1.0, 0.3},
        {"distortion half gives drive 7", 0.5f, 0.0f, 0.5f, 0.3f, 0.0f, 0.5f, 0.5, 0.3},
        {"the destination counts twice", 0.25f, 0.125f, 0.5f, 0.3f, 0.0f, 0.5f, 0.5, 0.3},
        {"the global offset", 0.25f, 0.0f, 0.625f, 0.3f, 0.0f, 0.5f, 0.5, 0.3},
        {"drive limited at 63", 0.9f, 0.5f, 0.5f, 0.3f, 0.0f, 0.5f, 1.0, 0.3},
        {"drive limited at 0", 0.1f, -0.5f, 0.5f, 0.3f, 0.0f, 0.5f, 0.0, 0.3},
        {"the Q destination counts once", 0.0f, 0.0f, 0.5f, 0.3f, 0.25f, 0.5f, 0.0, 0.55},
        {"the global Q offset", 0.0f, 0.0f, 0.5f, 0.3f, 0.0f, 0.25f, 0.0, 0.0},
        {"resonance limited at 1", 0.0f, 0.0f, 0.5f, 0.8f, 0.0f, 0.75f, 0.0, 1.0},
        {"NaN destinations give 0", 0.5f, kNaN, 0.5f, 0.5f, kNaN, 0.5f, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int f = 0; f < 2; ++f)
        {
            Rig rig;
            // 15 is the last voice in a filter's block of 16, so the neighbour check below looks
            // at v - 1; for filter A, v + 1 would be filter B's voice 0.
            const int v = 15;
            const int other = 1 - f;
            rig.params[kFilterDistortion[f]] = c.distortion;
            rig.params[kFilterDistortion[other]] = 0.75f;
            rig.params[kFilterResonance[f]] = c.resonance;
            rig.params[kFilterResonance[other]] = 0.2f;
            rig.params[kGlobalFilterDistort] = c.globalDistort;
            rig.params[kGlobalFilterQ] = c.globalQ;
            rig.rows.filterDist[f][v] = c.distDest;
            rig.rows.filterQ[f][v] = c.qDest;
            rig.tick(v);
            const double drive = std::pow(2.0, 6.0 * c.d) - 1.0;
            // The added 1 makes the tolerance relative to 2^(6 d) and keeps it above zero when the
            // drive is 0.
            EXPECT_NEAR(rig.state.filterDrive[f * 16 + v], drive, 1e-4 * (drive + 1)) << f;
            EXPECT_NEAR(rig.values.filterDriveAmount[f][v], c.d, 1e-6) << f;
            EXPECT_NEAR(rig.values.filterResonance[f][v], c.q, 1e-6) << f;
            EXPECT_EQ(rig.state.filterDrive[f * 16 + v - 1], 0.0f) << f;
        }
    }
}

// One tick has to fill both blocks of filterDrive, at index 2 and at 16 + 2. A distortion of 1/3
// gives 2^2 - 1 = 3.
TEST(VoiceModulationFilter, BothFiltersAreComputedAtEveryUpdate)
{
    Rig rig;
    const int v = 2;
    rig.params[kFilterDistortion[0]] = 1.0f;
    rig.params[kFilterDistortion[1]] = 1.0f / 3.0f;
    rig.tick(v);
    EXPECT_FLOAT_EQ(rig.state.filterDrive[v], 63.0f);
    EXPECT_FLOAT_EQ(rig.state.filterDrive[16 + v], 3.0f);
}

TEST(VoiceModulationFilter, KeyScalingAndDriveFollowEveryChangeOfTheirInputs)
{
    // The powers are reused while their inputs stay; each update must still give the formula's
    // value for the inputs it sees, also when they return to an earlier value or to zero.
    const struct
    {
        // Entries 1 and 2 repeat a pair; entries 3 and 4 leave it and come back. -0.0 compares
        // equal to 0.0 and must give the factor 1 too. NaN is unequal even to itself, so comparing
        // inputs cannot tell that it stayed, and the drive in the same step must still be 63.
        float pitch;
        float distortion;
    } steps[] = {{0.0f, 0.0f},  {1.5f, 0.5f}, {1.5f, 0.5f}, {-2.0f, 0.25f}, {1.5f, 0.5f},
                 {-0.0f, 0.0f}, {kNaN, 1.0f}, {kNaN, 1.0f}, {0.75f, 0.125f}};
    for (int f = 0; f < 2; ++f)
    {
        // One Rig serves the whole sequence, since reuse spans ticks; a new Rig per step would
        // start without an earlier input to reuse.
        Rig rig;
        const int v = 9;
        rig.params[kFilterKeytracking[f]] = 1.0f;
        for (size_t i = 0; i < std::size(steps); ++i)
        {
            SCOPED_TRACE(testing::Message() << "filter " << f << " step " << i);
            rig.voices.voicePitch[v] = steps[i].pitch;
            rig.params[kFilterDistortion[f]] = steps[i].distortion;
            rig.tick(v);
            // The power is worked in double and then narrowed because the checks ask for exact
            // equality. The drive takes off its 1 after the narrowing, so the order of the
            // roundings matters.
            const float keytrack = static_cast<float>(std::pow(2.0, static_cast<double>(steps[i].pitch)));
            const float drive = static_cast<float>(std::pow(2.0, 6.0 * steps[i].distortion)) - 1.0f;
            // A NaN pitch passes through the key scale, and EXPECT_EQ would fail on NaN even when
            // the result is right.
            if (std::isnan(keytrack))
                EXPECT_TRUE(std::isnan(rig.values.filterKeytrack[f][v]));
            else
                EXPECT_EQ(rig.values.filterKeytrack[f][v], keytrack);
            EXPECT_EQ(rig.state.filterDrive[f * 16 + v], drive);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Non-finite inputs

TEST(VoiceModulationRobustness, NaNModulationLeavesEveryBoundedOutputFinite)
{
    // NaN enters through the destinations, LFO outputs 0 and 1 and A's smoothed symmetry. The
    // limited outputs must turn it into a fixed value; the key scale is not checked here, as a NaN
    // pitch passes through it.
    Rig rig;
    const int v = 9;
    rig.destinations[v][kDestDryPan] = kNaN;
    for (int n = 0; n < kOscillators; ++n)
        rig.rows.shape[n][v] = rig.rows.feedback[n][v] = kNaN;
    for (int i = 0; i < 2; ++i)
    {
        rig.rows.pwm[i][v] = rig.rows.symmetry[i][v] = kNaN;
        rig.rows.filterQ[i][v] = rig.rows.filterDist[i][v] = rig.rows.filterPan[i][v] =
            rig.rows.filterVol[i][v] = kNaN;
        rig.lfos.bipolarOut[i][v] = kNaN;
    }
    rig.in.smoothedSymmetry[0] = kNaN;
    rig.in.modWheelSmoothed = 0.5f;
    // The pan smoothing carries its state from tick to tick, so a NaN that got in once would stay
    // there. Repeated ticks feed the state back before it is checked.
    for (int t = 0; t < 3; ++t)
        rig.tick(v);
    auto finite = [](float x) { return std::isfinite(x); };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(finite(rig.state.panSmoothState[i])) << i;
    for (const float* row :
         {rig.state.dryPanLeft, rig.state.dryPanRight, rig.state.filterAPanLeft, rig.state.filterAPanRight,
          rig.state.filterBPanLeft, rig.state.filterBPanRight, rig.state.dryGainLeft, rig.state.dryGainRight})
        EXPECT_TRUE(finite(row[v]));
    for (int n = 0; n < kOscillators; ++n)
    {
        // Exactly 0, not merely finite: NaN has to fall to the lower limit of 0..1, which the
        // feedback scale leaves at 0.
        EXPECT_EQ(rig.state.shapingAmount[n], 0.0f) << n;
        EXPECT_EQ(rig.state.feedbackAmount[n][v], 0.0f) << n;
    }
    for (int n = 0; n < 2; ++n)
    {
        // With s at its lower limit the breakpoint is 40.9599 and the slopes are 50 and about
        // 0.505.
        EXPECT_FLOAT_EQ(rig.state.pdBreakpoint[n][v], 0.01f * 4095.99f) << n;
        EXPECT_TRUE(finite(rig.state.pdSlopeLow[n][v]) && finite(rig.state.pdSlopeHigh[n][v])) << n;
    }
    for (int f = 0; f < 2; ++f)
    {
        // A NaN volume has to silence the filter's output, and a NaN distortion ends at d = 0,
        // where the drive is 2^0 - 1 = 0.
        EXPECT_EQ(rig.state.filterOutLevel[f * 16 + v], 0.0f) << f;
        EXPECT_EQ(rig.state.filterDrive[f * 16 + v], 0.0f) << f;
        EXPECT_EQ(rig.values.filterResonance[f][v], 0.0f) << f;
        EXPECT_EQ(rig.values.filterDriveAmount[f][v], 0.0f) << f;
    }
}
