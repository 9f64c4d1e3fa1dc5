// Parameter names, display texts and labels for the host and the editor.
//
// Arithmetic follows the engine's conventions so that a text shows what the engine does: products
// and sums of a value with a constant are single precision (the constant the nearest float), and
// are widened to double only to be formatted or raised to a power; 2^x is computed in double on a
// float exponent and narrowed to float, except in the frequency and the free tempo texts, which
// stay in double. int() truncates toward zero.

#include "params/ParameterText.h"

#include "params/ModMatrixCodes.h"
#include "params/ParameterMap.h"
#include "params/TextWriter.h"

#include <cmath>

namespace
{
using K = DisplayKind;

// int(x) toward zero; NaN gives 0 and values beyond +-1e9 are capped, so no value is undefined.
int truncInt(double x)
{
    // Only NaN differs from itself. It must be caught first, since it would pass both range tests
    // below and reach the cast.
    if (!(x == x))
        return 0;
    if (x > 1e9)
        return 1000000000;
    if (x < -1e9)
        return -1000000000;
    return static_cast<int>(x);
}

// floor(p + 0.5) with p formed in single precision and the 0.5 added in double.
int roundHalfUp(float product)
{
    // Halves go up: 12.5 becomes floor(13.0) = 13.
    return truncInt(std::floor(static_cast<double>(product) + 0.5));
}

// 2^x in double on a float exponent, narrowed to float.
float pow2f(float x)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(x)));
}

// Used where one parameter's text depends on another parameter. An index outside the map reads as
// 0 instead of memory beyond the array.
float paramAt(const float* params, int index)
{
    return (index >= 0 && index < kNumParams) ? params[index] : 0.0f;
}

// Maps 0..1 to -100..100 with 0.5 as zero: 0.75 gives 150 - 100 = 50. Rounding comes before the
// subtraction, so it works on values from 0 up.
void writeBipolar(TextWriter& out, float v)
{
    out.integer(roundHalfUp(200.0f * v) - 100, true).text(" %");
}

void writePercent(TextWriter& out, float v)
{
    out.integer(roundHalfUp(100.0f * v)).text(" %");
}

void writeDb(TextWriter& out, float db)
{
    out.fixed(db, 1, true).text(" dB");
}

// Finds the destination by stepping back the fixed distance between the amount run and the
// destination run, which lands on the same matrix slot. The same amount value can thus read as
// semitones, speed or percent, and its text changes when only the destination changes.
void writeModAmount(TextWriter& out, const float* params, int index, float v)
{
    // The destination of the amount's matrix slot decides; codes above 93 keep the plain bipolar text.
    const int d =
        selectorCode(paramAt(params, index - (kMatrixAmountBase - kMatrixDestinationBase)), kModCodeFactor);
    switch (modDestinationInfo(d).amountText)
    {
    case ModAmountText::none:
        out.text(" ");
        break;
    case ModAmountText::pitch:
        // Truncates before subtracting 48, so each step has equal width on both sides of zero. A
        // value of 0.5 gives 48.495, hence 48 - 48 = 0, and 1 gives 96 - 48 = 48.
        out.integer(truncInt(96.99f * v) - 48, true).text(" sm");
        break;
    case ModAmountText::speed:
        // A factor from 2^-2 to 2^2 shown in percent: 0 gives 25, 0.5 gives 100 and 1 gives 400.
        // The extra 0.01 keeps a product just short of a whole number from being truncated to the
        // one below.
        out.text(" ")
            .integer(truncInt(static_cast<double>(100.01f) * pow2f(4.0f * v - 2.0f)), true)
            .text(" %");
        break;
    case ModAmountText::shaper:
        out.integer(roundHalfUp(100.0f * v), true).text(" %");
        break;
    case ModAmountText::bipolar:
        writeBipolar(out, v);
        break;
    }
}

// Several kinds depend on a switch or an effect type and call this function again with the kind
// that applies. That is why the kind is passed separately from info, whose own kind stays
// unchanged. These calls go one level deep, because no kind they pass on to calls again.
void writeDisplay(TextWriter& out, const float* params, int index, DisplayKind kind,
                  const ParameterInfo& info)
{
    // Read without a check: formatParameterDisplay has already bounded the index, and the nested
    // calls pass the same one.
    const float v = params[index];
    // Holds the frequency and time texts, whose formatters write to a buffer of their own rather
    // than to an existing writer.
    char scratch[kParameterDisplaySize];
    switch (kind)
    {
    case K::empty:
        break;
    case K::blank:
        out.text(" ");
        break;
    case K::percent:
        writePercent(out, v);
        break;
    case K::percentDouble:
        out.integer(roundHalfUp(200.0f * v)).text(" %");
        break;
    case K::percentTenths:
        out.fixed(100.0f * v, 1).text(" %");
        break;
    // Leaves the reduction to whole digits to fixed(), unlike the percent kind, which goes through
    // roundHalfUp.
    case K::percentPlain:
        out.fixed(100.0f * v, 0).text(" %");
        break;
    case K::bipolarHalf:
        out.integer(roundHalfUp(100.0f * v) - 50, true).text(" %");
        break;
    case K::bipolar:
        writeBipolar(out, v);
        break;
    case K::bipolarPlain:
        out.fixed(200.0f * v - 100.0f, 0, true).text(" %");
        break;
    case K::masterLevel:
    {
        // Spans -40 to 0 dB. Values below 0.025 fall under -39 dB and read "-oo".
        const float db = 40.0f * v - 40.0f;
        if (db < -39.0f)
            out.text("-oo");
        else
            writeDb(out, db);
        break;
    }
    case K::oscLevel:
        // "Osc. Vol Knob": -60 to +10 dB at 0.5 or more, else -30 to +10 dB.
        writeDb(out, paramAt(params, kOscVolumeRangeParam) >= 0.5f ? 70.0f * v - 60.0f : 40.0f * v - 30.0f);
        break;
    case K::gainLevel:
        writeDb(out, 40.0f * v - 20.0f);
        break;
    case K::semitones:
        // Needs floor rather than truncation, since the sum is negative in the lower half and
        // truncation would make the zero step twice as wide. The ends are -36 and, from 36.99, 36;
        // 0.5 gives 0.495, so 0.
        out.fixed(std::floor(72.99f * v - 36.0f), 0, true).text(" steps");
        break;
    case K::cents:
        out.integer(roundHalfUp(200.0f * v) - 100, true).text(" cents");
        break;
    case K::dryLevel:
        // Values from 0.001 up to just under 0.005 are not "Off" but still round to "0 %".
        if (v < 0.001f)
            out.text("Off");
        else
            writePercent(out, v);
        break;
    case K::mixBalance:
        // Both sides are full in the middle and only one falls towards each end: 0.5 reads
        // "100D/100W", 0.75 reads "50D/100W" and 0.25 reads "100D/50W".
        if (v >= 0.5f)
            out.fixed(200.0f * (1.0f - v), 0).text("D/100W");
        else
            out.text("100D/").fixed(200.0f * v, 0).text("W");
        break;
    case K::panBalance:
        if (v >= 0.5f)
            out.fixed(200.0f * (1.0f - v), 0).text("L/100R");
        else
            out.text("100L/").fixed(200.0f * v, 0).text("R");
        break;
    case K::tempoText:
        // Tempo Mode "Free": 20 to 220 BPM; "Sync": a ratio to the host's tempo.
        if (paramAt(params, kTempoModeParam) >= 0.5f)
            out.fixed(200.0 * static_cast<double>(v) + 20.0, 0).text(" Bpm");
        else
            writeDisplay(out, params, index, K::tempoRatio, info);
        break;
    case K::tempoRatio:
        out.text(makeOptionList(kTempoRatioTexts).pick(v, kTempoRatioFactor)).text(" x tempo");
        break;
    case K::tuning:
    {
        // 440 Hz times 2^(-1/12 .. +1/12): 415 to 466 Hz, all in single precision.
        const float x = (v + v) / 12.0f - 1.0f / 12.0f;
        // The middle value 0.5 makes the exponent exactly 0 and so gives 440.
        const float hz = 440.0f * pow2f(x);
        out.integer(truncInt(hz)).text(" Hz");
        break;
    }
    case K::frequency:
        formatFrequencyText(scratch, sizeof scratch, v);
        out.text(scratch);
        break;
    case K::time:
        formatTimeText(scratch, sizeof scratch, v);
        out.text(scratch);
        break;
    case K::syncDivision:
        out.text(makeOptionList(kSyncDivisionTexts).pick(v, kSyncDivisionFactor));
        break;
    case K::syncDivisionReversed:
        out.text(makeOptionList(kReversedSyncDivisionTexts).pick(v, kSyncDivisionFactor));
        break;
    // The sync switch is tested first, so "Off" appears only for a free-running LFO at exactly 0.
    // At 0.5 the free rate is 32 x 0.02685546875, shown as 0.86 Hz.
    case K::lfoRate:
        // The LFO's own "LFO Sync" decides.
        if (paramAt(params, index + (kLfoSyncBase - kLfoSpeedBase)) >= 0.5f)
            writeDisplay(out, params, index, K::syncDivisionReversed, info);
        else if (v == 0.0f)
            out.text("Off");
        else // 27.5 x 2^(10 v - 10) Hz: 0.03 to 27.50 Hz
            out.fixed(pow2f(10.0f * v) * 0.02685546875f, 2, false, 4).text(" Hz");
        break;
    case K::fxRate:
        if (v == 0.0f)
            out.text("Off");
        else // 13.75 x 2^(10 v - 10) Hz: 0.01 to 13.75 Hz
            out.fixed(pow2f(10.0f * v) * 0.013427734375f, 2, false, 4).text(" Hz");
        break;
    case K::multiEnvLength:
        // The multi-envelope's own "M-Env # Sync" is on below 0.5.
        if (paramAt(params, index + (kMultiEnvSyncBase - kMultiEnvLengthBase)) >= 0.5f)
            writeDisplay(out, params, index, K::time, info);
        else
            writeDisplay(out, params, index, K::syncDivision, info);
        break;
    case K::bendUp:
        out.text(makeOptionList(kBendStepTexts).pick(v, kBendUpFactor));
        break;
    case K::bendDown:
    {
        // Code 0 is taken by "As Up", so the list is shifted by one: code 1 shows entry 0 of
        // kBendStepTexts.
        const int k = selectorCode(v, kBendDownFactor);
        out.text(k == 0 ? "As Up" : makeOptionList(kBendStepTexts).at(k - 1));
        break;
    }
    case K::onOff:
        // Strictly greater, so exactly 0.5 reads "OFF", while the sync and mode tests in this
        // function count 0.5 as the upper choice.
        out.text(v > 0.5f ? "ON" : "OFF");
        break;
    case K::onOffInverted:
        out.text(v > 0.5f ? "OFF" : "ON");
        break;
    case K::option:
        out.text(info.list.pick(v, info.factor));
        break;
    case K::voiceCount:
        out.integer(voiceCountFromValue(v)).text(" Voices");
        break;
    case K::unisonCount:
        // The index counts from 0, so 1 is added to show a count.
        out.integer(optionIndex(v, 7.99f, 8) + 1).text(" Voices");
        break;
    case K::stepCount:
        out.integer(optionIndex(v, 31.99f, 32) + 1).text(" steps");
        break;
    case K::arpLength:
        // Truncates instead of rounding: 0.509 reads 50.
        if (v < 0.009f)
            out.text("as set");
        else
            out.integer(truncInt(100.0f * v)).text(" % of note");
        break;
    // Uses the same factor as writeModAmount, so the destination shown and the unit of its amount
    // come from the same code.
    case K::modDestinationText:
        out.text(makeOptionList(kModDestinationTexts).pick(v, kModCodeFactor));
        break;
    case K::modSourceText:
        out.text(makeOptionList(kModSourceTexts).pick(v, kModCodeFactor));
        break;
    case K::modAmountText:
        writeModAmount(out, params, index, v);
        break;
    case K::fxParameterText:
    {
        // Slot B's cells lie above slot A's, so one comparison finds the slot; j is then the cell
        // within it. The two effect type parameters must be neighbours, as the slot is added to
        // kFxTypeParamA.
        const int slot = index >= kFxParamBaseB ? 1 : 0;
        const int j = index - (slot ? kFxParamBaseB : kFxParamBaseA);
        const int type = fxTypeFromValue(paramAt(params, kFxTypeParamA + slot));
        const DisplayKind fxKind = fxParameterKind(type, j);
        // A cell of kind fxParameterText would lead straight back here without end, so it writes
        // nothing instead.
        if (fxKind != K::fxParameterText)
            writeDisplay(out, params, index, fxKind, info);
        break;
    }
    case K::noteValue:
        out.text(makeOptionList(kNoteValueTexts).pick(v, kNoteValueFactor));
        break;
    case K::lengthMs:
        out.fixed(50.0f * v, 1).text(" ms");
        break;
    case K::stageCount:
        out.integer(optionIndex(v, 7.99f, 8) + 1);
        break;
    case K::boostDb:
        out.fixed(40.0f * v - 20.0f, 0, true).text(" db");
        break;
    case K::bitDepth:
        out.integer(16 - optionIndex(v, 15.99f, 16));
        break;
    case K::reducedSampleRate:
    {
        // 44100 divided by 1 .. 32, an integer division.
        int divisor = truncInt(pow2f(5.0f * v));
        // A value below 0 or a NaN would truncate to a divisor of 0, and the integer division
        // below must not see that. Within range, 0.5 gives 2^2.5 = 5.65, so 5, and 44100 / 5 =
        // 8820.
        divisor = divisor < 1 ? 1 : divisor;
        out.integer(44100 / divisor);
        break;
    }
    case K::preDelayMs:
        // Doubles with every tenth of the range: 0.5 ms at 0, 16 ms at 0.5 and 512 ms at 1.
        out.fixed(0.5f * pow2f(10.0f * v), 1).text(" ms");
        break;
    case K::roomSize:
        // Moves in steps of 0.25 m: 0.5 gives floor(15.995) = 15, so 3.75, and 1 gives 31 x 0.25 =
        // 7.75.
        out.fixed(std::floor(31.99f * v) * 0.25f, 2).text(" m");
        break;
    case K::gateMode:
        out.text(makeOptionList(kGateModeTexts).pick(v, kThreeChoiceFactor));
        break;
    case K::gateSync:
        out.text(makeOptionList(kGateSyncTexts).pick(v, kThreeChoiceFactor));
        break;
    case K::ampModel:
        out.text(makeOptionList(kAmpModelTexts).pick(v, 5.99f));
        break;
    }
}

// Takes the smaller of buffer size and limit, so a text keeps its maximum length even in a larger
// buffer. The limits passed in include the terminating zero.
size_t boundedSize(size_t size, int limit)
{
    return size < static_cast<size_t>(limit) ? size : static_cast<size_t>(limit);
}
} // namespace

void formatTimeText(char* text, size_t size, float v)
{
    // The floor comes before the comparison with 1000, so 999.7 reads "999 ms" and never "1000
    // ms". The top value 16384 reads "16.4 sec".
    TextWriter out(text, boundedSize(size, kParameterDisplaySize));
    const float ms = std::floor(pow2f(14.0f * v)); // 1 .. 16384
    if (ms < 1000.0f)
        out.fixed(ms, 0).text(" ms");
    else
        out.fixed(ms / 1000.0f, 1).text(" sec");
}

void formatFrequencyText(char* text, size_t size, float v)
{
    TextWriter out(text, boundedSize(size, kParameterDisplaySize));
    // The product 10 v is still single precision; only the power and the factor 20 are double. A
    // value of 0.5 gives 20 x 32 = 640 Hz.
    const double hz = 20.0 * std::pow(2.0, static_cast<double>(10.0f * v)); // 20 .. 20480
    if (hz < 1000.0)
        out.fixed(hz, 0).text(" Hz");
    else
        out.fixed(hz / 1000.0, 1).text(" kHz");
}

// An index outside the map gets the empty entry with the fixed rule, so params is not read for it.
// The other rules read params and subtract their base without a check, relying on the map to give
// those rules only to their own runs.
void formatParameterName(const float* params, int index, char* text, size_t size)
{
    TextWriter out(text, boundedSize(size, kParameterNameSize));
    const ParameterInfo& info = parameterInfo(index);
    switch (info.nameRule)
    {
    case NameRule::fixed:
        out.text(info.name);
        break;
    case NameRule::fxSlotA:
        out.text("FXA:").text(
            kFxParameterNames[fxTypeFromValue(params[kFxTypeParamA])][index - kFxParamBaseA]);
        break;
    case NameRule::fxSlotB:
        out.text("FXB:").text(
            kFxParameterNames[fxTypeFromValue(params[kFxTypeParamA + 1])][index - kFxParamBaseB]);
        break;
    case NameRule::lfoSpeed:
        // Must use the same switch and threshold as the lfoRate display, so that "LFO Period" goes
        // with a note division and "LFO Speed" with a rate in Hz.
        out.text(params[index + (kLfoSyncBase - kLfoSpeedBase)] >= 0.5f ? "LFO Period" : "LFO Speed");
        break;
    }
}

void formatParameterDisplay(const float* params, int index, char* text, size_t size)
{
    // Constructed before the range check, so that an index outside the map still leaves an empty
    // text in the buffer.
    TextWriter out(text, boundedSize(size, kParameterDisplaySize));
    if (index < 0 || index >= kNumParams)
        return;
    const ParameterInfo& info = parameterInfo(index);
    writeDisplay(out, params, index, info.kind, info);
}
