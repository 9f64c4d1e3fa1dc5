#pragma once
// The option lists: the fixed texts that name the choices of the selector parameters, and the
// numeric tables that give the engine the value of each choice. The host texts, the editor's
// menus and switches and the engine all read these, so a choice has one index and one name
// everywhere.
//
// Reading a selector: a selector parameter holds choice i as (i + 0.5) / (N - 0.01). Readers take
// int(v x f) with a factor f fixed per parameter (for example 30.99, 14.99, 8.99, 199.99), the
// product in single precision and truncated toward zero. Use selectorCode() for that raw code and
// optionIndex() (or OptionList::pick) for an index that is bounded to its list: several rules
// reach past their list's end for values near 1 (FM algorithm up to 99 for 32 entries, wave codes
// up to 199, oscillator destination up to 9 for 7, ...); the code keeps its own meaning where the
// engine gives it one, but a table is only ever read through the bounded index.

#include "params/ParameterIndices.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Index helpers

// int(v x factor) with the product in single precision, truncated toward zero. Never undefined:
// NaN and products below 1 give 0 (so negative values give 0), products of 2^30 or more give 2^30.
constexpr int selectorCode(float v, float factor)
{
    const float x = v * factor;
    if (!(x >= 1.0f))
        return 0;
    if (x >= 1073741824.0f)
        return 1073741824;
    return static_cast<int>(x);
}

// selectorCode(v, factor) bounded to a list of count entries: 0 .. count - 1 (count >= 1).
constexpr int optionIndex(float v, float factor, int count)
{
    const int code = selectorCode(v, factor);
    return code < count ? code : count - 1;
}

// A list of texts: a view of a constant array of NUL-terminated texts.
struct OptionList
{
    const char* const* texts = nullptr;
    int count = 0;

    // Entry i bounded to the list (below 0 gives entry 0, past the end the last entry).
    constexpr const char* at(int i) const
    {
        if (count <= 0)
            return "";
        return texts[i < 0 ? 0 : (i >= count ? count - 1 : i)];
    }
    // The entry that the index rule int(v x factor) chooses, bounded to the list.
    constexpr const char* pick(float v, float factor) const { return at(optionIndex(v, factor, count)); }
};

template <int N> constexpr OptionList makeOptionList(const char* const (&texts)[N])
{
    return OptionList{texts, N};
}

// ---------------------------------------------------------------------------------------------
// Note lengths. Lengths are in whole notes; "T" is a triplet, "*" a dotted value. A length of L
// whole notes lasts L x 240 x rateOverTempo samples (rateOverTempo = sampleRate / tempo).

constexpr int kSyncDivisionCount = 31;
constexpr float kSyncDivisionFactor = 30.99f; // index rule int(30.99 v)

// Sync division list: "Off", then 1/32T up to 16/1*, each division as triplet, straight, dotted.
inline constexpr const char* kSyncDivisionTexts[kSyncDivisionCount] = {
    "Off",  "1/32T", "1/32", "1/32*", "1/16T", "1/16", "1/16*", "1/8T", "1/8",  "1/8*", "1/4T",
    "1/4",  "1/4*",  "1/2T", "1/2",   "1/2*",  "1/1T", "1/1",   "1/1*", "2/1T", "2/1",  "2/1*",
    "4/1T", "4/1",   "4/1*", "8/1T",  "8/1",   "8/1*", "16/1T", "16/1", "16/1*"};

// Lengths of the sync division list in whole notes (0 for "Off"). The last entry, "16/1*", is 18
// whole notes, not 24. Read by the envelopes' pre-delay, the multi-envelope lengths while synced
// and the Gator's speed.
inline constexpr float syncLengthTable[kSyncDivisionCount] = {
    0.0f,     1.0f / 48, 1.0f / 32, 3.0f / 64, 1.0f / 24, 1.0f / 16, 3.0f / 32, 1.0f / 12,
    1.0f / 8, 3.0f / 16, 1.0f / 6,  1.0f / 4,  3.0f / 8,  1.0f / 3,  1.0f / 2,  3.0f / 4,
    2.0f / 3, 1.0f,      3.0f / 2,  4.0f / 3,  2.0f,      3.0f,      8.0f / 3,  4.0f,
    6.0f,     16.0f / 3, 8.0f,      12.0f,     32.0f / 3, 16.0f,     18.0f};

// Reversed sync division list: "Off", then entries 30 down to 1 of the sync division list, so that
// entry i (i >= 1) is sync division entry 31 - i: "16/1*", "16/1", "16/1T", ..., "1/32", "1/32T".
inline constexpr const char* kReversedSyncDivisionTexts[kSyncDivisionCount] = {
    "Off",  "16/1*", "16/1", "16/1T", "8/1*", "8/1",   "8/1T",  "4/1*", "4/1",  "4/1T", "2/1*",
    "2/1",  "2/1T",  "1/1*", "1/1",   "1/1T", "1/2*",  "1/2",   "1/2T", "1/4*", "1/4",  "1/4T",
    "1/8*", "1/8",   "1/8T", "1/16*", "1/16", "1/16T", "1/32*", "1/32", "1/32T"};

// Lengths of the reversed list: entry i = syncLengthTable[31 - i] for i >= 1, 0 at 0 ("Off"), 18 at
// 1, ..., 1/48 at 30. Read by the synced LFOs, the envelopes' retrigger period and the tempo-synced
// effect speeds.
inline constexpr float lfoPeriodTable[kSyncDivisionCount] = {
    0.0f,      18.0f,     16.0f,     32.0f / 3, 12.0f,     8.0f,      16.0f / 3, 6.0f,
    4.0f,      8.0f / 3,  3.0f,      2.0f,      4.0f / 3,  3.0f / 2,  1.0f,      2.0f / 3,
    3.0f / 4,  1.0f / 2,  1.0f / 3,  3.0f / 8,  1.0f / 4,  1.0f / 6,  3.0f / 16, 1.0f / 8,
    1.0f / 12, 3.0f / 32, 1.0f / 16, 1.0f / 24, 3.0f / 64, 1.0f / 32, 1.0f / 48};

// The effects call the same two tables by these names: syncDivisionLengths is in the order of the
// reversed list, forwardSyncDivisionLengths in the order of the sync division list.
inline constexpr const auto& syncDivisionLengths = lfoPeriodTable;
inline constexpr const auto& forwardSyncDivisionLengths = syncLengthTable;

constexpr int kNoteValueCount = 15;
constexpr float kNoteValueFactor = 14.99f; // index rule int(14.99 v): the tempo-synced delay lengths

inline constexpr const char* kNoteValueTexts[kNoteValueCount] = {"1/32T", "1/32", "1/32*", "1/16T", "1/16",
                                                                 "1/16*", "1/8T", "1/8",   "1/8*",  "1/4T",
                                                                 "1/4",   "1/4*", "1/2T",  "1/2",   "1/2*"};

// Whole-note lengths of the note value list (triplet, straight, dotted within each division, so
// not in rising order).
inline constexpr float noteValueLengths[kNoteValueCount] = {
    1.0f / 48, 1.0f / 32, 3.0f / 64, 1.0f / 24, 1.0f / 16, 3.0f / 32, 1.0f / 12, 1.0f / 8,
    3.0f / 16, 1.0f / 6,  1.0f / 4,  3.0f / 8,  1.0f / 3,  1.0f / 2,  3.0f / 4};

// ---------------------------------------------------------------------------------------------
// Tempo ratios and bend ranges

constexpr int kTempoRatioCount = 9;
constexpr float kTempoRatioFactor = 8.99f; // index rule int(8.99 v)

inline constexpr const char* kTempoRatioTexts[kTempoRatioCount] = {"1/4", "1/3", "1/2", "2/3", "1",
                                                                   "3/2", "2",   "3",   "4"};
// Factor applied to the tempo (dimensionless).
inline constexpr float tempoRatioFactors[kTempoRatioCount] = {0.25f, 1.0f / 3, 0.5f, 2.0f / 3, 1.0f,
                                                              1.5f,  2.0f,     3.0f, 4.0f};

constexpr int kBendStepCount = 16;
constexpr float kBendUpFactor = 14.99f;   // "Bend Up": entry int(14.99 v), so never "4 Octaves"
constexpr float kBendDownFactor = 15.99f; // "Bend Down": k = int(15.99 v); 0 follows "Bend Up", else k - 1

inline constexpr const char* kBendStepTexts[kBendStepCount] = {
    "Off",     "1 Step",  "2 Steps",  "3 Steps",  "4 Steps",  "5 Steps",   "6 Steps",   "7 Steps",
    "8 Steps", "9 Steps", "10 Steps", "11 Steps", "1 Octave", "2 Octaves", "3 Octaves", "4 Octaves"};
// Bend range in octaves.
inline constexpr float bendStepAmounts[kBendStepCount] = {
    0.0f,      1.0f / 12, 2.0f / 12,  3.0f / 12,  4.0f / 12, 5.0f / 12, 6.0f / 12, 7.0f / 12,
    8.0f / 12, 9.0f / 12, 10.0f / 12, 11.0f / 12, 1.0f,      2.0f,      3.0f,      4.0f};

// ---------------------------------------------------------------------------------------------
// Effects

constexpr int kFxTypeCount = 17;
constexpr int kFxParameterCount = 7; // effect parameters per slot, from kFxParamBaseA and kFxParamBaseB
constexpr float kFxTypeFactor = 19.99f;

inline constexpr const char* kFxTypeTexts[kFxTypeCount] = {
    "None",    "Mono Delay", "Stereo Delay",   "Chorus",       "Flanger",   "Phaser",
    "Distort", "Low Fi",     "Stereo Widener", "Reverb",       "Comb",      "Gator",
    "Amp Sim", "Wah/Delay",  "AutoPan",        "Chorus/Delay", "Waveshaper"};

// Effect type of a slot from its type parameter (kFxTypeParamA + slot): min(16, int(19.99 v)).
constexpr int fxTypeFromValue(float v)
{
    return optionIndex(v, kFxTypeFactor, kFxTypeCount);
}

// Name of effect parameter j (column) for each effect type (row); "" where the type has no such
// parameter (the editor shows no slider there and the host name is the bare "FXA:" / "FXB:").
inline constexpr const char* kFxParameterNames[kFxTypeCount][kFxParameterCount] = {
    {"", "", "", "", "", "", ""},
    {"Length", "Feedback", "LP Filter", "HP Filter", "Widen", "Mod Amount", "Mod Speed"},
    {"Left Delay", "Right Delay", "Feedback", "CrossFeed", "LP Filter", "HP Filter", "Mod Amount"},
    {"Length", "Width", "Speed", "Spread", "LP Filter", "Widen", ""},
    {"Length", "Width", "Speed", "Feedback", "Pan Mod", "LP Filter", "HP Filter"},
    {"Stages", "Pitch", "Feedback", "Width", "Speed", "Spread", "Pan Mod"},
    {"Limit", "Rect", "Distort", "Tone", "Emp", "Post-Boost", "M. Whl > Tone"},
    {"Bits", "Sample Rate", "LP Filter", "M.Whl > Filter", "", "", ""},
    {"Widen", "Width", "Speed", "LP Filter", "HP Filter", "", ""},
    {"Pre-Delay", "Size", "Damp", "LP Filter", "HP Filter", "Spread", ""},
    {"Comb 1 Freq", "Comb 1 Feed", "Comb 1 Mod", "Comb 2 Freq", "Comb 2 Feed", "Comb 2 Mod", "Mod Speed"},
    {"Speed", "Smoothing", "Mode", "", "", "", "Sync"},
    {"Model", "Distortion", "Bass", "Treble", "Volume", "", ""},
    {"Low Range", "High Range", "Speed", "Resonance", "Delay", "Feedback", "Delay Volume"},
    {"Amount", "Speed", "", "", "", "", ""},
    {"Length", "Width", "Speed", "Spread", "Delay", "Feedback", "Delay Vol"},
    {"Top Amount", "Bottom Amt", "Rectifier", "Filter", "LFO Amount", "LFO Speed", ""},
};

// Amp Sim "Model": int(5.99 v).
inline constexpr const char* kAmpModelTexts[6] = {"None", "4x10", "4x12", "Bass", "Combo", "Radio"};
// Gator "Mode" and "Sync": int(2.99 v).
inline constexpr const char* kGateModeTexts[3] = {"Left & Right", "Left only", "Right only"};
inline constexpr const char* kGateSyncTexts[3] = {"Off", "On", "Auto"};

// ---------------------------------------------------------------------------------------------
// Modulation matrix (slot i: kMatrixDestinationBase + i, kMatrixSourceBase + i, kMatrixAmountBase + i)

constexpr int kModSourceCount = 37;
constexpr int kModDestinationCount = 94;
constexpr float kModCodeFactor = 199.99f; // code int(199.99 v), 0..199; texts bound it to 36 / 93

inline constexpr const char* kModSourceTexts[kModSourceCount] = {
    "None",       "M-Env A",       "M-Env B",        "M-Env C",
    "M-Env D",    "Free LFO A",    "Free LFO B",     "Free LFO C",
    "Free LFO D", "Step Seq A",    "Step Seq B",     "Step Seq C",
    "Velocity",   "Rel. Velocity", "Ch. Aftertouch", "Poly Aftertouch",
    "Pitchbend",  "Note",          "Mod Wheel",      "Breath",
    "Foot",       "Expression",    "CC16",           "CC17",
    "CC18",       "CC19",          "CC20",           "CC21",
    "CC84",       "CC85",          "CC86",           "CC87",
    "CC88",       "CC89",          "CC90",           "Seq Free",
    "Arp Free"};

// Oscillator blocks A and B have eleven entries (the tenth a speed, the eleventh "xxx"), C to F
// seven. "Shape A " .. "Shape F " keep their trailing blank.
inline constexpr const char* kModDestinationTexts[kModDestinationCount] = {
    "None", "Global Volume", "Global Pitch", "Volume Env Speed", "Tremelo Speed", "Tremelo Amt",
    "Vibrato Speed", "Vibrato Amt", "Dry Volume", "Dry Pan", "Port Time",
    // 11-21 oscillator A
    "Volume A", "Semi A", "Fine A", "WS A", "Shape A ", "Feed A", "Env Speed A", "PWM A", "Sym A",
    "PWM A Speed", "xxx",
    // 22-32 oscillator B
    "Volume B", "Semi B", "Fine B", "WS B", "Shape B ", "Feed B", "Env Speed B", "PWM B", "Sym B",
    "PWM B Speed", "xxx",
    // 33-60 oscillators C to F
    "Volume C", "Semi C", "Fine C", "WS C", "Shape C ", "Feed C", "Env Speed C", "Volume D", "Semi D",
    "Fine D", "WS D", "Shape D ", "Feed D", "Env Speed D", "Volume E", "Semi E", "Fine E", "WS E", "Shape E ",
    "Feed E", "Env Speed E", "Volume F", "Semi F", "Fine F", "WS F", "Shape F ", "Feed F", "Env Speed F",
    // 61-76 filters
    "Filter A Freq", "Filt A Q", "Filt A Dist", "Filt A Pan", "Filt A Vol", "Filt A Env Speed",
    "Filt A LFO Amt", "Filt A LFO Speed", "Filter B Freq", "Filt B Q", "Filt B Dist", "Filt B Pan",
    "Filt B Vol", "Filt B Env Speed", "Filt B LFO Amt", "Filt B LFO Speed",
    // 77-93
    "Multi-Env A Speed", "Multi-Env B Speed", "Multi-Env C Speed", "Multi-Env D Speed", "Free A LFO Speed",
    "Free B LFO Speed", "Free C LFO Speed", "Free D LFO Speed", "Free A LFO Amt", "Free B LFO Amt",
    "Free C LFO Amt", "Free D LFO Amt", "Step Seq A Speed", "Step Seq B Speed", "Step Seq C Speed",
    "Global Fine", "Sequencer Speed"};

// ---------------------------------------------------------------------------------------------
// Oscillators

constexpr int kFmAlgorithmCount = 32;
constexpr float kFmAlgorithmFactor = 99.99f; // code int(99.99 v), 0..99; codes 32-99 run no FM routing

inline constexpr const char* kFmAlgorithmTexts[kFmAlgorithmCount] = {
    "#1 ABCDEF",        "#2 AB C-F DE",      "#3 AB (CD)-F E",   "#4 AB (CDE)-F",    "#5 AB C-E D-F",
    "#6 AB (CD)-E-F",   "#7 AB C-D-E F",     "#8 AB C-D-E-F",    "#9 A-B CDEF",      "#10 A-B C-F DE",
    "#11 A-B (CD)-F E", "#12 A-B (CDE)-F",   "#13 A-B C-E D-F",  "#14 A-B (CD)-E-F", "#15 A-B C-D-E F",
    "#16 A-B C-D-E-F",  "#17 (ABCDE)-F",     "#18 (ABCD)-E F",   "#19 (ABCD)-E-F",   "#20 A-B-C D-E-F",
    "#21 (AB)-C D-E-F", "#22 (AB)-C (DE)-F", "#23 A-B-C DEF",    "#24 (AB)-C D E F", "#25 A-B-C-D-E F",
    "#26 A-B-C-D-E-F",  "#27 A B-C D-E-F",   "#28 A (BC)-D E-F", "#29 A (BC)-D-E-F", "#30 A (BCD)-E-F",
    "#31 A (BCDE)-F",   "#32 A B-C-D-E-F"};

constexpr int kWaveNameCount = 15;
inline constexpr const char* kWaveNameTexts[kWaveNameCount] = {
    "Sine",    "Saw",     "Square", "Triangle", "Rez 1",  "Rez 2",       "Rez 3",     "SineSaw",
    "SineSqr", "SineRez", "SawSqr", "SawRez",   "SqrRez", "White Noise", "Pink Noise"};

// Wave menu: entries 0-14 show kWaveNameTexts, entries 15-85 the 71 harmonic spectrum names.
constexpr int kWaveMenuCount = 86;
constexpr float kWaveCodeFactor = 199.99f; // kOscWaveBase + o holds (code + 0.5) / 199.99
constexpr int kWhiteNoiseWaveCode = 7;     // wave slot of "White Noise"
constexpr int kPinkNoiseWaveCode = 99;     // wave slot of "Pink Noise"

// Wave code (wave-table slot) of each wave menu entry: entries 0-6 codes 0-6, 7-12 codes 8-13,
// 13 code 7 (white noise), 14 code 99 (pink noise), 15-85 codes 14-84 (the harmonic spectra).
inline constexpr int32_t waveCodeTable[kWaveMenuCount] = {
    0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 7,  99, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84};

// Menu entry whose wave code is code, or -1 when no entry has it (codes 85-98 and 100 up).
constexpr int waveMenuEntryForCode(int code)
{
    for (int m = 0; m < kWaveMenuCount; ++m)
        if (waveCodeTable[m] == code)
            return m;
    return -1;
}

constexpr int kOscRatioCount = 64;
constexpr float kOscRatioFactor = 63.99f; // kOscRatioBase + o: int(63.99 v)

// Oscillator frequency ratios (multiples of the note frequency); the menus show each as "%.2f".
inline constexpr float oscRatioTable[kOscRatioCount] = {
    0.5f,   0.71f,  0.78f,  0.87f,  1.0f,   1.41f,  1.57f,  1.73f,  2.0f,   2.82f,  3.0f,   3.14f,  3.46f,
    4.0f,   4.24f,  4.71f,  5.0f,   5.19f,  5.66f,  6.0f,   6.26f,  6.92f,  7.0f,   7.07f,  7.85f,  8.0f,
    8.48f,  8.65f,  9.0f,   9.42f,  9.89f,  10.0f,  10.38f, 10.99f, 11.0f,  11.3f,  12.0f,  12.11f, 12.56f,
    12.72f, 13.0f,  13.84f, 14.0f,  14.1f,  14.13f, 15.0f,  15.55f, 15.57f, 15.7f,  16.96f, 17.27f, 17.3f,
    18.37f, 18.84f, 19.03f, 19.78f, 20.41f, 20.76f, 21.2f,  21.98f, 22.49f, 23.55f, 24.22f, 25.95f};

// Oscillator destinations (kOscDestinationBase + o): code int(9.99 v), 0..9; codes 7-9 (values from about
// 0.7) are no bus of this list and keep whatever meaning the voice renderer gives them.
constexpr int kOscDestinationCount = 7;
constexpr float kOscDestinationFactor = 9.99f;
inline constexpr const char* kOscDestinationTexts[kOscDestinationCount] = {
    "Dry", "Filter A", "Filter B", "Filt A+B", "FX A", "FX B", "FX A+B"};

// Oscillator modes (kOscModeBase + o): int(2.99 v). The modulated-oscillator list has all three modes;
// the other list writes codes 0 and 2.
inline constexpr const char* kOscModeModulatedTexts[3] = {"FM", "Ring", "Sync<A"};
inline constexpr const char* kOscModeOtherTexts[2] = {"Normal", "Sync<A"};

// ---------------------------------------------------------------------------------------------
// Filters

// Filter A Dest 47, Filter B Dest 55: code int(9.99 v), 0..9.
constexpr int kFilterDestinationCount = 4;
constexpr float kFilterDestinationFactor = 9.99f;
inline constexpr const char* kFilterDestinationTexts[kFilterDestinationCount] = {"Dry", "FX A", "FX B",
                                                                                 "FX A+B"};

// Filter types (kFilterTypeBase + filter): code int(19.99 v), 0..19.
constexpr int kFilterTypeCount = 14;
constexpr float kFilterTypeFactor = 19.99f;
inline constexpr const char* kFilterTypeTexts[kFilterTypeCount] = {
    "Bypass",  "12dB LP", "12dB HP", "12dB BP", "12dB N", "24dB LP", "24dB HP",
    "24dB BP", "24dB N",  "Ring",    "Comb",    "Vox",    "6dB LP",  "6dB HP"};
// Filter type menu: entry m shows and selects filter type filterTypeMenuOrder[m].
inline constexpr int32_t filterTypeMenuOrder[kFilterTypeCount] = {0, 12, 13, 1, 2, 3,  4,
                                                                  5, 6,  7,  8, 9, 10, 11};

// ---------------------------------------------------------------------------------------------
// Play modes, arpeggiator, step numbers

inline constexpr const char* kPlayModeTexts[5] = {"Poly", "Mono", "Legato", "Sequencer", "Arpeggiator"};
constexpr float kPlayModeFactor = 4.01f; // "Play Mode"
inline constexpr const char* kPortModeTexts[5] = {"Off", "Const Rate", "Const Time", "Held Rate",
                                                  "Held Time"};
constexpr float kPortModeFactor = 4.99f; // "Port Mode"

// "Arp Mode": code int(19.99 v), 0..19.
constexpr int kArpModeCount = 10;
constexpr float kArpModeFactor = 19.99f;
inline constexpr const char* kArpModeTexts[kArpModeCount] = {
    "Up",      "Down",         "Up/Down",         "Down/Up",         "Random",
    "Ordered", "Rev. Ordered", "Ordered Up/Down", "Ordered Down/Up", "Chord"};

// "Arp Octaves": int(3.99 v).
inline constexpr const char* kOctaveTexts[4] = {"1 Octave", "2 Octaves", "3 Octaves", "4 Octaves"};
constexpr float kArpOctaveFactor = 3.99f;

// "Arp No Steps": int(31.99 v); entry k is the text of k + 1 (k + 1 steps).
constexpr int kStepNumberCount = 32;
constexpr float kStepNumberFactor = 31.99f;
inline constexpr const char* kStepNumberTexts[kStepNumberCount] = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32"};

// Voices in use ("Voices"), 1 to 16 over the value range: int(15.99 v) + 1. The
// "Voices" display text and the engine's voice count both come from here, so the count shown is
// the count that plays (1.0 shows and plays 16).
constexpr float kVoiceCountFactor = 15.99f;
constexpr int voiceCountFromValue(float v)
{
    return optionIndex(v, kVoiceCountFactor, 16) + 1;
}

// ---------------------------------------------------------------------------------------------
// LFO page and matrix view

constexpr int kLfoTabCount = kLfoSlotCount; // LFO indices 0..9
// One per LFO index k: 0 PWM A, 1 PWM B, 2 Filter A, 3 Filter B, 4 Tremolo, 5 Vibrato, 6-9 Free A-D.
inline constexpr const char* kLfoNameTexts[kLfoTabCount] = {
    "PWM A", "PWM B", "Filter A", "Filter B", "Tremolo", "Vibrato", "Free A", "Free B", "Free C", "Free D"};
// The ten controls of the LFO page: the control under heading h edits lfoParameterBases[h] + k.
inline constexpr const char* kLfoHeadingTexts[kLfoTabCount] = {
    "Type", "Key>Speed", "Attack", "Reset", "Symmetry", "Decay", "Sync", "Smooth", "Humanize", "Speed"};
inline constexpr int32_t lfoParameterBases[kLfoTabCount] = {
    kLfoShapeBase, kKeyToLfoSpeedBase, kLfoAttackBase, kLfoResetModeBase, kLfoSymmetryBase,
    kLfoDecayBase, kLfoSyncBase,       kLfoSmoothBase, kLfoHumanizeBase,  kLfoSpeedBase};

// LFO shapes (kLfoShapeBase + k): int(5.99 v).
inline constexpr const char* kLfoShapeTexts[6] = {"Sine", "Triangle", "Saw Up", "Saw Down", "Square", "S&H"};
constexpr float kLfoShapeFactor = 5.99f;

inline constexpr const char* kMatrixHeadingTexts[4] = {"Slot", "Source", "Amount", "Destination"};

// ---------------------------------------------------------------------------------------------
// Two- and three-text lists (index rule int(1.99 v) or int(2.99 v) unless noted)

inline constexpr const char* kShapingKindTexts[2] = {"PD", "WS"};
inline constexpr const char* kFilterRoutingTexts[2] = {"Parallel", "Serial"}; // "Filter Mode", "FX Routing"
inline constexpr const char* kMultiEnvLoopTexts[2] = {"Loop Off", "Loop On"};
inline constexpr const char* kMultiEnvReleaseTexts[2] = {"Release Stage Off", "Release Stage On"};
inline constexpr const char* kMultiEnvSyncTexts[2] = {"Tempo Sync On", "Tempo Sync Off"}; // on below 0.5
inline constexpr const char* kSequencerSyncingTexts[3] = {"Sequencer Syncing Off", "Sequencer Syncing On",
                                                          "Sequencer Syncing Auto"};
inline constexpr const char* kTempoModeTexts[2] = {"Sync", "Free"};
inline constexpr const char* kOverFilterTexts[2] = {"Filter Off", "Filter On"};
inline constexpr const char* kEqualiserTexts[2] = {"Eq Off", "Eq On"};
inline constexpr const char* kOversamplingTexts[3] = {"Off", "2xOver", "4xOver"};
inline constexpr const char* kResetModeTexts[3] = {"Poly", "Free", "Mono"};
inline constexpr const char* kLfoSyncTexts[2] = {"Sync Off", "Sync On"};
inline constexpr const char* kOscVolumeRangeTexts[2] = {"-30dB to 10dB", "-60dB to 10dB"};
inline constexpr const char* kMenuButtonTexts[2] = {"Left", "Right"};
inline constexpr const char* kArpLatchTexts[2] = {"Off", "On"};
inline constexpr const char* kArpSyncTexts[2] = {"On", "Off"}; // on below 0.5

constexpr float kTwoChoiceFactor = 1.99f;
constexpr float kThreeChoiceFactor = 2.99f;
