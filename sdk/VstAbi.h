/*
 * Fixes the memory layouts and numbers that plug-in and host must agree on without sharing any C++
 * code. A host works through the function pointers and counts in an AEffect, sends opcodes to its
 * dispatcher and is called back through a function of the same shape. Events, time info, pin and
 * parameter properties travel as untyped pointers whose struct follows from the opcode. Reordering
 * or resizing a field or renumbering a constant therefore breaks hosts even where everything here
 * still compiles, and the asserts at the end catch only layout changes.
 */
#pragma once
// The VST 2.4 binary interface as Linux x86-64 hosts see it: plain C layouts, opcode numbers and
// constants. Written from our own notes on the interface; every layout a host relies on is pinned
// with static_asserts below. Names follow the labels the interface is commonly known by.

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define VSTCALLBACK
#endif

using VstInt32 = int32_t;
using VstInt16 = int16_t;
using VstIntPtr = intptr_t;

// Declared ahead because the function pointer types take an AEffect pointer, while the struct
// itself holds members of those types.
struct AEffect;

// Dispatcher shape, used both host -> plug-in and plug-in -> host (the audioMaster callback).
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// Four-character constant, first character in the most significant byte ('VstP' = 0x56737450).
constexpr VstInt32 vstFourCC(char a, char b, char c, char d)
{
    // Each char goes through uint8_t first, since a negative char would sign-extend and set all
    // the higher bytes: 0xE9 would become 0xFFFFFFE9. The shifts are done unsigned because moving
    // a byte of 0x80 or more up by 24 does not fit a signed int.
    return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                 (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                 (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                 static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

// In memory on little-endian x86-64 the bytes lie reversed, 50 74 73 56, so compare it as an
// integer and not as text.
constexpr VstInt32 kEffectMagic = vstFourCC('V', 's', 't', 'P');
// The default answer to effGetVstVersion, through `AudioEffectX::getVstVersion`.
constexpr VstInt32 kVstVersion = 2400;

struct AEffect
{
    // Four bytes, followed by four of padding, which puts the dispatcher pointer at offset 8.
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // deprecated accumulating process; kept distinct from processReplacing
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    // Five 32-bit fields run from offset 40 to 60; four bytes of padding then align resvd1 to 64.
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1; // the host's; never written after construction
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object; // the plug-in's own C++ object
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the struct from offset 136 up to 192 bytes. A new field would have to be taken out of
    // this array, not added after it.
    char future[56];
};

// Single bits, combined with OR in `AEffect::flags`: a synth with an editor and chunks has 256 + 1
// + 32 = 289. Change them through `AudioEffect::setFlag`, which leaves the other bits alone.
enum VstAEffectFlags : VstInt32
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    // Read by `AudioEffectX::resume` and `getPlugCategory`, so it decides both the MIDI request
    // and the reported category.
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in opcodes.
enum AEffectOpcodes : VstInt32
{
    // The host sends these as plain numbers, so an entry keeps its value even when nothing handles
    // it.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,
    effEditMouse = 17,
    effEditKey = 18,
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    // The lowest opcode `AudioEffectX::dispatcher` handles itself; those below it go straight to
    // the base class.
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,
    effGetDestinationBuffer = 37,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetIcon = 54,
    effSetViewPosition = 55,
    effGetParameterProperties = 56,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    // Both key opcodes spread one key press over index (character), value (virtual key) and opt
    // (modifiers).
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in -> host opcodes (the audioMaster callback).
enum AudioMasterOpcodes : VstInt32
{
    // These numbers overlap the host-to-plug-in ones: 0 is effOpen in one direction and
    // audioMasterAutomate in the other. Only the function called tells them apart.
    audioMasterAutomate = 0,
    // VSTPluginMain sends this with a null effect before any instance exists, and refuses to load
    // on an answer of 0.
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    // The numbering has gaps, here over 5, so the explicit values are needed: counting on from the
    // entry before would give the wrong opcode.
    audioMasterWantMidi = 6,
    // The result is a VstTimeInfo address carried in the integer return value.
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
};

// String limits, in bytes including the terminating NUL (the safe reading of the interface).
constexpr int kVstMaxProgNameLen = 24;
// Room for seven characters and the NUL; an eight-letter name such as "Velocity" has to be
// shortened.
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;
// Also sizes the label arrays in VstPinProperties and VstParameterProperties, so a change here
// moves every field after them. The same holds for the short label and category label lengths
// below.
constexpr int kVstMaxLabelLen = 64;
constexpr int kVstMaxShortLabelLen = 8;
constexpr int kVstMaxNameLen = 64;
constexpr int kVstMaxCategLabelLen = 24;
constexpr int kVstMaxFileNameLen = 100;

// The answer to effGetPlugCategory; `AudioEffectX` itself reports only Unknown or Synth, so other
// kinds need an override.
enum VstPlugCategory : VstInt32
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
};

// The value in `VstEvent::type`, which tells which struct the event pointer really refers to.
enum VstEventTypes : VstInt32
{
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// The common head of all events: type, byteSize, deltaFrames and flags sit at the same offsets in
// the MIDI and sysex structs. Read type first, then cast the pointer to the matching struct.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    // Offset in sample frames from the start of the block the event belongs to.
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

struct VstEvents
{
    // Padded to eight bytes, so reserved lies at 8 and the pointer array at 16.
    VstInt32 numEvents;
    VstIntPtr reserved;
    // Loop up to numEvents and not to the declared 2. For the same reason sizeof(VstEvents) is too
    // small to copy a list of more than two events.
    VstEvent* events[2]; // variable length: hosts allocate numEvents pointers
};

// Exactly as large as VstEvent: six 32-bit fields give 24 bytes, then four of MIDI data and four
// single bytes make 32.
struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Status byte first, then up to two data bytes. Plain char is signed on x86-64, so mask with
    // 0xFF before comparing: a note-on of 0x90 otherwise reads as -112.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

constexpr VstInt32 kVstMidiEventIsRealtime = 1;

// At 48 bytes it is larger than VstEvent, so copying one as a plain VstEvent cuts off the dump
// pointer at offset 32.
struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    // Points to dumpBytes bytes outside the struct. Copy the bytes themselves if they are needed
    // after processEvents returns.
    char* sysexDump;
    VstIntPtr resvd2;
};

// Eight doubles take 64 bytes and six 32-bit fields another 24, giving 88 without padding.
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // Check the matching Valid bit here before reading a field; a host may leave out what was
    // asked for.
    VstInt32 flags;
};

// The Valid bits serve twice, as the mask passed to `getTimeInfo` and as the host's answer in
// flags. Asking for musical position and tempo is 512 + 1024 = 1536. The transport and automation
// bits report state only.
enum VstTimeInfoFlags : VstInt32
{
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// Bits for `VstPinProperties::flags`: an active pin that starts a stereo pair has 1 + 2 = 3.
enum VstPinPropertiesFlags : VstInt32
{
    kVstPinIsActive = 1,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// A value for `VstPinProperties::arrangementType`, which counts only when kVstPinUseSpeaker is
// set.
constexpr VstInt32 kSpeakerArrStereo = 1;

// The label ends at 12 + 64 = 76, where flags begins. Four more integers lead to the short label
// at 96, and four 16-bit fields fill 104 to 112, so no padding is needed.
struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

// Editor rectangle: note the order top, left, bottom, right.
struct ERect
{
    // Width is right - left and height is bottom - top. The fields are 16-bit, so no edge can
    // exceed 32767.
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// A failure from here on means the compiler lays out a struct differently from what hosts expect.
// Correct the struct or the build target, not the number.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(VstEvent) == 32);
// Proves the padding after numEvents, on which finding the first event pointer depends.
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(sizeof(ERect) == 8);
