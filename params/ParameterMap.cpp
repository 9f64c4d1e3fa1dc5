/*
 * Builds the table of parameter entries while compiling and answers lookups into it.
 * buildParameterMap drives a MapBuilder with one call per run of indices, and the finished builder
 * is kept as a constant so that its overlap flag can be tested before the table is copied out.
 * Effect parameters need a second step: their entries carry only the kind fxParameterText, and the
 * kind of the text really shown comes from a table indexed by effect type and cell. Both lookup
 * functions check their arguments and fall back to an empty result. Everything here is constant,
 * so lookups share no changing state.
 */
#include "params/ParameterMap.h"

#include <array>

namespace
{
using K = DisplayKind;

using ParameterTable = std::array<ParameterInfo, kNumParams>;

// Writes runs of the map into the table. In a name pattern '#' stands for a letter that steps
// with the index, starting at `letter` ("Osc # Vol" over 6 indices gives "Osc A Vol" .. "Osc F Vol");
// a pattern without '#' gives every index of the run the same name. An index that a second run
// writes again marks the map as overlapping, which a static_assert below refuses.
struct MapBuilder
{
    // Value-initialised, so an index that no run writes keeps an empty name, the fixed rule and
    // the empty kind. Such a gap compiles without complaint, because only double writes are
    // checked.
    ParameterTable table{};
    // One flag per table index. It serves the overlap test alone and is not carried into the final
    // table.
    std::array<bool, kNumParams> written{};
    // Sticky: once one index has been written twice, later runs cannot reset it.
    bool overlapping = false;

    // The letter is `letter + k`, so a run of several indices normally starts at 'A', while a run
    // of one index names its letter directly: "Filter # Dest" with letter 'B' gives "Filter B
    // Dest". A run that leaves the table stops the build, since an out-of-range access is not
    // allowed in a constant expression.
    constexpr void run(int first, int count, const char* pattern, K kind, char letter = 'A')
    {
        for (int k = 0; k < count; ++k)
        {
            // The flag has to be read before the next line sets it, otherwise every index would
            // count as written twice.
            overlapping = overlapping || written[first + k];
            written[first + k] = true;
            ParameterInfo& info = table[first + k];
            int n = 0;
            // Copies at most 21 characters, so n ends at 21 or less and the terminating zero still
            // fits into the 22 chars of the name. A longer pattern is cut there without a compile
            // error.
            for (const char* c = pattern; *c && n < kMaxParameterNameChars; ++c)
                info.name[n++] = (*c == '#') ? static_cast<char>(letter + k) : *c;
            info.name[n] = 0;
            info.kind = kind;
        }
    }
    // Writes the names through run() and then adds what the option kind needs for its display: the
    // list and the factor that turns a value into a position in it. List and factor belong
    // together, so a list that gains or loses entries needs another factor.
    constexpr void option(int first, int count, const char* pattern, OptionList list, float factor)
    {
        run(first, count, pattern, K::option);
        for (int k = 0; k < count; ++k)
        {
            table[first + k].list = list;
            table[first + k].factor = factor;
        }
    }
    // Leaves the stored name empty and records only how to make it. formatParameterName builds the
    // text on request, because it depends on current parameter values that a constant table cannot
    // hold.
    constexpr void rule(int first, int count, NameRule nameRule, K kind)
    {
        run(first, count, "", kind);
        for (int k = 0; k < count; ++k)
            table[first + k].nameRule = nameRule;
    }
};

// Position g names index kGlobalOffsetBase + g, so the order must follow the parameter indices. A
// missing name would leave a null pointer at the end, which run() would read through while
// compiling, and the build would stop.
constexpr const char* kGlobalOffsetNames[kGlobalOffsetCount] = {
    "Global Feedback",  "Global FM",          "Global Sym",         "Global PWM",
    "Global Shaping",   "Global Filter Freq", "Global Filter Q",    "Global Filter Distort",
    "Global Env Speed", "Global Env Attack",  "Global Env Release", "Global LFO Speed",
    "Global LFO Amount"};

// Ties the end of the name list to the parameter it names: the thirteenth entry, "Global LFO
// Amount", sits at kGlobalOffsetBase + 12. Moving the base or changing the count alone fails here.
static_assert(kGlobalOffsetBase + kGlobalOffsetCount - 1 == kGlobalLfoAmountParam);
static_assert(kFxPanOffset == kFxParamOffset + kFxParameterCount,
              "the pan follows the seven effect parameters");

// Each call writes its own indices, so the order of the calls does not affect the result. Only
// indices are checked for overlap, not names, and a few names do occur more than once.
constexpr MapBuilder buildParameterMap()
{
    // Starts with no index written; the runs below fill it and the whole builder is returned,
    // flags included.
    MapBuilder m;
    // Factors for lists of two and three choices. A call that changes to a list of another length
    // must change its factor as well.
    const float two = kTwoChoiceFactor;
    const float three = kThreeChoiceFactor;

    // Global, oscillator and filter settings.
    m.run(kVolumeParam, 1, "Volume", K::masterLevel);
    m.run(kPortTimeParam, 1, "Port Time", K::percent);
    m.run(kGlobalTransposeParam, 1, "Global Transpose", K::semitones);
    m.run(kBendUpParam, 1, "Bend Up", K::bendUp);
    m.run(kOscVolumeBase, kOscCount, "Osc # Vol", K::oscLevel);
    m.run(kOscTuningBase, kOscCount, "Osc # Tuning", K::semitones);
    m.run(kOscFineTuningBase, kOscCount, "Osc # Fine Tuning", K::cents);
    m.run(kOscFeedbackBase, kOscCount, "Osc # Feedback", K::percent);
    m.run(kVelocityParam, 1, "Velocity", K::percent);
    m.run(kOscShapingBase, kOscCount, "Osc # Shaping", K::percent);
    // Counts kPwmOscCount instead of kOscCount, as does the symmetry run below; both letters start
    // at 'A' again.
    m.run(kOscPwmAmountBase, kPwmOscCount, "Osc # PWM Amount", K::percent);
    m.run(kOscSymmetryBase, kPwmOscCount, "Osc # Symmetry", K::bipolarHalf);
    // A filter's settings lie together in a block of kFilterStride indices, so the same setting of
    // two filters is not adjacent and one run cannot cover both. Each call therefore writes one
    // index and passes the letter: f = 1 gives base kFilterBase + kFilterStride and "Filter B
    // Frequency".
    for (int f = 0; f < kFilterCount; ++f)
    {
        const int base = kFilterBase + kFilterStride * f;
        const char letter = static_cast<char>('A' + f);
        m.run(base + kFilterFrequencyOffset, 1, "Filter # Frequency", K::frequency, letter);
        m.run(base + kFilterResonanceOffset, 1, "Filter # Resonance", K::percent, letter);
        m.run(base + kFilterDistortionOffset, 1, "Filter # Distortion", K::percent, letter);
        m.run(base + kFilterEnvelopeOffset, 1, "Envelope > Filter #", K::bipolarHalf, letter);
        m.run(base + kFilterKeytrackingOffset, 1, "Filter # keytracking", K::bipolarHalf, letter);
        m.run(base + kFilterVelocityOffset, 1, "Velocity > Filter #", K::bipolarHalf, letter);
        m.run(base + kFilterModulationOffset, 1, "Modulation > Filter #", K::bipolarHalf, letter);
        // Has a host name but the empty kind, so its display text is "".
        m.run(base + kFilterDestOffset, 1, "Filter # Dest", K::empty, letter);
    }
    m.run(kDryVolumeParam, 1, "Dry Volume", K::dryLevel);
    m.run(kFxVolumeBase, kFxSlotCount, "FX # Volume", K::percentDouble);
    // The slots are interleaved like the filters, with kFxSlotStride indices from one slot to the
    // next.
    for (int s = 0; s < kFxSlotCount; ++s)
    {
        const int base = kFxSlotBase + kFxSlotStride * s;
        const char letter = static_cast<char>('A' + s);
        m.run(base + kFxMixOffset, 1, "FX # Mix", K::mixBalance, letter);
        // The seven cells get a rule instead of a name because both name and display change with
        // the slot's effect type. Only slot 0 gets the "FXA:" rule and any other slot gets "FXB:",
        // so a third slot would need a rule of its own.
        m.rule(base + kFxParamOffset, kFxParameterCount, s == 0 ? NameRule::fxSlotA : NameRule::fxSlotB,
               K::fxParameterText);
        m.run(base + kFxPanOffset, 1, "FX # Pan", K::panBalance, letter);
    }
    m.run(kTempoParam, 1, "Tempo", K::tempoText);
    // One run per index, since each offset has its own text rather than a stepping letter.
    for (int g = 0; g < kGlobalOffsetCount; ++g)
        m.run(kGlobalOffsetBase + g, 1, kGlobalOffsetNames[g], K::bipolarHalf);
    m.run(kGlobalStepSpeedParam, 1, "Global Step Speed", K::tempoRatio);
    m.run(kGlobalSeqSpeedParam, 1, "Global Seq Speed", K::tempoRatio);
    // The display tells them apart from the slots' mixes: these are offsets from -50 to +50 %,
    // with 0.5 giving 50 - 50 = 0.
    m.run(kGlobalFxMixBase, kFxSlotCount, "FX # Mix", K::bipolarHalf); // the names repeat the slots' mixes
    m.run(kDryPanParam, 1, "Dry Pan", K::panBalance);
    m.run(kFilterPanBase, kFilterCount, "Filter # Pan", K::panBalance);
    m.run(kFilterSmoothParam, 1, "Filter Smooth", K::percent);
    m.run(kVelocityCurveParam, 1, "Velocity Curve", K::bipolar);
    m.run(kGlobalTuningParam, 1, "Global Tuning", K::tuning);
    m.run(kVelToOscVolumeBase, kOscCount, "Vel > Osc # Volume", K::percent);
    m.run(kOscPrecisionBase, kOscCount, "Osc # Precision", K::percent);
    m.run(kPrecMinSpeedParam, 1, "Prec Min Speed", K::percent);
    m.run(kPrecMaxSpeedParam, 1, "Prec Max Spd", K::percent);

    // Envelope block: base + envelope slot 0..9, one name per group.
    m.run(kPreDelayTimeBase, kEnvelopeSlotCount, "Pre-Delay Time", K::syncDivision);
    m.run(kAttackTimeBase, kEnvelopeSlotCount, "Attack Time", K::time);
    m.run(kAttackCurveBase, kEnvelopeSlotCount, "Attack Curve", K::bipolar);
    m.run(kHoldTimeBase, kEnvelopeSlotCount, "Hold Time", K::time);
    m.run(kDecayTimeBase, kEnvelopeSlotCount, "Decay Time", K::time);
    m.run(kDecayCurveBase, kEnvelopeSlotCount, "Decay Curve", K::bipolar);
    m.run(kSustainLevelBase, kEnvelopeSlotCount, "Sustain Level", K::percent);
    m.run(kFadeLevelBase, kEnvelopeSlotCount, "Fade Level", K::bipolar);
    m.run(kReleaseTimeBase, kEnvelopeSlotCount, "Release Time", K::time);
    m.run(kReleaseCurveBase, kEnvelopeSlotCount, "Release Curve", K::bipolar);
    m.run(kEnvelopeAmountBase, kEnvelopeSlotCount, "Envelope Amount", K::percent);
    m.run(kKeyToSpeedBase, kEnvelopeSlotCount, "Key > Speed", K::bipolar);
    m.run(kVelocityToSpeedBase, kEnvelopeSlotCount, "Velocity > Speed", K::bipolar);
    m.run(kEnvRetriggerTimeBase, kEnvelopeSlotCount, "Env Retrigger Time", K::syncDivisionReversed);

    // LFO block: base + LFO index 0..9.
    m.rule(kLfoSpeedBase, kLfoSlotCount, NameRule::lfoSpeed, K::lfoRate);
    m.run(kLfoAmountBase, kLfoSlotCount, "LFO Amount", K::percentTenths);
    m.run(kLfoSmoothBase, kLfoSlotCount, "LFO Smooth", K::percent);
    m.run(kLfoSymmetryBase, kLfoSlotCount, "LFO Symmetry", K::bipolar);
    m.run(kKeyToLfoSpeedBase, kLfoSlotCount, "Key > LFO Speed", K::bipolar);
    m.run(kLfoAttackBase, kLfoSlotCount, "LFO Attack", K::percent);
    m.run(kLfoDecayBase, kLfoSlotCount, "LFO Decay", K::percent);
    m.run(kLfoHumanizeBase, kLfoSlotCount, "LFO Humanize", K::percent);
    m.option(kLfoResetModeBase, kLfoSlotCount, "LFO Reset Mode", makeOptionList(kResetModeTexts), three);
    m.option(kLfoSyncBase, kLfoSlotCount, "LFO Sync", makeOptionList(kLfoSyncTexts), two);

    // Oscillator range, filter routing, pitch bend, multi-envelopes.
    m.option(kOscVolumeRangeParam, 1, "Osc. Vol Knob", makeOptionList(kOscVolumeRangeTexts), two);
    m.option(kFilterModeParam, 1, "Filter Mode", makeOptionList(kFilterRoutingTexts), two);
    m.run(kBendDownParam, 1, "Bend Down", K::bendDown);
    m.option(kMenvLoopFirst, kMenvCount, "M-Env # Loop", makeOptionList(kMultiEnvLoopTexts), two);
    // Its display reads the sync switch of the same multi-envelope, so this run and the one at
    // kMultiEnvSyncBase must stay parallel.
    m.run(kMultiEnvLengthBase, kMenvCount, "M-Env # Length", K::multiEnvLength);
    m.option(kMultiEnvReleaseBase, kMenvCount, "M-Env # Rel", makeOptionList(kMultiEnvReleaseTexts), two);
    m.run(kMultiEnvKeyToEnvBase, kMenvCount, "M-Env # Key>Env", K::bipolar);
    m.option(kMultiEnvSyncBase, kMenvCount, "M-Env # Sync", makeOptionList(kMultiEnvSyncTexts), two);

    // Step modulators and modulation matrix.
    m.run(kStepSpeedBase, kStepModCount, "Step # Speed", K::tempoRatio);
    m.option(kStepResetModeFirst, kStepModCount, "Step # Reset Mode", makeOptionList(kResetModeTexts), three);
    m.run(kStepSmoothBase, kStepModCount, "Step # Smooth", K::percent);
    // The three matrix runs have no host names. They must stay parallel, because the text of an
    // amount is chosen by the destination at the same slot position.
    m.run(kMatrixDestinationBase, kMatrixSlots, "", K::modDestinationText);
    m.run(kMatrixSourceBase, kMatrixSlots, "", K::modSourceText);
    m.run(kMatrixAmountBase, kMatrixSlots, "", K::modAmountText);

    // Sequencer and oscillator switches.
    m.run(kSeqLengthParam, 1, "Seq Length", K::stepCount);
    // No host name, yet a full option display, so the empty pattern does not mean an unused index.
    m.option(kSequencerSyncingParam, 1, "", makeOptionList(kSequencerSyncingTexts), three);
    m.run(kOscStatusBase, kOscCount, "Osc # Status", K::onOff);
    m.run(kOscKeytrackBase, kOscCount, "Osc # Keytrack", K::onOff);
    // Gives the same names as the run at kOscShapingBase; this one shows a choice and that one a
    // percentage.
    m.option(kOscShapingModeBase, kOscCount, "Osc # Shaping", makeOptionList(kShapingKindTexts), two);
    // The blank kind displays a single space, whereas the empty kind displays nothing.
    m.run(kOscModeBase, kOscCount, "Osc # Mode", K::blank);
    m.option(kOversamplingParam, 1, "Oversampling", makeOptionList(kOversamplingTexts), three);
    m.option(kTempoModeParam, 1, "Tempo Mode", makeOptionList(kTempoModeTexts), two);
    m.option(kPlayModeParam, 1, "Play Mode", makeOptionList(kPlayModeTexts), kPlayModeFactor);
    m.option(kPortModeParam, 1, "Port Mode", makeOptionList(kPortModeTexts), kPortModeFactor);
    m.run(kOscInvertBase, kOscCount, "Osc # Invert", K::onOff);
    // Shares its texts with "Filter Mode", so an edit to kFilterRoutingTexts changes both
    // displays.
    m.option(kFxRoutingParam, 1, "FX Routing", makeOptionList(kFilterRoutingTexts), two);
    m.run(kSeqSpeedParam, 1, "Seq Speed", K::tempoRatio);
    m.option(kEqualizerParam, 1, "Equalizer", makeOptionList(kEqualiserTexts), two);
    m.run(kLowFreqParam, 1, "Low Freq", K::frequency);
    m.run(kLowVolParam, 1, "Low Vol", K::gainLevel);
    m.run(kHighFreqParam, 1, "High Freq", K::frequency);
    m.run(kHighVolParam, 1, "High Vol", K::gainLevel);
    m.run(kOverFilterFreqParam, 1, "Over-Filter Frq", K::percent);
    m.run(kSeqSlideParam, 1, "Seq Slide", K::percent);
    m.run(kSeqSwingParam, 1, "Seq Swing", K::percent);
    m.run(kSeqVolSmoothParam, 1, "Seq Vol Smooth", K::percent);
    m.option(kOverFilterParam, 1, "Over-Filter", makeOptionList(kOverFilterTexts), two);
    m.run(kVoicesParam, 1, "Voices", K::voiceCount);
    m.run(kMonoUnisonParam, 1, "Mono Unison", K::unisonCount);

    // Arpeggiator and the rest.
    m.run(kArpModeParam, 1, "Arp Mode", K::empty);
    m.run(kArpLatchParam, 1, "Arp Latch", K::onOff);
    m.run(kArpSpeedParam, 1, "Arp Speed", K::tempoRatio);
    m.run(kArpOctavesParam, 1, "Arp Octaves", K::empty);
    m.run(kArpLengthParam, 1, "Arp Length", K::arpLength);
    m.run(kArpSwingParam, 1, "Arp Swing", K::percent);
    m.run(kArpNoStepsParam, 1, "Arp No Steps", K::empty);
    m.run(kArpSlideParam, 1, "Arp Slide", K::percent);
    m.run(kVelKeyArpMixParam, 1, "Vel Key/Arp Mix", K::percent);
    // Inverted switch: a value above 0.5 reads "OFF", and 0.5 or less reads "ON".
    m.run(kArpSyncParam, 1, "Arp Sync", K::onOffInverted);
    m.option(kMenuButtonParam, 1, "Menu Button", makeOptionList(kMenuButtonTexts), two);
    return m;
}

// The whole builder is kept, not just its table, because the assertion below needs the overlap
// flag.
constexpr MapBuilder kBuiltMap = buildParameterMap();
static_assert(!kBuiltMap.overlapping, "every index of the map belongs to one run only");

// parameterInfo hands out references into this copy, which lives as long as the program.
constexpr ParameterTable kParameterTable = kBuiltMap.table;
// Answer for an index outside the map. It has to be a lasting object because parameterInfo returns
// a reference.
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

// Compares the two effect tables cell by cell and fails where one has an entry and the other has
// none. The Low Fi row, for example, has four kinds and three empty cells, so its last three names
// must be "". Only presence is compared: swapping two named parameters in one table needs the same
// swap in the other.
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

// The reference stays valid for the whole run, so callers may keep it.
const ParameterInfo& parameterInfo(int index)
{
    if (index < 0 || index >= kNumParams)
        return kNoParameter;
    return kParameterTable[index];
}

// No cell holds fxParameterText or another kind that passes on to a further kind, so writeDisplay
// needs just one extra step for an effect parameter.
DisplayKind fxParameterKind(int fxType, int j)
{
    if (fxType < 0 || fxType >= kFxTypeCount || j < 0 || j >= kFxParameterCount)
        return K::empty;
    return kFxParameterKinds[fxType][j];
}
