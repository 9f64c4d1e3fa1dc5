#include "engine/ModMatrix.h"

#include "dsp/Convert.h"
#include "params/ModMatrixCodes.h"
#include "params/ParameterIndices.h"

#include <cmath>

namespace
{
// The record fields in the order of the field numbers kOscFieldVolume .. kOscFieldFilterLfoSpeed.
using FieldLanes = float (OscDestinationLanes::*)[kLanes];
constexpr FieldLanes kFieldLanes[kOscDestinationFieldCount] = {
    &OscDestinationLanes::volume,       &OscDestinationLanes::semitones,
    &OscDestinationLanes::fine,         &OscDestinationLanes::wsDrive,
    &OscDestinationLanes::shape,        &OscDestinationLanes::feedback,
    &OscDestinationLanes::envSpeed,     &OscDestinationLanes::pwm,
    &OscDestinationLanes::symmetry,     &OscDestinationLanes::pwmSpeed,
    &OscDestinationLanes::filterFreq,   &OscDestinationLanes::filterQ,
    &OscDestinationLanes::filterDist,   &OscDestinationLanes::filterPan,
    &OscDestinationLanes::filterVol,    &OscDestinationLanes::filterEnvSpeed,
    &OscDestinationLanes::filterLfoAmt, &OscDestinationLanes::filterLfoSpeed};
static_assert(sizeof(OscDestinationLanes) == sizeof(float) * kLanes * kOscDestinationFieldCount,
              "one lane array per destination field");

static_assert(kModDestinationCount <= kModRowSize && kModSourceCount <= kModRowSize, "codes index the rows");

constexpr float kSemitoneScale = 96.99f; // semitoneOffset = int(96.99 a - 48) L
constexpr float kSemitoneCentre = 48.0f;

using LawColumn = ModLaw ModDestinationInfo::*;

struct Slot
{
    int destination; // int(200 v): 0..200 for values 0..1
    int source;
    float amount; // 0..1, 0.5 neutral for every law but "x drive"
};

Slot decodeSlot(const float* params, int i)
{
    return {dsp::truncateToInt(kModMatrixCodeFactor * params[kMatrixDestinationBase + i]),
            dsp::truncateToInt(kModMatrixCodeFactor * params[kMatrixSourceBase + i]),
            params[kMatrixAmountBase + i]};
}

// A gain of depth |2a - 1| between 1 - |2a - 1| and 1: rising with e above a = 0.5, falling below.
float vcaGain(float a, float e)
{
    const float depth = std::fabs(2.0f * a - 1.0f);
    const float w = a > 0.5f ? e : 1.0f - e;
    return (1.0f - depth) + depth * w;
}

// One slot's law applied to the running value of its destination; e and l are the source's entries
// of the exp and the lin row.
void applyLaw(float& value, ModLaw law, ModSourceKind source, float a, float e, float l)
{
    const float b = 2.0f * a - 1.0f;
    switch (law)
    {
    case ModLaw::none:
        return;
    case ModLaw::timesExp:
    {
        // 2^0 is exactly 1: a neutral amount or a silent source leaves the value as it is.
        const float exponent = (8.0f * a - 4.0f) * e;
        if (exponent != 0.0f)
            value = value * static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
        return;
    }
    case ModLaw::plusLin:
        value = value + b * l;
        return;
    case ModLaw::plusSemi:
        value = value + static_cast<float>(dsp::truncateToInt(kSemitoneScale * a - kSemitoneCentre)) * l;
        return;
    case ModLaw::timesDrive:
        value = value * (1.0f + a * e);
        return;
    case ModLaw::timesGain:
        value = value * vcaGain(a, e);
        return;
    case ModLaw::gainOrLin:
        value = modSourceScalesGain(source) ? value * vcaGain(a, e) : value + b * l;
        return;
    }
}

// Walks the slots over one row of destination values with the laws of one column. exp and lin are
// the source rows the slots read; flags, when given, receive the use flags.
void walkSlots(float* row, LawColumn law, const float* params, const float* exp, const float* lin,
               ModMatrixState* flags)
{
    for (int i = 0; i < kMatrixSlots; ++i)
    {
        const Slot slot = decodeSlot(params, i);
        const ModSourceKind kind = modSourceKind(slot.source);
        const bool named = kind != ModSourceKind::unnamed;
        const float e = named ? exp[slot.source] : 0.0f;
        const float l = named ? lin[slot.source] : 0.0f;

        if (flags && slot.amount > 0.0f)
        {
            if (kind == ModSourceKind::multiEnvelope)
                flags->mEnvInUse[slot.source - kModSourceMultiEnvFirst] = 1;
            else if (kind == ModSourceKind::stepSeq)
                flags->stepSeqInUse[slot.source - kModSourceStepSeqFirst] = 1;
        }
        if (slot.destination >= 1 && slot.destination <= kModDestinationLast)
            applyLaw(row[slot.destination], modDestinationInfo(slot.destination).*law, kind, slot.amount, e,
                     l);
        if (kind == ModSourceKind::none)
            return;
    }
}

float restValue(const float* params, int code)
{
    switch (modDestinationInfo(code).rest)
    {
    case ModRest::zero:
        return 0.0f;
    case ModRest::one:
        return 1.0f;
    case ModRest::freeLfoAmount:
        return params[kLfoAmountBase + kLfoSlotFreeA + (code - kModDestFreeLfoAmtFirst)];
    }
    return 0.0f;
}

// Keeps every "x exp" value of the row at or below kModExpLimit; NaN becomes the limit too.
void limitExpValues(float* row, LawColumn law)
{
    for (int d = 1; d <= kModDestinationLast; ++d)
        if (modDestinationInfo(d).*law == ModLaw::timesExp)
            row[d] = row[d] < kModExpLimit ? row[d] : kModExpLimit;
}

// The codes of the record fields, [oscillator][field], 0 where the record has none.
struct FieldCodes
{
    uint8_t code[kOscillators][kOscDestinationFieldCount];
};

constexpr FieldCodes fieldCodes()
{
    FieldCodes codes{};
    for (int n = 0; n < kOscillators; ++n)
        for (int f = 0; f < kOscDestinationFieldCount; ++f)
            codes.code[n][f] = static_cast<uint8_t>(modDestinationCode(n, f));
    return codes;
}
constexpr FieldCodes kFieldCodes = fieldCodes();

// Voice v's lanes of the oscillator and filter records, of the M-Env speeds and of the global
// pitch and fine, from its row. The
// loops unroll in full, so that every field's code and place are constants.
void scatterVoiceRow(ModMatrixState& state, const float* row, int v)
{
#pragma GCC unroll 6
    for (int n = 0; n < kOscillators; ++n)
#pragma GCC unroll 18
        for (int f = 0; f < kOscDestinationFieldCount; ++f)
        {
            const int code = kFieldCodes.code[n][f];
            (state.oscDestinations[n].*kFieldLanes[f])[v] = code != 0 ? row[code] : 0.0f;
        }
    for (int e = 0; e < kMenvCount; ++e)
        state.mEnvSpeed[e][v] = row[kModDestMultiEnvSpeedFirst + e];
    state.globalPitch[v] = row[kModDestGlobalPitch];
    state.globalFine[v] = row[kModDestGlobalFine];
}
} // namespace

void evaluateModMatrix(ModMatrixState& state, ModulationState& modulation, const float* params, int voice)
{
    if (voice < 0 || voice >= kMaxVoices)
        return;
    const int v = voice;
    float* row = modulation.voiceDestinations[v];
    for (int d = 0; d < kModDestinationCount; ++d)
        row[d] = restValue(params, d);
    for (uint8_t& flag : state.mEnvInUse)
        flag = 0;
    for (uint8_t& flag : state.stepSeqInUse)
        flag = 0;

    constexpr LawColumn law = &ModDestinationInfo::voiceLaw;
    walkSlots(row, law, params, modulation.modSourceExp[v], modulation.modSourceLin[v], &state);
    limitExpValues(row, law);

    scatterVoiceRow(state, row, v);
}

void prepareModMatrixPlan(ModMatrixPlan& plan, const float* params)
{
    constexpr LawColumn law = &ModDestinationInfo::voiceLaw;
    for (int d = 0; d < kModDestinationCount; ++d)
        plan.rest[d] = restValue(params, d);
    for (uint8_t& flag : plan.mEnvInUse)
        flag = 0;
    for (uint8_t& flag : plan.stepSeqInUse)
        flag = 0;
    // The walk of walkSlots, keeping what it does to a row instead of doing it: a slot without a
    // destination, or whose destination's law is none, leaves the row as it is.
    plan.stepCount = 0;
    for (int i = 0; i < kMatrixSlots; ++i)
    {
        const Slot slot = decodeSlot(params, i);
        const ModSourceKind kind = modSourceKind(slot.source);
        if (slot.amount > 0.0f)
        {
            if (kind == ModSourceKind::multiEnvelope)
                plan.mEnvInUse[slot.source - kModSourceMultiEnvFirst] = 1;
            else if (kind == ModSourceKind::stepSeq)
                plan.stepSeqInUse[slot.source - kModSourceStepSeqFirst] = 1;
        }
        if (slot.destination >= 1 && slot.destination <= kModDestinationLast &&
            modDestinationInfo(slot.destination).*law != ModLaw::none)
            plan.steps[plan.stepCount++] = {slot.destination,
                                            kind != ModSourceKind::unnamed ? slot.source : -1, slot.amount,
                                            modDestinationInfo(slot.destination).*law, kind};
        if (kind == ModSourceKind::none)
            break;
    }
    // The limit of limitExpValues acts alone on a destination no step touches: its value is known
    // here. A touched destination starts from its rest value and is limited after the walk.
    bool isTouched[kModDestinationCount]{};
    plan.touchedCount = 0;
    plan.touchedExpCount = 0;
    for (int i = 0; i < plan.stepCount; ++i)
    {
        const int d = plan.steps[i].destination;
        if (isTouched[d])
            continue;
        isTouched[d] = true;
        plan.touched[plan.touchedCount++] = static_cast<uint8_t>(d);
        if (plan.steps[i].law == ModLaw::timesExp)
            plan.touchedExp[plan.touchedExpCount++] = static_cast<uint8_t>(d);
    }
    for (int d = 0; d < kModDestinationCount; ++d)
        plan.start[d] = plan.rest[d];
    limitExpValues(plan.start, law);
}

void evaluateModMatrixWithPlan(ModMatrixState& state, ModulationState& modulation, const ModMatrixPlan& plan,
                               int voice)
{
    if (voice < 0 || voice >= kMaxVoices)
        return;
    const int v = voice;
    float* row = modulation.voiceDestinations[v];
    for (int d = 0; d < kModDestinationCount; ++d)
        row[d] = plan.start[d];
    for (int i = 0; i < plan.touchedCount; ++i)
        row[plan.touched[i]] = plan.rest[plan.touched[i]];
    for (int e = 0; e < kMenvCount; ++e)
        state.mEnvInUse[e] = plan.mEnvInUse[e];
    for (int s = 0; s < kStepModulators; ++s)
        state.stepSeqInUse[s] = plan.stepSeqInUse[s];

    const float* exp = modulation.modSourceExp[v];
    const float* lin = modulation.modSourceLin[v];
    for (int i = 0; i < plan.stepCount; ++i)
    {
        const ModMatrixPlan::Step& step = plan.steps[i];
        const float e = step.source >= 0 ? exp[step.source] : 0.0f;
        const float l = step.source >= 0 ? lin[step.source] : 0.0f;
        applyLaw(row[step.destination], step.law, step.kind, step.amount, e, l);
    }
    // limitExpValues over the "x exp" destinations the walk touched; the others start limited.
    for (int i = 0; i < plan.touchedExpCount; ++i)
    {
        float& value = row[plan.touchedExp[i]];
        value = value < kModExpLimit ? value : kModExpLimit;
    }
    scatterVoiceRow(state, row, v);
}

void evaluateGlobalModMatrix(ModMatrixState& state, ModulationState& modulation, const float* params)
{
    constexpr LawColumn law = &ModDestinationInfo::globalLaw;
    float* row = modulation.globalDestinations;
    for (int d = 0; d < kModRowSize; ++d)
        row[d] = modDestinationInfo(d).*law != ModLaw::none ? restValue(params, d) : 0.0f;

    constexpr int kReadVoice = 0;
    walkSlots(row, law, params, modulation.modSourceExp[kReadVoice], modulation.modSourceLin[kReadVoice],
              nullptr);
    limitExpValues(row, law);

    for (int k = 0; k < kLfoCount; ++k)
        state.globalLfoDepth[k] =
            k < kLfoSlotFreeA ? 1.0f : row[kModDestFreeLfoAmtFirst + (k - kLfoSlotFreeA)];
}
