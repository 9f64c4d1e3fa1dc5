#include "params/ParameterMap.h"

#include <array>

namespace
{
using K = DisplayKind;

using ParameterTable = std::array<ParameterInfo, kNumParams>;

// Writes runs of the map into the table. In a name pattern '#' stands for a letter that steps
// with the index, starting at `letter` ("Osc # Vol" over 6 indices gives "Osc A Vol" .. "Osc F Vol");
// a pattern without '#' gives every index of the run the same name.
struct MapBuilder
{
    ParameterTable table{};

    constexpr void run(int first, int count, const char* pattern, K kind, char letter = 'A')
    {
        for (int k = 0; k < count; ++k)
        {
            ParameterInfo& info = table[first + k];
            int n = 0;
            for (const char* c = pattern; *c && n < kMaxParameterNameChars; ++c)
                info.name[n++] = (*c == '#') ? static_cast<char>(letter + k) : *c;
            info.name[n] = 0;
            info.kind = kind;
        }
    }
    constexpr void option(int first, int count, const char* pattern, OptionList list, float factor)
    {
        run(first, count, pattern, K::option);
        for (int k = 0; k < count; ++k)
        {
            table[first + k].list = list;
            table[first + k].factor = factor;
        }
    }
    constexpr void rule(int first, int count, NameRule nameRule, K kind)
    {
        run(first, count, "", kind);
        for (int k = 0; k < count; ++k)
            table[first + k].nameRule = nameRule;
    }
};

constexpr const char* kGlobalOffsetNames[13] = {
    "Global Feedback",  "Global FM",          "Global Sym",         "Global PWM",
    "Global Shaping",   "Global Filter Freq", "Global Filter Q",    "Global Filter Distort",
    "Global Env Speed", "Global Env Attack",  "Global Env Release", "Global LFO Speed",
    "Global LFO Amount"};

constexpr ParameterTable buildParameterTable()
{
    MapBuilder m;
    const float two = kTwoChoiceFactor;
    const float three = kThreeChoiceFactor;

    // Global, oscillator and filter settings.
    m.run(1, 1, "Volume", K::masterLevel);
    m.run(2, 1, "Port Time", K::percent);
    m.run(3, 1, "Global Transpose", K::semitones);
    m.run(4, 1, "Bend Up", K::bendUp);
    m.run(5, 6, "Osc # Vol", K::oscLevel);
    m.run(11, 6, "Osc # Tuning", K::semitones);
    m.run(17, 6, "Osc # Fine Tuning", K::cents);
    m.run(23, 6, "Osc # Feedback", K::percent);
    m.run(29, 1, "Velocity", K::percent);
    m.run(30, 6, "Osc # Shaping", K::percent);
    m.run(36, 2, "Osc # PWM Amount", K::percent);
    m.run(38, 2, "Osc # Symmetry", K::bipolarHalf);
    for (int f = 0; f < 2; ++f) // filter A at 40, filter B at 48
    {
        const int base = 40 + 8 * f;
        const char letter = static_cast<char>('A' + f);
        m.run(base + 0, 1, "Filter # Frequency", K::frequency, letter);
        m.run(base + 1, 1, "Filter # Resonance", K::percent, letter);
        m.run(base + 2, 1, "Filter # Distortion", K::percent, letter);
        m.run(base + 3, 1, "Envelope > Filter #", K::bipolarHalf, letter);
        m.run(base + 4, 1, "Filter # keytracking", K::bipolarHalf, letter);
        m.run(base + 5, 1, "Velocity > Filter #", K::bipolarHalf, letter);
        m.run(base + 6, 1, "Modulation > Filter #", K::bipolarHalf, letter);
        m.run(base + 7, 1, "Filter # Dest", K::empty, letter);
    }
    m.run(57, 1, "Dry Volume", K::dryLevel);
    m.run(58, 2, "FX # Volume", K::percentDouble);
    m.run(60, 1, "FX A Mix", K::mixBalance);
    m.rule(kFxParamBaseA, kFxParameterCount, NameRule::fxSlotA, K::fxParameterText);
    m.run(68, 1, "FX A Pan", K::panBalance);
    m.run(69, 1, "FX B Mix", K::mixBalance);
    m.rule(kFxParamBaseB, kFxParameterCount, NameRule::fxSlotB, K::fxParameterText);
    m.run(77, 1, "FX B Pan", K::panBalance);
    m.run(78, 1, "Tempo", K::tempoText);
    for (int g = 0; g < 13; ++g)
        m.run(79 + g, 1, kGlobalOffsetNames[g], K::bipolarHalf);
    m.run(92, 1, "Global Step Speed", K::tempoRatio);
    m.run(93, 1, "Global Seq Speed", K::tempoRatio);
    m.run(94, 2, "FX # Mix", K::bipolarHalf); // mix offsets; the names repeat those of 60 and 69
    m.run(97, 1, "Dry Pan", K::panBalance);
    m.run(98, 2, "Filter # Pan", K::panBalance);
    m.run(100, 1, "Filter Smooth", K::percent);
    m.run(101, 1, "Velocity Curve", K::bipolar);
    m.run(102, 1, "Global Tuning", K::tuning);
    m.run(103, 6, "Vel > Osc # Volume", K::percent);
    m.run(109, 6, "Osc # Precision", K::percent);
    m.run(115, 1, "Prec Min Speed", K::percent);
    m.run(116, 1, "Prec Max Spd", K::percent);

    // Envelope block: base + envelope slot 0..9, one name per group.
    m.run(120, 10, "Pre-Delay Time", K::syncDivision);
    m.run(130, 10, "Attack Time", K::time);
    m.run(140, 10, "Attack Curve", K::bipolar);
    m.run(150, 10, "Hold Time", K::time);
    m.run(160, 10, "Decay Time", K::time);
    m.run(170, 10, "Decay Curve", K::bipolar);
    m.run(180, 10, "Sustain Level", K::percent);
    m.run(190, 10, "Fade Level", K::bipolar);
    m.run(200, 10, "Release Time", K::time);
    m.run(210, 10, "Release Curve", K::bipolar);
    m.run(220, 10, "Envelope Amount", K::percent);
    m.run(230, 10, "Key > Speed", K::bipolar);
    m.run(240, 10, "Velocity > Speed", K::bipolar);
    m.run(250, 10, "Env Retrigger Time", K::syncDivisionReversed);

    // LFO block: base + LFO index 0..9.
    m.rule(kLfoSpeedBase, kLfoTabCount, NameRule::lfoSpeed, K::lfoRate);
    m.run(270, 10, "LFO Amount", K::percentTenths);
    m.run(280, 10, "LFO Smooth", K::percent);
    m.run(290, 10, "LFO Symmetry", K::bipolar);
    m.run(300, 10, "Key > LFO Speed", K::bipolar);
    m.run(310, 10, "LFO Attack", K::percent);
    m.run(320, 10, "LFO Decay", K::percent);
    m.run(330, 10, "LFO Humanize", K::percent);
    m.option(610, 10, "LFO Reset Mode", makeOptionList(kResetModeTexts), three);
    m.option(kLfoSyncBase, 10, "LFO Sync", makeOptionList(kLfoSyncTexts), two);

    // Oscillator range, filter routing, pitch bend, multi-envelopes.
    m.option(kOscVolumeRangeParam, 1, "Osc. Vol Knob", makeOptionList(kOscVolumeRangeTexts), two);
    m.option(350, 1, "Filter Mode", makeOptionList(kFilterRoutingTexts), two);
    m.run(364, 1, "Bend Down", K::bendDown);
    m.option(372, 4, "M-Env # Loop", makeOptionList(kMultiEnvLoopTexts), two);
    m.run(kMultiEnvLengthBase, 4, "M-Env # Length", K::multiEnvLength);
    m.option(392, 4, "M-Env # Rel", makeOptionList(kMultiEnvReleaseTexts), two);
    m.run(396, 4, "M-Env # Key>Env", K::bipolar);
    m.option(kMultiEnvSyncBase, 4, "M-Env # Sync", makeOptionList(kMultiEnvSyncTexts), two);

    // Step modulators and modulation matrix.
    m.run(636, 3, "Step # Speed", K::tempoRatio);
    m.option(639, 3, "Step # Reset Mode", makeOptionList(kResetModeTexts), three);
    m.run(642, 3, "Step # Smooth", K::percent);
    m.run(kMatrixDestinationBase, kMatrixSlots, "", K::modDestinationText);
    m.run(670, kMatrixSlots, "", K::modSourceText);
    m.run(kMatrixAmountBase, kMatrixSlots, "", K::modAmountText);

    // Sequencer and oscillator switches.
    m.run(1101, 1, "Seq Length", K::stepCount);
    m.option(1359, 1, "", makeOptionList(kSequencerSyncingTexts), three);
    m.run(1360, 6, "Osc # Status", K::onOff);
    m.run(1366, 6, "Osc # Keytrack", K::onOff);
    m.option(1384, 6, "Osc # Shaping", makeOptionList(kShapingKindTexts), two);
    m.run(1390, 6, "Osc # Mode", K::blank);
    m.option(1396, 1, "Oversampling", makeOptionList(kOversamplingTexts), three);
    m.option(kTempoModeParam, 1, "Tempo Mode", makeOptionList(kTempoModeTexts), two);
    m.option(1398, 1, "Play Mode", makeOptionList(kPlayModeTexts), kPlayModeFactor);
    m.option(1399, 1, "Port Mode", makeOptionList(kPortModeTexts), kPortModeFactor);
    m.run(1400, 6, "Osc # Invert", K::onOff);
    m.option(1414, 1, "FX Routing", makeOptionList(kFilterRoutingTexts), two);
    m.run(1416, 1, "Seq Speed", K::tempoRatio);
    m.option(1418, 1, "Equalizer", makeOptionList(kEqualiserTexts), two);
    m.run(1419, 1, "Low Freq", K::frequency);
    m.run(1420, 1, "Low Vol", K::gainLevel);
    m.run(1421, 1, "High Freq", K::frequency);
    m.run(1422, 1, "High Vol", K::gainLevel);
    m.run(1423, 1, "Over-Filter Frq", K::percent);
    m.run(1424, 1, "Seq Slide", K::percent);
    m.run(1426, 1, "Seq Swing", K::percent);
    m.run(1428, 1, "Seq Vol Smooth", K::percent);
    m.option(1431, 1, "Over-Filter", makeOptionList(kOverFilterTexts), two);
    m.run(1432, 1, "Voices", K::voiceCount);
    m.run(1433, 1, "Mono Unison", K::unisonCount);

    // Arpeggiator and the rest.
    m.run(1800, 1, "Arp Mode", K::empty);
    m.run(1801, 1, "Arp Latch", K::onOff);
    m.run(1802, 1, "Arp Speed", K::tempoRatio);
    m.run(1803, 1, "Arp Octaves", K::empty);
    m.run(1804, 1, "Arp Length", K::arpLength);
    m.run(1805, 1, "Arp Swing", K::percent);
    m.run(1806, 1, "Arp No Steps", K::empty);
    m.run(1807, 1, "Arp Slide", K::percent);
    m.run(1808, 1, "Vel Key/Arp Mix", K::percent);
    m.run(1809, 1, "Arp Sync", K::onOffInverted);
    m.option(2495, 1, "Menu Button", makeOptionList(kMenuButtonTexts), two);
    return m.table;
}

constexpr ParameterTable kParameterTable = buildParameterTable();
constexpr ParameterInfo kNoParameter{};

// Display kind of each effect parameter cell; K::empty exactly where the name is "".
constexpr K kFxParameterKinds[kFxTypeCount][kFxParameterCount] = {
    // None
    {K::empty, K::empty, K::empty, K::empty, K::empty, K::empty, K::empty},
    // Mono Delay
    {K::noteValue, K::bipolarPlain, K::frequency, K::frequency, K::percentPlain, K::percentPlain, K::fxRate},
    // Stereo Delay
    {K::noteValue, K::noteValue, K::bipolarPlain, K::bipolarPlain, K::frequency, K::frequency,
     K::percentPlain},
    // Chorus
    {K::lengthMs, K::percentPlain, K::fxRate, K::percentPlain, K::frequency, K::percentPlain, K::empty},
    // Flanger
    {K::lengthMs, K::percentPlain, K::syncDivisionReversed, K::bipolarPlain, K::percentPlain, K::frequency,
     K::frequency},
    // Phaser
    {K::stageCount, K::frequency, K::percentPlain, K::percentPlain, K::syncDivisionReversed, K::percentPlain,
     K::percentPlain},
    // Distort
    {K::percentPlain, K::bipolarPlain, K::percentPlain, K::frequency, K::percentPlain, K::boostDb,
     K::bipolarPlain},
    // Low Fi
    {K::bitDepth, K::reducedSampleRate, K::frequency, K::bipolarPlain, K::empty, K::empty, K::empty},
    // Stereo Widener
    {K::percentPlain, K::percentPlain, K::fxRate, K::frequency, K::frequency, K::empty, K::empty},
    // Reverb
    {K::preDelayMs, K::roomSize, K::percentPlain, K::frequency, K::frequency, K::percentPlain, K::empty},
    // Comb
    {K::frequency, K::bipolarPlain, K::percentPlain, K::frequency, K::bipolarPlain, K::percentPlain,
     K::syncDivisionReversed},
    // Gator
    {K::syncDivisionReversed, K::percentPlain, K::gateMode, K::empty, K::empty, K::empty, K::gateSync},
    // Amp Sim
    {K::ampModel, K::percentPlain, K::gainLevel, K::gainLevel, K::gainLevel, K::empty, K::empty},
    // Wah/Delay
    {K::frequency, K::frequency, K::syncDivisionReversed, K::percentPlain, K::noteValue, K::percentPlain,
     K::percentPlain},
    // AutoPan
    {K::percentPlain, K::syncDivisionReversed, K::empty, K::empty, K::empty, K::empty, K::empty},
    // Chorus/Delay
    {K::lengthMs, K::percentPlain, K::fxRate, K::percentPlain, K::noteValue, K::percentPlain,
     K::percentPlain},
    // Waveshaper
    {K::percentPlain, K::percentPlain, K::bipolarPlain, K::frequency, K::percentPlain,
     K::syncDivisionReversed, K::empty},
};

constexpr bool fxKindsMatchNames()
{
    for (int t = 0; t < kFxTypeCount; ++t)
        for (int j = 0; j < kFxParameterCount; ++j)
            if ((kFxParameterKinds[t][j] == K::empty) != (kFxParameterNames[t][j][0] == 0))
                return false;
    return true;
}
static_assert(fxKindsMatchNames(), "every named effect parameter has a display kind, and only those");
} // namespace

const ParameterInfo& parameterInfo(int index)
{
    if (index < 0 || index >= kNumParams)
        return kNoParameter;
    return kParameterTable[index];
}

DisplayKind fxParameterKind(int fxType, int j)
{
    if (fxType < 0 || fxType >= kFxTypeCount || j < 0 || j >= kFxParameterCount)
        return K::empty;
    return kFxParameterKinds[fxType][j];
}
