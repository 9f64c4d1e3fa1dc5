#pragma once
// The output stage after the effects: the two-band equaliser's biquads and the soft clipper.
// Every 3-entry history here is indexed with the shared filter history slots (this sample, one
// sample ago, two samples ago) that the render loop rotates once per sample.

constexpr int kEqStages = 4; // 0 left low shelf, 1 left high shelf, 2 right low shelf, 3 right high shelf

// The 1e-15 added at filter inputs and the clipper keeps the state away from denormal values.
constexpr float kAntiDenormal = 1e-15f;

struct EqualizerState
{
    float eqCoefB[kEqStages][3]{};    // b0, b1, b2 per stage; a0 = 1 is implied
    float eqCoefA[kEqStages][2]{};    // a1, a2 per stage
    float eqHistoryX[kEqStages][3]{}; // each stage's recent inputs, by the history slots
    float eqHistoryY[kEqStages][3]{}; // its recent outputs
};

// One equaliser stage on one sample: x[c] = input + 1e-15,
// y[c] = b0 x[c] + 1e-15 + b1 x[p] + b2 x[o] - a1 y[p] - a2 y[o], summed left to right.
inline float runEqStage(EqualizerState& eq, int stage, float input, int current, int previous, int older)
{
    float* x = eq.eqHistoryX[stage];
    float* y = eq.eqHistoryY[stage];
    const float* b = eq.eqCoefB[stage];
    const float* a = eq.eqCoefA[stage];
    x[current] = input + kAntiDenormal;
    y[current] = b[0] * x[current] + kAntiDenormal + b[1] * x[previous] + b[2] * x[older] -
                 a[0] * y[previous] - a[1] * y[older];
    return y[current];
}

// The equaliser step on the output pair, in place: the left signal through stage 0 (low shelf) then
// stage 1 (high shelf), the right through stages 2 and 3. Once per sample while "Equalizer" is on.
inline void runEqualizerStep(EqualizerState& eq, float& left, float& right, int current, int previous,
                             int older)
{
    left = runEqStage(eq, 1, runEqStage(eq, 0, left, current, previous, older), current, previous, older);
    right = runEqStage(eq, 3, runEqStage(eq, 2, right, current, previous, older), current, previous, older);
}

// The soft clipper: 1 above 1, -1 below -1, and between them 0.5 (3x - x^2) + 1e-15 for x >= 0
// and -0.5 (-3x - x^2) - 1e-15 below 0: slope 1.5 at 0, meeting +-1 with slope 0.5.
inline float softClip(float x)
{
    if (x > 1.0f)
        return 1.0f;
    if (x >= 0.0f)
        return 0.5f * (3.0f * x - x * x) + kAntiDenormal;
    if (x >= -1.0f)
        return -0.5f * (-3.0f * x - x * x) - kAntiDenormal;
    return -1.0f;
}
