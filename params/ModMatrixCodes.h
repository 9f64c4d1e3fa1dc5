#pragma once
// The modulation matrix's codes as data: what each source code carries and what each destination
// code does with a slot (its amount law in the voice and in the global evaluation, its value
// without modulation, the kind of its amount text). The texts of both lists are
// kModSourceTexts and kModDestinationTexts (OptionLists.h), indexed by the same codes; the engine,
// the host texts and the editor read these tables.
//
// A slot i is three parameters: destination kMatrixDestinationBase + i, source kMatrixSourceBase +
// i, amount kMatrixAmountBase + i. The engine decodes both codes as int(200 v), 0..200; the texts
// read int(199.99 v) (kModCodeFactor). Amount a is 0..1, and with b = 2a - 1 a slot of source
// values E (the exp row) and L (the lin row) gives
//   expFactor      = 2^((8a - 4) E)
//   linOffset      = b L
//   semitoneOffset = int(96.99 a - 48) L
//   driveFactor    = 1 + a E
//   vcaGain        = 1 - |b| + |b| E for a > 0.5, 1 - |b| + |b| (1 - E) for a <= 0.5.

#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <cstdint>

constexpr float kModMatrixCodeFactor = 200.0f; // the engine's decoding int(200 v) of both codes
constexpr int kModSourceLast = kModSourceCount - 1;
constexpr int kModDestinationLast = kModDestinationCount - 1;

// ---------------------------------------------------------------------------------------------
// Sources

constexpr int kModSourceNone = 0;
constexpr int kModSourceMultiEnvFirst = 1; // "M-Env A" .. "M-Env D"
constexpr int kModSourceFreeLfoFirst = 5;  // "Free LFO A" .. "Free LFO D"
constexpr int kModSourceStepSeqFirst = 9;  // "Step Seq A" .. "Step Seq C"
constexpr int kModSourceVelocity = 12;
constexpr int kModSourceRelVelocity = 13;
constexpr int kModSourceChannelPressure = 14;
constexpr int kModSourcePolyPressure = 15;
constexpr int kModSourcePitchbend = 16;
constexpr int kModSourceNote = 17;
constexpr int kModSourceModWheel = 18;
constexpr int kModSourceBreath = 19;
constexpr int kModSourceFoot = 20;
constexpr int kModSourceExpression = 21;
constexpr int kModSourceCc16First = 22; // "CC16" .. "CC21"
constexpr int kModSourceCc84First = 28; // "CC84" .. "CC90"
constexpr int kModSourceSeqFree = 35;
constexpr int kModSourceArpFree = 36;

// What a source carries. Every source writes one value into both rows except the Free LFOs, which
// write their multiplicative (unipolar, around 1) output into the exp row and their additive
// (bipolar, around 0) output into the lin row.
enum class ModSourceKind : uint8_t
{
    none,          // "None": both entries stay 0; a slot with it ends the walk
    multiEnvelope, // a voice's M-Env output; a slot with amount above 0 puts the M-Env in use
    freeLfo,       // a voice's Free LFO outputs, one form per row
    stepSeq,       // a voice's Step Seq output; a slot with amount above 0 puts the Step Seq in use
    voiceEvent,    // the voice's velocity, release velocity or note, written at its note events
    performance,   // aftertouch, pitch bend, mod wheel, controllers, the "Free" lanes: all voices
    unnamed,       // a code outside 0..36: the slot reads 0 from both rows and the walk goes on
};

constexpr ModSourceKind modSourceKind(int code)
{
    if (code == kModSourceNone)
        return ModSourceKind::none;
    if (code >= kModSourceMultiEnvFirst && code < kModSourceMultiEnvFirst + kMenvCount)
        return ModSourceKind::multiEnvelope;
    if (code >= kModSourceFreeLfoFirst && code < kModSourceStepSeqFirst)
        return ModSourceKind::freeLfo;
    if (code >= kModSourceStepSeqFirst && code < kModSourceStepSeqFirst + kStepModCount)
        return ModSourceKind::stepSeq;
    if (code == kModSourceVelocity || code == kModSourceRelVelocity || code == kModSourceNote)
        return ModSourceKind::voiceEvent;
    if (code >= 0 && code <= kModSourceLast)
        return ModSourceKind::performance; // 14-16, 18-36
    return ModSourceKind::unnamed;
}

// The destinations of the law "gain or lin" multiply by vcaGain for these sources ("None" and the
// M-Envs, unipolar levels) and add linOffset for all others.
constexpr bool modSourceScalesGain(ModSourceKind kind)
{
    return kind == ModSourceKind::none || kind == ModSourceKind::multiEnvelope;
}

// ---------------------------------------------------------------------------------------------
// Destinations

constexpr int kModDestGlobalVolume = 1;
constexpr int kModDestGlobalPitch = 2;
constexpr int kModDestVolumeEnvSpeed = 3;
constexpr int kModDestTremoloSpeed = 4; // "Tremelo Speed"
constexpr int kModDestTremoloAmt = 5;   // "Tremelo Amt"
constexpr int kModDestVibratoSpeed = 6;
constexpr int kModDestVibratoAmt = 7;
constexpr int kModDestDryVolume = 8;
constexpr int kModDestDryPan = 9;
constexpr int kModDestPortTime = 10;           // changes nothing
constexpr int kModDestMultiEnvSpeedFirst = 77; // "Multi-Env A Speed" .. "Multi-Env D Speed"
constexpr int kModDestFreeLfoSpeedFirst = 81;  // "Free A LFO Speed" .. "Free D LFO Speed"
constexpr int kModDestFreeLfoAmtFirst = 85;    // "Free A LFO Amt" .. "Free D LFO Amt"
constexpr int kModDestStepSeqSpeedFirst = 89;  // "Step Seq A Speed" .. "Step Seq C Speed"
constexpr int kModDestGlobalFine = 92;
constexpr int kModDestSequencerSpeed = 93;

// The oscillator and filter destinations, as fields of one record per oscillator: oscillator n's
// field f has code kModDestOscFirst[n] + f for f below kOscDestFieldsPerOsc[n] (A and B have ten,
// C-F seven); filter f's fields kOscFieldFilterFreq.. have code kModDestFilterFirst[f] + (field -
// kOscFieldFilterFreq) and belong to the record of oscillator f.
constexpr int kOscFieldVolume = 0;
constexpr int kOscFieldSemitones = 1;
constexpr int kOscFieldFine = 2;
constexpr int kOscFieldWsDrive = 3;
constexpr int kOscFieldShape = 4;
constexpr int kOscFieldFeedback = 5;
constexpr int kOscFieldEnvSpeed = 6;
constexpr int kOscFieldPwm = 7;
constexpr int kOscFieldSymmetry = 8;
constexpr int kOscFieldPwmSpeed = 9;
constexpr int kOscFieldFilterFreq = 10;
constexpr int kOscFieldFilterQ = 11;
constexpr int kOscFieldFilterDist = 12;
constexpr int kOscFieldFilterPan = 13;
constexpr int kOscFieldFilterVol = 14;
constexpr int kOscFieldFilterEnvSpeed = 15;
constexpr int kOscFieldFilterLfoAmt = 16;
constexpr int kOscFieldFilterLfoSpeed = 17;
constexpr int kOscDestinationFieldCount = 18;
constexpr int kFilterDestinationFieldCount = kOscDestinationFieldCount - kOscFieldFilterFreq;

inline constexpr int kModDestOscFirst[kOscCount] = {11, 22, 33, 40, 47, 54};
inline constexpr int kOscDestFieldsPerOsc[kOscCount] = {10, 10, 7, 7, 7, 7};
inline constexpr int kModDestFilterFirst[kFilterCount] = {61, 69};

// The code of field of oscillator osc's record, or 0 ("None") where the record has no such code.
constexpr int modDestinationCode(int osc, int field)
{
    if (osc < 0 || osc >= kOscCount || field < 0 || field >= kOscDestinationFieldCount)
        return 0;
    if (field < kOscFieldFilterFreq)
        return field < kOscDestFieldsPerOsc[osc] ? kModDestOscFirst[osc] + field : 0;
    return osc < kFilterCount ? kModDestFilterFirst[osc] + (field - kOscFieldFilterFreq) : 0;
}

// What a slot does to the running value of its destination.
enum class ModLaw : uint8_t
{
    none,       // nothing
    timesExp,   // x expFactor (speeds)
    plusLin,    // + linOffset
    plusSemi,   // + semitoneOffset (whole semitones)
    timesDrive, // x driveFactor (the WS drives)
    timesGain,  // x vcaGain
    gainOrLin,  // x vcaGain for "None" and the M-Envs, + linOffset for every other source
};

// A destination's value before any slot acts.
enum class ModRest : uint8_t
{
    zero,
    one,
    freeLfoAmount, // "LFO Amount" of its Free LFO (kLfoAmountBase + kLfoSlotFreeA + j for Free j)
};

// How the host shows the amount of a slot aimed at the destination.
enum class ModAmountText : uint8_t
{
    bipolar, // -100 % .. +100 %
    none,    // destination "None": one blank
    pitch,   // "Global Pitch", "Semi A".."Semi F": semitones -48..+48
    speed,   // speed destinations: +25 % .. +400 %
    shaper,  // "WS A".."WS F": +0 % .. +100 %
};

struct ModDestinationInfo
{
    ModLaw voiceLaw = ModLaw::none;  // in each voice's evaluation
    ModLaw globalLaw = ModLaw::none; // in the global evaluation (codes 81-91 and 93 only)
    ModRest rest = ModRest::zero;
    ModAmountText amountText = ModAmountText::bipolar;
};

namespace modmatrix_detail
{
struct Table
{
    ModDestinationInfo rows[kModDestinationCount]{};
};

// The value without modulation follows from the voice law: factors rest at 1, offsets at 0, and
// the gained Free LFO amounts at their "LFO Amount".
constexpr ModRest restFor(ModLaw law)
{
    switch (law)
    {
    case ModLaw::timesExp:
    case ModLaw::timesDrive:
    case ModLaw::gainOrLin:
        return ModRest::one;
    case ModLaw::timesGain:
        return ModRest::freeLfoAmount;
    case ModLaw::none:
    case ModLaw::plusLin:
    case ModLaw::plusSemi:
        return ModRest::zero;
    }
    return ModRest::zero;
}

constexpr void set(Table& t, int code, ModLaw voiceLaw, ModLaw globalLaw = ModLaw::none)
{
    t.rows[code].voiceLaw = voiceLaw;
    t.rows[code].globalLaw = globalLaw;
    t.rows[code].rest = restFor(voiceLaw);
}

constexpr Table buildDestinationTable()
{
    Table t{};
    using L = ModLaw;
    set(t, kModDestGlobalVolume, L::gainOrLin);
    set(t, kModDestGlobalPitch, L::plusSemi);
    set(t, kModDestVolumeEnvSpeed, L::timesExp);
    set(t, kModDestTremoloSpeed, L::timesExp);
    set(t, kModDestTremoloAmt, L::plusLin);
    set(t, kModDestVibratoSpeed, L::timesExp);
    set(t, kModDestVibratoAmt, L::plusLin);
    set(t, kModDestDryVolume, L::plusLin);
    set(t, kModDestDryPan, L::plusLin);

    constexpr ModLaw fieldLaws[kOscDestinationFieldCount] = {
        L::gainOrLin, L::plusSemi, L::plusLin, L::timesDrive, L::plusLin, L::plusLin,
        L::timesExp,  L::plusLin,  L::plusLin, L::timesExp,   L::plusLin, L::plusLin,
        L::plusLin,   L::plusLin,  L::plusLin, L::timesExp,   L::plusLin, L::timesExp};
    for (int n = 0; n < kOscCount; ++n)
        for (int f = 0; f < kOscDestinationFieldCount; ++f)
            if (const int code = modDestinationCode(n, f); code != 0)
                set(t, code, fieldLaws[f]);

    for (int e = 0; e < kMenvCount; ++e)
        set(t, kModDestMultiEnvSpeedFirst + e, L::timesExp);
    // The shared destinations: the global row multiplies the speeds as the voices do, but adds to
    // the Free LFO amounts where the voices scale them by the slot's gain.
    for (int j = 0; j < kLfoSlotCount - kLfoSlotFreeA; ++j)
    {
        set(t, kModDestFreeLfoSpeedFirst + j, L::timesExp, L::timesExp);
        set(t, kModDestFreeLfoAmtFirst + j, L::timesGain, L::plusLin);
    }
    for (int s = 0; s < kStepModCount; ++s)
        set(t, kModDestStepSeqSpeedFirst + s, L::timesExp, L::timesExp);
    set(t, kModDestGlobalFine, L::plusLin);
    set(t, kModDestSequencerSpeed, L::timesExp, L::timesExp);

    // The amount texts follow the host's own grouping, which is not the laws': the filter LFO,
    // M-Env and Free LFO speeds show the plain bipolar text.
    using T = ModAmountText;
    t.rows[0].amountText = T::none;
    t.rows[kModDestGlobalPitch].amountText = T::pitch;
    constexpr int voiceSpeeds[] = {kModDestVolumeEnvSpeed, kModDestTremoloSpeed, kModDestVibratoSpeed,
                                   kModDestSequencerSpeed};
    for (int d : voiceSpeeds)
        t.rows[d].amountText = T::speed;
    for (int s = 0; s < kStepModCount; ++s)
        t.rows[kModDestStepSeqSpeedFirst + s].amountText = T::speed;
    for (int n = 0; n < kOscCount; ++n)
    {
        t.rows[modDestinationCode(n, kOscFieldSemitones)].amountText = T::pitch;
        t.rows[modDestinationCode(n, kOscFieldWsDrive)].amountText = T::shaper;
        t.rows[modDestinationCode(n, kOscFieldEnvSpeed)].amountText = T::speed;
    }
    for (int n = 0; n < kPwmOscCount; ++n)
        t.rows[modDestinationCode(n, kOscFieldPwmSpeed)].amountText = T::speed;
    for (int f = 0; f < kFilterCount; ++f)
        t.rows[modDestinationCode(f, kOscFieldFilterEnvSpeed)].amountText = T::speed;
    return t;
}
inline constexpr Table kDestinationTable = buildDestinationTable();
} // namespace modmatrix_detail

// The row of destination code (0..93). Any other code names no destination: no law, rest 0 and
// the bipolar amount text.
constexpr ModDestinationInfo modDestinationInfo(int code)
{
    return code >= 0 && code < kModDestinationCount ? modmatrix_detail::kDestinationTable.rows[code]
                                                    : ModDestinationInfo{};
}
