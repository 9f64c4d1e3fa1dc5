/*
 * Bridges the host's plain AEffect struct and a C++ object. The constructor fills cEffect with
 * trampolines and stores this in its object field; a host call enters a trampoline, which finds
 * the AudioEffect through that field and runs the matching method behind an exception guard. Calls
 * in the other direction go through callHost, which hands the host the same cEffect. The object
 * owns its editor and is itself deleted when effClose arrives through the trampoline, so it has to
 * be created with new.
 */
#include "AudioEffect.h"

#include <cstring>
#include <type_traits>

namespace
{
// Runs call on the AudioEffect that owns effect and answers its result. A C++ exception must never
// reach the host, so one is caught here; without an owner, or after an exception, the answer is a
// value-initialised R (0 for the dispatcher and getParameter, nothing for the void entries).
template <class F, class R = std::invoke_result_t<F&, AudioEffect&>> R guarded(AEffect* effect, F&& call)
{
    // The constructor stored an AudioEffect pointer here, so the cast back from void* must name
    // that same type, not a derived class.
    if (AudioEffect* self = effect ? static_cast<AudioEffect*>(effect->object) : nullptr)
    {
        try
        {
            return call(*self);
        }
        catch (...)
        {
        }
    }
    return R();
}

// The trampolines the AEffect points to.
VstIntPtr dispatchTrampoline(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt)
{
    return guarded(effect,
                   [&](AudioEffect& self) -> VstIntPtr
                   {
                       // For effClose this runs close() while the object is still whole; the 0 it
                       // returns is then replaced by the 1 below.
                       const VstIntPtr result = self.dispatcher(opcode, index, value, ptr, opt);
                       if (opcode != effClose)
                           return result;
                       // The host never uses the AEffect again after effClose, so the object goes here.
                       delete &self;
                       // self is gone by now; guarded just passes this value on, and nothing added
                       // after the delete may touch the object.
                       return 1;
                   });
}

// process, processReplacing and processDoubleReplacing; an empty or negative block is not passed on.
template <class Sample, void (AudioEffect::*render)(Sample**, Sample**, VstInt32)>
void processTrampoline(AEffect* effect, Sample** inputs, Sample** outputs, VstInt32 sampleFrames)
{
    if (sampleFrames > 0)
        guarded(effect, [&](AudioEffect& self) { (self.*render)(inputs, outputs, sampleFrames); });
}

void setParameterTrampoline(AEffect* effect, VstInt32 index, float value)
{
    guarded(effect, [&](AudioEffect& self) { self.setParameter(index, value); });
}

float getParameterTrampoline(AEffect* effect, VstInt32 index)
{
    return guarded(effect, [&](AudioEffect& self) { return self.getParameter(index); });
}
} // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchTrampoline;
    // The template arguments fix the sample type and the method at compile time, which leaves a
    // plain function pointer that the struct can hold.
    cEffect.process = processTrampoline<float, &AudioEffect::process>;
    cEffect.setParameter = setParameterTrampoline;
    cEffect.getParameter = getParameterTrampoline;
    // The host reads these two counts from cEffect, while the dispatcher checks ranges against the
    // members of the same names, so both copies have to agree.
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    // setEditor later switches effFlagsHasEditor in here.
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = vstFourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processTrampoline<float, &AudioEffect::processReplacing>;
    cEffect.processDoubleReplacing = processTrampoline<double, &AudioEffect::processDoubleReplacing>;
}

AudioEffect::~AudioEffect()
{
    delete editor;
    editor = nullptr;
}

void AudioEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // The accumulating variant: render into scratch blocks, then add to the host's outputs.
    constexpr VstInt32 kChunk = 256;
    // 8 x 256 floats take 8 KB of stack, so the audio call allocates nothing.
    float scratch[8][kChunk];
    const VstInt32 channels = cEffect.numOutputs < 8 ? cEffect.numOutputs : 8;
    float* scratchOut[8];
    for (VstInt32 c = 0; c < channels; ++c)
        scratchOut[c] = scratch[c];
    // A block of 600 frames is rendered in chunks of 256, 256 and 88.
    for (VstInt32 done = 0; done < sampleFrames; done += kChunk)
    {
        const VstInt32 n = sampleFrames - done < kChunk ? sampleFrames - done : kChunk;
        float* in[8];
        // Inputs move forward with done, while the scratch outputs start again at 0 for each
        // chunk. An absent input is passed as null, so processReplacing has to cope with null
        // input pointers.
        for (VstInt32 c = 0; c < cEffect.numInputs && c < 8; ++c)
            in[c] = inputs && inputs[c] ? inputs[c] + done : nullptr;
        // Must overwrite all n samples of each channel: scratch is never cleared, so a sample left
        // out would add stale data to the host's output.
        processReplacing(in, scratchOut, n);
        for (VstInt32 c = 0; c < channels; ++c)
            for (VstInt32 i = 0; i < n; ++i)
                outputs[c][done + i] += scratch[c][i];
    }
}

void AudioEffect::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames)
{
    (void)inputs;
    // Writes silence: all-zero bytes read as 0.0 in a double.
    for (VstInt32 c = 0; c < cEffect.numOutputs; ++c)
        std::memset(outputs[c], 0, sizeof(double) * static_cast<size_t>(sampleFrames));
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The value is applied before the host is told, so a host that calls back from inside the
    // notification finds setParameter already done.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion()
{
    if (!audioMaster)
        return 1;
    const VstIntPtr version = callHost(audioMasterVersion);
    // A host that answers 0 is treated like an absent callback: both give version 1.
    return version ? static_cast<VstInt32>(version) : 1;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    // Callers can't tell this 0 from a 0 the host answered.
    if (!audioMaster)
        return 0;
    return audioMaster(const_cast<AEffect*>(&cEffect), opcode, index, value, ptr, opt);
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // Takes ownership of newEditor. Setting the current editor again must not delete it, or the
    // pointer stored below would dangle; null removes the editor and clears the flag.
    if (newEditor != editor)
        delete editor;
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // The meaning of index, value, ptr and opt depends on the opcode. Unknown opcodes and requests
    // lacking a needed ptr or editor answer 0.
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // The host's number is checked before it is narrowed to 32 bits; with 16 programs, 0 to 15
        // pass and 16 is ignored.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        if (!ptr)
            return 0;
        // Emptied before the index check, so a bad index still leaves the host a terminated
        // string.
        static_cast<char*>(ptr)[0] = 0;
        if (index < 0 || index >= numParams)
            return 0;
        if (opcode == effGetParamLabel)
            getParameterLabel(index, static_cast<char*>(ptr));
        else if (opcode == effGetParamDisplay)
            getParameterDisplay(index, static_cast<char*>(ptr));
        else
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        // The sample rate arrives in opt, the block size in value.
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        // ptr is the place where the editor puts the address of its rectangle, hence the double
        // pointer.
        if (editor && ptr)
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case effEditOpen:
        if (!editor)
            return 0;
        // Some hosts open again without closing first.
        if (editor->isOpen())
            editor->close();
        // ptr is the host's parent window for the editor.
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        // audioMasterIdle and some update calls make hosts send effEditIdle back from inside our own
        // call; a nested idle is ignored.
        if (editor && !inEditIdle)
        {
            inEditIdle = true;
            editor->idle();
            inEditIdle = false;
        }
        return 0;
    case effIdentify:
        return vstFourCC('N', 'v', 'E', 'f');
    case effGetChunk:
        // A nonzero index asks for the current program alone, zero for the whole bank. The result
        // is the chunk's size in bytes; effSetChunk gets that size in value.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return ptr ? setChunk(ptr, static_cast<VstInt32>(value), index != 0) : 0;
    default:
        return 0;
    }
}
