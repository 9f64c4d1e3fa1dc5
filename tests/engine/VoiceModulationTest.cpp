// The voices' 128-sample modulation update: the order of the steps it hands to the other
// modulators, the pitch drift, the envelope speed hand-over, and the volumes and pans.

#include "tests/engine/VoiceModulationRig.h"

#include <cstring>

using namespace vmodtest;

// ---------------------------------------------------------------------------------------------
// Order of the steps

TEST(VoiceModulationOrder, MultiEnvelopesDriftDrawsMatrixLfosAndStepSeqsRunInThisOrder)
{
    Rig rig;
    const int v = 6;
    // Multi-envelope 1 stays off, so the log must skip it: a loop that ignored the flags would
    // record four advances instead of three.
    rig.mEnvInUse[0] = rig.mEnvInUse[2] = rig.mEnvInUse[3] = 1;
    // Oscillator B gets the same 0.99 phase as A and D below, but because it is off it must not
    // step, so two draws are expected and not three.
    rig.oscillators.oscEnabled[1] = 0;
    // With equal minimum and maximum the rate is 0.02 whatever the random value is: 0.99 + 0.02 =
    // 1.01 wraps, while an oscillator starting at 0 only reaches 0.02.
    rig.routing.precisionMinRate = rig.routing.precisionMaxRate = 0.02f;
    // A, B (off) and D are about to wrap; the others are not.
    for (int n : {0, 1, 3})
        rig.state.precisionPhase[n][v] = 0.99f;
    // The matrix rewrites the use flags: the multi-envelopes ran on the old ones, the Step Seqs run
    // on the new ones.
    rig.hooks.onMatrix = [&](int)
    {
        // The flags are swapped rather than just cleared. Reading the multi-envelope flags after
        // the matrix would log envelope 1 alone, and reading the Step Seq flags before it would
        // log no Step Seq at all.
        rig.mEnvInUse[0] = rig.mEnvInUse[2] = rig.mEnvInUse[3] = 0;
        rig.mEnvInUse[1] = 1;
        rig.stepSeqInUse[0] = rig.stepSeqInUse[2] = 1;
    };
    rig.tick(v);
    // The draw hook receives no voice or oscillator, so its events carry -1 for both. The log
    // fixes how many draws happen and that they come before the matrix, not which oscillator
    // asked.
    const std::vector<Event> expected = {
        {Kind::MultiEnvelope, v, 0}, {Kind::MultiEnvelope, v, 2}, {Kind::MultiEnvelope, v, 3},
        {Kind::Draw, -1, -1},        {Kind::Draw, -1, -1},        {Kind::Matrix, v, -1},
        {Kind::Lfos, v, -1},         {Kind::StepSeq, v, 0},       {Kind::StepSeq, v, 2}};
    // Comparing whole vectors checks the order and also that no further hook call slipped in.
    EXPECT_EQ(rig.hooks.log, expected);
}

TEST(VoiceModulationOrder, WithNothingInUseOnlyTheMatrixAndTheLfosRun)
{
    Rig rig;
    rig.tick(0);
    // The matrix and the LFO step have no use flag in the inputs, so they are expected even for an
    // idle voice. No draw appears because no phase passes 1 in this single update.
    const std::vector<Event> expected = {{Kind::Matrix, 0, -1}, {Kind::Lfos, 0, -1}};
    EXPECT_EQ(rig.hooks.log, expected);
}

TEST(VoiceModulationOrder, AVoiceOutsideTheSixteenChangesNothing)
{
    // -1 and 16 are the nearest indices outside 0..15. The per-voice arrays are indexed directly
    // by voice, so the range check has to come before the first hook and the first write.
    for (int voice : {-1, 16, 1000})
    {
        Rig rig;
        rig.mEnvInUse[0] = 1;
        rig.tick(voice);
        EXPECT_TRUE(rig.hooks.log.empty()) << voice;
        // 1.0 is the smoother's starting value, the centre on its 0..2 scale.
        EXPECT_EQ(rig.state.panSmoothState[0], 1.0f);
        EXPECT_EQ(rig.state.shapingAmount[0], 0.0f);
    }
}

TEST(VoiceModulationOrder, DestinationValuesAreReadAfterTheMatrixAndLfoOutputsAfterTheLfos)
{
    Rig rig;
    const int v = 4;
    // What stands before the update would give other results.
    rig.destinations[v][kDestDryVolume] = 5.0f;
    // Stale and fresh values are chosen to give clearly different results: the old 0.4 would make
    // the shaping 0.5 + 0.4 = 0.9 instead of 0.25, and the old dry destination 5 would make the
    // dry volume (1 + 5) x 0.5 = 3 instead of 1.
    rig.rows.shape[0][v] = 0.4f;
    rig.rows.envSpeed[2][v] = 3.0f;
    rig.lfos.amount[kLfoSlotVibrato] = 0.1f;
    rig.lfos.bipolarOut[kLfoSlotVibrato][v] = 0.1f;
    // The sign matters here: a stale +1 would push the symmetry to the upper end, the fresh -1
    // pushes it to the lower one.
    rig.lfos.bipolarOut[kLfoSlotPwmA][v] = 1.0f;
    rig.params[kPwmAmountFirst] = 1.0f;
    rig.params[kShapingFirst] = 0.5f;
    float envelopeSpeedAtLfos = 0;
    rig.hooks.onMatrix = [&](int voice)
    {
        rig.destinations[voice][kDestDryVolume] = 1.0f;
        rig.rows.shape[0][voice] = -0.25f;
        rig.rows.envSpeed[2][voice] = 0.5f;
    };
    rig.hooks.onLfos = [&](int voice)
    {
        // Sampled inside the LFO hook to pin the hand-over between two steps: 0.5 means the speed
        // was copied after the matrix replaced 3.0 and before the LFOs ran. A copy made later
        // would still show the 0 the array started with.
        envelopeSpeedAtLfos = rig.envelopeSpeedMod[kEnvelopeSlotOscA + 2][voice];
        rig.lfos.amount[kLfoSlotVibrato] = 0.5f;
        rig.lfos.bipolarOut[kLfoSlotVibrato][voice] = -0.8f;
        rig.lfos.bipolarOut[kLfoSlotPwmA][voice] = -1.0f;
    };
    rig.tick(v);
    EXPECT_FLOAT_EQ(rig.state.dryVolume[v], 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(rig.state.shapingAmount[0], 0.5f - 0.25f);
    EXPECT_EQ(envelopeSpeedAtLfos, 0.5f);
    // Vibrato is amount times bipolar output, 0.5 x -0.8 = -0.4. The values standing before the
    // update would have given 0.1 x 0.1 = 0.01.
    EXPECT_FLOAT_EQ(rig.values.vibratoOffset[0], -0.4f);
    // pwm 0.5 x LFO -1 takes the symmetry 0.5 to 0, the lowest midpoint.
    EXPECT_FLOAT_EQ(rig.state.pdBreakpoint[0][v], 0.01f * 4095.99f);
}

// ---------------------------------------------------------------------------------------------
// Pitch drift

TEST(VoiceModulationDrift, PhaseRateWrapAndDepthFollowTheKnobs)
{
    const struct
    {
        const char* what;
        float precision;
        float phase;
        float random;
        float minRate;
        float maxRate;
        int draw;
        double expectedPhase;
        double expectedRandom;
        bool draws;
    } cases[] = {
        {"precision 1 gives no drift", 1.0f, 0.1f, 0.0f, 0.15f, 0.15f, 0, 0.25, 0.0, false},
        {"precision 0 at a quarter cycle is +0.1", 0.0f, 0.125f, 0.0f, 0.125f, 0.5f, 0, 0.25, 0.0, false},
        {"precision 0 at three quarters is -0.1", 0.0f, 0.5f, 0.0f, 0.25f, 0.25f, 0, 0.75, 0.0, false},
        {"precision 0.5 halves the depth", 0.5f, 0.125f, 0.0f, 0.125f, 0.125f, 0, 0.25, 0.0, false},
        {"precision 0.75 at an eighth", 0.75f, 0.0f, 0.0f, 0.125f, 0.125f, 0, 0.125, 0.0, false},
        {"the random places the rate", 0.0f, 0.0f, 0.5f, 0.01f, 0.11f, 0, 0.06, 0.5, false},
        {"random 1 gives the maximum rate", 0.0f, 0.0f, 1.0f, 0.01f, 0.11f, 0, 0.11, 1.0, false},
        {"exactly 1 does not wrap", 0.0f, 0.75f, 0.0f, 0.25f, 0.25f, 5, 1.0, 0.0, false},
        {"above 1 wraps and draws", 0.0f, 0.875f, 0.0f, 0.25f, 0.5f, 16384, 0.125, 16384.0 / 32767, true},
        {"a draw keeps its low 15 bits", 0.3f, 0.875f, 0.0f, 0.25f, 0.5f, 0x1A345, 0.125, 0x2345 / 32767.0,
         true},
        {"the new random takes effect at the next update", 0.0f, 0.75f, 0.5f, 0.25f, 0.75f, 32767, 0.25, 1.0,
         true},
    };
    // The rate is min + random x (max - min), for example 0.01 + 0.5 x 0.10 = 0.06. In the last
    // case the old random 0.5 gives rate 0.5, so 0.75 goes to 1.25 and wraps to 0.25. Using the
    // freshly drawn 1.0 at once would give rate 0.75 and end at 0.5.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        const int v = 10;
        const int n = 4;
        rig.params[kPrecisionFirst + n] = c.precision;
        rig.state.precisionPhase[n][v] = c.phase;
        rig.state.precisionRandom[n][v] = c.random;
        rig.routing.precisionMinRate = c.minRate;
        rig.routing.precisionMaxRate = c.maxRate;
        // One entry is enough: the other oscillators start at phase 0 and step by at most 0.25, so
        // only oscillator n can wrap and take it. The mask case keeps 0x1A345 & 0x7FFF = 0x2345.
        rig.hooks.draws = {c.draw};
        rig.tick(v);
        EXPECT_NEAR(rig.state.precisionPhase[n][v], c.expectedPhase, 1e-6);
        EXPECT_NEAR(rig.state.precisionRandom[n][v], c.expectedRandom, 1e-7);
        EXPECT_EQ(rig.hooks.drawCount(), c.draws ? 1 : 0);
        // The drift is taken from the phase after the step and the wrap, not from the one before.
        // Starting at 0.125 with rate 0.125, the sine is read at 0.25, where it is 1, so precision
        // 0 gives 0.1 and precision 0.5 gives 0.05.
        const double drift = std::sin(2.0 * M_PI * c.expectedPhase) * (1.0 - c.precision) * 0.1;
        EXPECT_NEAR(rig.values.precisionDrift[n][v], drift, 1e-6);
        // The neighbours in voice and oscillator are left alone.
        EXPECT_EQ(rig.values.precisionDrift[n][v + 1], 0.0f);
        EXPECT_EQ(rig.values.precisionDrift[n + 1][v], 0.0f);
    }
}

TEST(VoiceModulationDrift, BothSpeedsAtTheTopGiveOneCycleEvery4Point65Seconds)
{
    // 2^10 x 0.02685546875 = 27.5 cycles per second of updates; at 128 samples per update that is
    // 27.5 / 128 cycles per second whatever the sample rate.
    for (double sampleRateHz : {44100.0, 96000.0})
    {
        SCOPED_TRACE(sampleRateHz);
        Rig rig;
        const double rate = driftRate(1.0, sampleRateHz);
        // At 44100 Hz this is about 0.000624 cycles per update, or roughly 1604 updates per cycle.
        EXPECT_NEAR(rate, 27.5 / sampleRateHz, 1e-15);
        rig.routing.precisionMinRate = rig.routing.precisionMaxRate = static_cast<float>(rate);
        rig.params[kPrecisionFirst] = 0.0f;
        const int ticks = static_cast<int>(20.0 / rate); // twenty cycles
        std::vector<int> wraps;
        for (int t = 1; t <= ticks; ++t)
        {
            // All six oscillators are on with the same phase and rate, so they wrap together and
            // one update makes six draws. Comparing the count before and after records that update
            // once. The draws return 0, which changes nothing while both rates are equal.
            const int before = rig.hooks.drawCount();
            rig.tick(0);
            if (rig.hooks.drawCount() != before)
                wraps.push_back(t);
        }
        // The run stops at about twenty cycles, so accumulated float rounding decides whether the
        // twentieth wrap still falls inside it. These are assertions because the period below
        // divides by size() - 1 and reads front() and back().
        ASSERT_GE(wraps.size(), 19u);
        ASSERT_LE(wraps.size(), 20u);
        // Wrap k falls on the first update past k cycles.
        for (size_t k = 0; k < wraps.size(); ++k)
            EXPECT_NEAR(wraps[k], std::floor((k + 1) / rate) + 1, 2.0) << k;
        // n wraps enclose n - 1 full cycles. Averaging over the whole run keeps the error of one
        // update at either end small against the 4.65 s period.
        const double seconds = (wraps.back() - wraps.front()) * 128.0 / sampleRateHz / (wraps.size() - 1);
        EXPECT_NEAR(seconds, 128.0 / 27.5, 0.01);
    }
}

TEST(VoiceModulationDrift, TheFirstCycleRunsAtTheMinimumRateAndEachWrapDrawsTheNextRate)
{
    Rig rig;
    // Both rates are powers of two, so the phase sums are exact in float and the wrap updates can
    // be compared for equality, without a tolerance.
    const float minRate = 0.125f; // 8 updates per cycle
    const float maxRate = 0.25f;  // 4 updates per cycle
    rig.routing.precisionMinRate = minRate;
    rig.routing.precisionMaxRate = maxRate;
    // The other oscillators would wrap in the same updates and use up entries of the draw list
    // meant for oscillator A.
    for (int n = 1; n < kOscillators; ++n)
        rig.oscillators.oscEnabled[n] = 0;
    // Random 1 (maximum rate), then 0 (minimum rate).
    rig.hooks.draws = {32767, 0};
    std::vector<int> wraps;
    for (int t = 1; t <= 30; ++t)
    {
        const int before = rig.hooks.drawCount();
        rig.tick(2);
        if (rig.hooks.drawCount() != before)
            wraps.push_back(t);
    }
    // 8 x 0.125 is exactly 1 and does not wrap: the first wrap is update 9 (phase 0.125). Then at
    // 0.25 per update: 0.375, 0.625, 0.875, 1.125 wraps at update 13 (phase 0.125). Then at 0.125
    // again: 0.125 + 7 x 0.125 = 1.0, and update 21 wraps.
    const std::vector<int> expected = {9, 13, 21, 29};
    // The wrap at update 21 finds the list used up and gets 0, so the minimum rate stays and the
    // next wrap comes 8 updates later, at 29. The one after that would be 37, past the end of the
    // run.
    EXPECT_EQ(wraps, expected);
}

TEST(VoiceModulationDrift, PrecisionZeroSweepsUpToATenthOfASemitoneEitherWay)
{
    for (float precision : {0.0f, 0.4f, 1.0f})
    {
        SCOPED_TRACE(precision);
        Rig rig;
        for (int n = 0; n < kOscillators; ++n)
            rig.params[kPrecisionFirst + n] = precision;
        // Unequal rates let each wrap change the speed, so the bound is tested over many different
        // phases instead of one repeating set.
        rig.routing.precisionMinRate = 0.0071f;
        rig.routing.precisionMaxRate = 0.0313f;
        uint32_t x = 12345;
        for (int i = 0; i < 200; ++i)
        {
            // A fixed-seed linear congruential generator keeps the run repeatable. Bits 16 to 30
            // give 0..32767, the range the update keeps from a draw. Should the 200 entries run
            // out, the hook returns 0 and the drift goes on at the minimum rate.
            x = x * 214013u + 2531011u;
            rig.hooks.draws.push_back(static_cast<int>((x >> 16) & 0x7FFF));
        }
        const double depth = (1.0 - precision) * 0.1;
        float lowest = 0;
        float highest = 0;
        for (int t = 0; t < 2000; ++t)
        {
            rig.tick(7);
            for (int n = 0; n < kOscillators; ++n)
            {
                const float d = rig.values.precisionDrift[n][7];
                // At precision 1 the depth is 0, so this bound leaves no slack and requires the
                // drift to be exactly zero.
                ASSERT_LE(std::fabs(d), depth * (1 + 1e-6));
                lowest = std::fmin(lowest, d);
                highest = std::fmax(highest, d);
            }
        }
        // One percent is enough for the sampling: at the fastest rate a step is 0.0313 of a cycle,
        // so some update lands within 0.0157 of the peak, where the sine is still about 0.995. The
        // 1e-9 covers a depth of 0.
        EXPECT_NEAR(highest, depth, depth * 0.01 + 1e-9);
        EXPECT_NEAR(lowest, -depth, depth * 0.01 + 1e-9);
    }
}

TEST(VoiceModulationDrift, EveryPhaseGivesTheBitsOfTheSineTimesTheDepth)
{
    // Without depth the drift is a zero whose sign comes from the sine: positive up to half a cycle
    // (the double nearest pi has a positive sine), negative beyond, signed like a zero phase at 0.
    // Phases outside 0..1 and NaN go through the sine as well; every case must equal the product.
    const float kHalfBelow = std::nextafter(0.5f, 0.0f);
    const float kHalfAbove = std::nextafter(0.5f, 1.0f);
    const float kOneBelow = std::nextafter(1.0f, 0.0f);
    const float phases[] = {0.0f,       -0.0f,   1e-45f,     1e-30f, 0.25f,
                            kHalfBelow, 0.5f,    kHalfAbove, 0.75f,  kOneBelow,
                            1.0f,       -1e-45f, -0.25f,     kNaN,   std::numeric_limits<float>::infinity()};
    // Precision 1.25 makes the depth negative, -0.025, which flips the sign of the drift. 0.999
    // leaves a small depth that is not zero, next to the exact zero of precision 1.
    for (float precision : {1.0f, 0.999f, 0.0f, 1.25f})
        for (float phase : phases)
        {
            SCOPED_TRACE(testing::Message() << "precision " << precision << " phase " << phase);
            Rig rig;
            const int v = 3;
            const int n = 2;
            rig.params[kPrecisionFirst + n] = precision;
            rig.state.precisionPhase[n][v] = phase;
            // Zero rates keep the update from moving the phase away from the value under test.
            rig.routing.precisionMinRate = rig.routing.precisionMaxRate = 0.0f;
            rig.tick(v);
            const float depth = (1.0f - precision) * 0.1f;
            // The step adds a zero rate (which turns -0 into +0).
            const float stepped = phase + 0.0f;
            // Bytes are compared because == would accept -0 for +0 and would reject a NaN even
            // when it is unchanged.
            EXPECT_EQ(std::memcmp(&rig.state.precisionPhase[n][v], &stepped, sizeof stepped), 0);
            // The order of rounding is part of the expectation: sine in double, rounded to float,
            // then multiplied by the float depth. Multiplying in double first could differ in the
            // last bit.
            const float expected =
                static_cast<float>(std::sin(static_cast<double>(stepped) * 6.283185307179586)) * depth;
            const float drift = rig.values.precisionDrift[n][v];
            EXPECT_EQ(std::isnan(drift), std::isnan(expected));
            if (!std::isnan(expected))
            {
                EXPECT_EQ(drift, expected);
                // EXPECT_EQ treats -0 and +0 as equal, so the sign needs its own check. At
                // precision 1 and phase 0.75 the product is -1 x 0 = -0.
                EXPECT_EQ(std::signbit(drift), std::signbit(expected));
            }
        }
}

TEST(VoiceModulationDrift, AnOscillatorThatIsOffKeepsItsPhaseAndDriftAndDrawsNothing)
{
    Rig rig;
    const int v = 1;
    rig.oscillators.oscEnabled[2] = 0;
    rig.params[kPrecisionFirst + 2] = 0.0f;
    // 0.99 + 0.5 would wrap and draw if the oscillator were stepped, so a missing check of the on
    // flag shows in the phase and in the draw count.
    rig.state.precisionPhase[2][v] = 0.99f;
    // A value other than zero tells "left alone" from "reset to 0".
    rig.values.precisionDrift[2][v] = 0.05f;
    rig.routing.precisionMinRate = rig.routing.precisionMaxRate = 0.5f;
    rig.tick(v);
    EXPECT_EQ(rig.state.precisionPhase[2][v], 0.99f);
    EXPECT_EQ(rig.values.precisionDrift[2][v], 0.05f);
    // The five others wrap (0 + 0.5 does not; 0.99 would): none of them starts above 0.5.
    EXPECT_EQ(rig.hooks.drawCount(), 0);
    EXPECT_EQ(rig.state.precisionPhase[3][v], 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Envelope speeds

TEST(VoiceModulationEnvelopeSpeed, SlotsTakeVolumeOscillatorAndFilterEnvSpeeds)
{
    Rig rig;
    const int v = 13;
    rig.destinations[v][kDestVolumeEnvSpeed] = 2.0f;
    // Every slot gets a different value, 1.5 to 6.5 for the oscillators, so swapped or shifted
    // slots cannot pass.
    for (int n = 0; n < kOscillators; ++n)
        rig.rows.envSpeed[n][v] = 1.5f + n;
    rig.rows.filterEnvSpeed[0][v] = 0.25f;
    rig.rows.filterEnvSpeed[1][v] = 0.125f;
    // An oscillator that is off still hands its envelope speed over.
    rig.oscillators.oscEnabled[3] = 0;
    // The -1 marks entries nobody wrote, which lets the loop below see a write to the neighbouring
    // voice.
    for (auto& row : rig.envelopeSpeedMod)
        for (float& x : row)
            x = -1.0f;
    rig.tick(v);
    // Slot order is volume, six oscillators, filter A, filter B. The oscillator that is off is
    // index 3, so its speed 4.5 sits in slot 4.
    const float expected[kEnvelopesPerVoice] = {2.0f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 0.25f, 0.125f};
    for (int slot = 0; slot < kEnvelopesPerVoice; ++slot)
    {
        EXPECT_EQ(rig.envelopeSpeedMod[slot][v], expected[slot]) << slot;
        EXPECT_EQ(rig.envelopeSpeedMod[slot][v - 1], -1.0f) << slot;
    }
}

// ---------------------------------------------------------------------------------------------
// Volumes and pans

TEST(VoiceModulationVolume, DryVolumeAndFilterLevels)
{
    const struct
    {
        const char* what;
        float dry;
        float dryDest;
        float levelA;
        float volA;
        float levelB;
        float volB;
        float dryVolume;
        float outA;
        float outB;
    } cases[] = {
        {"centre", 0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f},
        {"the dry destination adds to 1", 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f},
        {"a negative dry destination", 0.8f, -0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.4f, 1.0f, 1.0f},
        {"the dry volume is not limited", 1.0f, 2.0f, 0.5f, 0.0f, 0.5f, 0.0f, 3.0f, 1.0f, 1.0f},
        {"filter levels shown up to 200 %", 0.5f, 0.0f, 1.0f, 0.0f, 0.25f, 0.0f, 0.5f, 2.0f, 0.5f},
        {"filter levels are limited", 0.5f, 0.0f, 0.8f, 0.5f, 0.2f, -0.5f, 0.5f, 2.0f, 0.0f},
        {"filter destinations add", 0.5f, 0.0f, 0.3f, 0.2f, 0.6f, -0.1f, 0.5f, 1.0f, 1.0f},
        {"a NaN filter destination gives 0", 0.5f, 0.0f, 0.5f, kNaN, 0.5f, 0.25f, 0.5f, 0.0f, 1.5f},
    };
    // Dry volume is setting x (1 + destination) without a limit: 1.0 x (1 + 2) = 3. A filter level
    // is 2 x the sum clamped to 0..1: 0.8 + 0.5 is held at 1 and gives 2, and 0.2 - 0.5 is held at
    // 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        const int v = 5;
        rig.params[kDryVolumeSetting] = c.dry;
        rig.params[kFilterLevel[0]] = c.levelA;
        rig.params[kFilterLevel[1]] = c.levelB;
        rig.destinations[v][kDestDryVolume] = c.dryDest;
        rig.rows.filterVol[0][v] = c.volA;
        rig.rows.filterVol[1][v] = c.volB;
        rig.tick(v);
        EXPECT_FLOAT_EQ(rig.state.dryVolume[v], c.dryVolume);
        EXPECT_FLOAT_EQ(rig.state.filterOutLevel[v], c.outA);
        // Both filters share one array, sixteen voices of A followed by sixteen of B, so voice 5
        // of filter B is entry 21.
        EXPECT_FLOAT_EQ(rig.state.filterOutLevel[16 + v], c.outB);
        EXPECT_EQ(rig.state.filterOutLevel[v + 1], 0.0f);
        EXPECT_EQ(rig.state.filterOutLevel[16 + v - 1], 0.0f);
    }
}

TEST(VoiceModulationPan, CentreGivesFullGainOnBothSidesFromTheFirstUpdate)
{
    Rig rig;
    // A single update must be enough: the smoother starts at its centre target 2 x 0.5 = 1, so
    // there is no fade-in.
    rig.tick(3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(rig.state.panSmoothState[i], 1.0f) << i;
        EXPECT_EQ(panLeft(rig.state, i)[3], 1.0f) << i;
        EXPECT_EQ(panRight(rig.state, i)[3], 1.0f) << i;
    }
    // The dry gains are the pan gains times the dry volume, here 1 x 0.5.
    EXPECT_EQ(rig.state.dryGainLeft[3], 0.5f);
    EXPECT_EQ(rig.state.dryGainRight[3], 0.5f);
}

TEST(VoiceModulationPan, EachPanSettlesAtItsSidesFromParameterAndDestination)
{
    // Smoother i (dry, filter A, filter B) settles at 2 x clamp01(parameter + destination).
    const struct
    {
        const char* what;
        int pan;
        float setting;
        float destination;
        float left;
        float right;
    } cases[] = {
        {"dry hard left", 0, 0.0f, 0.0f, 1.0f, 0.0f},
        {"dry hard right", 0, 1.0f, 0.0f, 0.0f, 1.0f},
        {"dry quarter left", 0, 0.25f, 0.0f, 1.0f, 0.5f},
        {"dry pan destination", 0, 0.5f, 0.25f, 0.5f, 1.0f},
        {"dry beyond the right is the right", 0, 0.75f, 2.0f, 0.0f, 1.0f},
        {"dry NaN destination is the left", 0, 0.5f, kNaN, 1.0f, 0.0f},
        {"filter A hard left", 1, 0.0f, 0.0f, 1.0f, 0.0f},
        {"filter A pan destination", 1, 0.5f, -0.25f, 1.0f, 0.5f},
        {"filter B hard right", 2, 1.0f, 0.0f, 0.0f, 1.0f},
        {"filter B pan destination", 2, 0.25f, 0.5f, 0.5f, 1.0f},
    };
    // With s the settled smoother, left is min(2 - s, 1) and right is min(s, 1). Setting 0.5 plus
    // destination 0.25 gives s = 1.5, so left 0.5 and right 1. A NaN sum clamps to 0, which is
    // hard left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        const int v = 8;
        rig.params[kPanSetting[c.pan]] = c.setting;
        // The dry pan destination lives in the voice's own row, while the filter pans have
        // separate rows counted from filter A, hence the - 1.
        if (c.pan == 0)
            rig.destinations[v][kDestDryPan] = c.destination;
        else
            rig.rows.filterPan[c.pan - 1][v] = c.destination;
        // After 2000 updates the remaining distance is 0.975^2000, about 1e-22, so only float
        // rounding is left to tolerate.
        for (int t = 0; t < 2000; ++t)
            rig.tick(v);
        for (int i = 0; i < 3; ++i)
        {
            // The two pans that were not set must stay at the centre, which shows that the three
            // smoothers do not mix.
            const bool moved = i == c.pan;
            // The float iteration settles within 2.5e-6 of its fixed point.
            EXPECT_NEAR(panLeft(rig.state, i)[v], moved ? c.left : 1.0f, 5e-6) << i;
            EXPECT_NEAR(panRight(rig.state, i)[v], moved ? c.right : 1.0f, 5e-6) << i;
        }
        EXPECT_FLOAT_EQ(rig.state.dryGainLeft[v], rig.state.dryPanLeft[v] * 0.5f);
        EXPECT_FLOAT_EQ(rig.state.dryGainRight[v], rig.state.dryPanRight[v] * 0.5f);
    }
}

TEST(VoiceModulationPan, GainsMoveTwoAndAHalfPercentOfTheWayPerUpdateOfAnyVoice)
{
    // From the centre (s = 1) towards hard right (s = 2): s_k = 2 - 0.975^k, so the left gain is
    // 0.975^k; the updates alternate between two voices that share the smoother.
    Rig rig;
    rig.params[kPanSetting[0]] = 1.0f;
    for (int k = 1; k <= 40; ++k)
    {
        // Odd updates go to voice 3 and even ones to voice 12. Had each voice its own smoother,
        // the gain at update k would be that of only half as many steps.
        const int v = k % 2 ? 3 : 12;
        rig.tick(v);
        const double expected = std::pow(0.975, k);
        EXPECT_NEAR(rig.state.dryPanLeft[v], expected, 5e-6) << k;
        EXPECT_EQ(rig.state.dryPanRight[v], 1.0f) << k;
        EXPECT_NEAR(rig.state.panSmoothState[0], 2.0 - expected, 5e-6) << k;
    }
    // The voice not updated last keeps the gain of its own latest update.
    EXPECT_NEAR(rig.state.dryPanLeft[3], std::pow(0.975, 39), 5e-6);
}

TEST(VoiceModulationPan, OneUpdateStepsTheSmootherByTheFormula)
{
    const struct
    {
        float start;
        float position;
        double expected;
    } cases[] = {{1.0f, 0.0f, 0.975}, {1.0f, 1.0f, 1.025}, {0.0f, 1.0f, 0.05},
                 {2.0f, 0.0f, 1.95},  {0.4f, 0.3f, 0.405}, {0.0f, 0.0f, 1e-15}};
    // The step is s + 0.025 x (2 x position - s): from 0.4 towards 0.6 it adds 0.005 and gives
    // 0.405.
    for (const auto& c : cases)
    {
        Rig rig;
        rig.state.panSmoothState[1] = c.start;
        rig.params[kPanSetting[1]] = c.position;
        rig.tick(0);
        EXPECT_NEAR(rig.state.panSmoothState[1], c.expected, 1e-6) << c.start << " " << c.position;
        // The tolerance above cannot tell 1e-15 from 0, so this line checks that the smoother
        // stays strictly positive even when it starts at 0 and its target is 0.
        EXPECT_GT(rig.state.panSmoothState[1], 0.0f);
        // The gains come from the smoother after its step: at 1.025 the left is 0.975 and the
        // right is held at 1.
        EXPECT_NEAR(rig.state.filterAPanLeft[0], std::fmin(2.0 - c.expected, 1.0), 1e-6);
        EXPECT_NEAR(rig.state.filterAPanRight[0], std::fmin(c.expected, 1.0), 1e-6);
    }
}
