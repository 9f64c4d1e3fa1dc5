#pragma once
// The voices' modulation update with its inputs around it: a parameter set at neutral, the
// matrix's destination rows, the LFO state, and hooks that record the steps the update hands to
// the other modulators. Parameter indices and destination codes are written as numbers, so that a
// wrong name in the code under test shows; expected values in the tests are worked out from the
// documented formulas, never by asking the code under test.

#include "engine/VoiceModulation.h"
#include "params/ParameterIndices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace vmodtest
{
constexpr int kFeedbackFirst = 23;
constexpr int kShapingFirst = 30;
constexpr int kPwmAmountFirst = 36;
constexpr int kFilterResonance[2] = {41, 49};
constexpr int kFilterDistortion[2] = {42, 50};
constexpr int kFilterKeytracking[2] = {44, 52};
constexpr int kFilterVelocity[2] = {45, 53};
constexpr int kFilterModulation[2] = {46, 54};
constexpr int kDryVolumeSetting = 57;
constexpr int kFilterLevel[2] = {58, 59};
constexpr int kGlobalFeedback = 79;
constexpr int kGlobalSym = 81;
constexpr int kGlobalShaping = 83;
constexpr int kGlobalFilterQ = 85;
constexpr int kGlobalFilterDistort = 86;
constexpr int kGlobalLfoAmount = 91;
constexpr int kPanSetting[3] = {97, 98, 99}; // dry, filter A, filter B
constexpr int kPrecisionFirst = 109;

constexpr int kDestVolumeEnvSpeed = 3;
constexpr int kDestDryVolume = 8;
constexpr int kDestDryPan = 9;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

enum class Kind
{
    MultiEnvelope,
    Draw,
    Matrix,
    Lfos,
    StepSeq
};

struct Event
{
    Kind kind;
    int voice;
    int index;
    bool operator==(const Event& o) const { return kind == o.kind && voice == o.voice && index == o.index; }
};

inline std::ostream& operator<<(std::ostream& os, const Event& e)
{
    const char* names[] = {"multi-envelope", "draw", "matrix", "lfos", "step seq"};
    return os << names[static_cast<int>(e.kind)] << "(" << e.voice << ", " << e.index << ")";
}

// Records every hook call; the draws come from a list (0 once it runs out), and the matrix and LFO
// steps may change the rig's inputs when they run, as the real ones do.
struct RecordingHooks : VoiceModulationHooks
{
    std::vector<Event> log;
    std::vector<int> draws;
    size_t nextDraw = 0;
    int drawsMade = 0;
    std::function<void(int)> onMatrix;
    std::function<void(int)> onLfos;

    void advanceMultiEnvelope(int voice, int e) override { log.push_back({Kind::MultiEnvelope, voice, e}); }
    int drawRandom() override
    {
        log.push_back({Kind::Draw, -1, -1});
        ++drawsMade;
        return nextDraw < draws.size() ? draws[nextDraw++] : 0;
    }
    void evaluateModMatrix(int voice) override
    {
        log.push_back({Kind::Matrix, voice, -1});
        if (onMatrix)
            onMatrix(voice);
    }
    void tickVoiceLfos(int voice) override
    {
        log.push_back({Kind::Lfos, voice, -1});
        if (onLfos)
            onLfos(voice);
    }
    void stepModulatorVoiceStep(int voice, int stepSeq) override
    {
        log.push_back({Kind::StepSeq, voice, stepSeq});
    }
    int drawCount() const { return drawsMade; }
};

// The matrix's oscillator and filter destination rows, [oscillator or filter][voice].
struct OscRows
{
    float shape[kOscillators][kLanes]{};
    float feedback[kOscillators][kLanes]{};
    float envSpeed[kOscillators][kLanes]{};
    float pwm[2][kLanes]{};
    float symmetry[2][kLanes]{};
    float filterQ[2][kLanes]{};
    float filterDist[2][kLanes]{};
    float filterPan[2][kLanes]{};
    float filterVol[2][kLanes]{};
    float filterEnvSpeed[2][kLanes]{};
};

// Neutral settings: every global offset at its centre, no drift ("Precision" 1), pans, levels and
// tracking knobs at the centre, every oscillator on, algorithm #1, no modulation (factors 1).
struct Rig
{
    std::vector<float> params = std::vector<float>(kNumParams, 0.0f);
    VoiceModulationState state;
    VoiceModulationValues values;
    RoutingSettings routing;
    OscillatorSettings oscillators;
    VoiceState voices;
    LfoState lfos;
    uint8_t mEnvInUse[kMenvCount]{};
    uint8_t stepSeqInUse[kStepModulators]{};
    float destinations[kMaxVoices][kModRowSize]{};
    OscRows rows;
    OscDestinationView view;
    float envelopeSpeedMod[kEnvelopesPerVoice][kLanes]{};
    VoiceModulationInputs in;
    VoiceModulationTargets out;
    RecordingHooks hooks;

    Rig()
    {
        for (int i : {kGlobalFeedback, kGlobalSym, kGlobalShaping, kGlobalFilterQ, kGlobalFilterDistort,
                      kGlobalLfoAmount, kDryVolumeSetting})
            params[i] = 0.5f;
        for (int i : kPanSetting)
            params[i] = 0.5f;
        for (int f = 0; f < 2; ++f)
            for (int i : {kFilterKeytracking[f], kFilterVelocity[f], kFilterModulation[f], kFilterLevel[f]})
                params[i] = 0.5f;
        for (int n = 0; n < kOscillators; ++n)
        {
            params[kPrecisionFirst + n] = 1.0f;
            oscillators.oscEnabled[n] = 1;
        }
        for (int v = 0; v < kMaxVoices; ++v)
        {
            destinations[v][kDestVolumeEnvSpeed] = 1.0f;
            for (int n = 0; n < kOscillators; ++n)
                rows.envSpeed[n][v] = 1.0f;
            rows.filterEnvSpeed[0][v] = rows.filterEnvSpeed[1][v] = 1.0f;
        }
        for (int n = 0; n < kOscillators; ++n)
        {
            view.shape[n] = rows.shape[n];
            view.feedback[n] = rows.feedback[n];
            view.envSpeed[n] = rows.envSpeed[n];
        }
        for (int i = 0; i < 2; ++i)
        {
            view.pwm[i] = rows.pwm[i];
            view.symmetry[i] = rows.symmetry[i];
            view.filterQ[i] = rows.filterQ[i];
            view.filterDist[i] = rows.filterDist[i];
            view.filterPan[i] = rows.filterPan[i];
            view.filterVol[i] = rows.filterVol[i];
            view.filterEnvSpeed[i] = rows.filterEnvSpeed[i];
        }
        in.params = params.data();
        in.routing = &routing;
        in.oscillators = &oscillators;
        in.voices = &voices;
        in.smoothedSymmetry[0] = in.smoothedSymmetry[1] = 0.5f;
        in.mEnvInUse = mEnvInUse;
        in.stepSeqInUse = stepSeqInUse;
        in.voiceDestinations = destinations;
        in.oscDestinations = &view;
        in.lfos = &lfos;
        out.values = &values;
        out.envelopeSpeedMod = envelopeSpeedMod;
    }

    void tick(int voice) { updateVoiceModulation(state, in, out, hooks, voice); }
};

// The drift rate per update of a "Prec Min Speed" / "Prec Max Spd" knob at a sample rate.
inline double driftRate(double knob, double sampleRateHz)
{
    return std::pow(2.0, 10.0 * knob) * 0.02685546875 / sampleRateHz;
}

// The left and right gain rows of pan i: 0 dry, 1 filter A, 2 filter B.
inline const float* panLeft(const VoiceModulationState& s, int i)
{
    const float* rows[] = {s.dryPanLeft, s.filterAPanLeft, s.filterBPanLeft};
    return rows[i];
}
inline const float* panRight(const VoiceModulationState& s, int i)
{
    const float* rows[] = {s.dryPanRight, s.filterAPanRight, s.filterBPanRight};
    return rows[i];
}
} // namespace vmodtest
