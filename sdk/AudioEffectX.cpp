/*
 * Translates between the host's untyped calls and the typed C++ operations of a plug-in. Inbound,
 * the dispatcher checks and casts the raw arguments, calls one virtual operation and turns its
 * result into an integer; opcodes without a case go on to `AudioEffect::dispatcher`. Outbound,
 * thin wrappers pack their arguments into `callHost`, which answers 0 without a host. Both
 * directions share the flags and counts in the base class, so the synth flag must be set before
 * the host resumes the plug-in.
 */
#include "AudioEffectX.h"

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

void AudioEffectX::resume()
{
    // An override of resume that skips this base version must call wantEvents itself, or a synth
    // makes no MIDI request.
    if (cEffect.flags & effFlagsIsSynth)
        wantEvents();
}

VstPlugCategory AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    // False means either that there is no host or that the host answered 0; callers can't tell the
    // two apart.
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The mask travels in value, with index left at 0. The host answers with an address as an
    // integer; VstIntPtr is pointer-sized, so the cast loses nothing and an answer of 0 becomes
    // null.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

void AudioEffectX::masterIdle()
{
    callHost(audioMasterIdle);
}

void AudioEffectX::wantEvents(VstInt32 filter)
{
    callHost(audioMasterWantMidi, 0, filter);
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        // The range check comes before the virtual call, so overrides may use index directly: with
        // numParams 10, 0..9 pass and 10 answers 0.
        return (index >= 0 && index < numParams && canParameterBeAutomated(index)) ? 1 : 0;
    case effString2Parameter:
        return (ptr && index >= 0 && index < numParams && string2parameter(index, static_cast<char*>(ptr))) ? 1
                                                                                                           : 0;
    case effGetProgramNameIndexed:
        // The category comes in value and the program in index. Neither is range-checked here, so
        // an override has to do it.
        return (ptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr))) ? 1
                                                                                                           : 0;
    case effGetInputProperties:
        return (ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr))) ? 1 : 0;
    case effGetOutputProperties:
        return (ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr))) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return (ptr && getEffectName(static_cast<char*>(ptr))) ? 1 : 0;
    case effGetVendorString:
        return (ptr && getVendorString(static_cast<char*>(ptr))) ? 1 : 0;
    case effGetProductString:
        return (ptr && getProductString(static_cast<char*>(ptr))) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // Passed on unchanged, because -1 (no) must stay distinct from 0 (don't know).
        return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        return (ptr && index >= 0 && index < numParams &&
                getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)))
                   ? 1
                   : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
        // Modifier bits arrive in the float argument and are cast back to an integer; the
        // character is in index and the virtual key in value.
        return (editor && editor->onKeyDown(index, static_cast<int>(value), static_cast<int>(opt))) ? 1 : 0;
    case effEditKeyUp:
        return (editor && editor->onKeyUp(index, static_cast<int>(value), static_cast<int>(opt))) ? 1 : 0;
    case effBeginSetProgram:
        return beginSetProgram();
    case effEndSetProgram:
        return endSetProgram();
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
