#pragma once
// Our plug-in base classes over the VST 2.4 interface. `AudioEffect` owns the AEffect the host sees
// and routes every dispatcher opcode to a virtual operation; `AudioEffectX` adds the 2.x operations.
// A plug-in derives from `AudioEffectX`, overrides what it needs and is made by `createEffectInstance`.
// Nothing here throws across the interface: every entry catches and answers 0.

#include "VstAbi.h"

class AudioEffect;

// Editor base: the plug-in's window, opened into a host-made parent window.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;

    // Stores a pointer to the editor's rectangle in *rect; returns true when set.
    // Answered while closed too (some hosts ask before opening).
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    // ptr is the parent window (on Linux an X11 Window id cast to a pointer). Returns true on success.
    virtual bool open(void* ptr)
    {
        systemWindow = ptr;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() const { return systemWindow != nullptr; }
    // Called from the host's user-interface thread while open.
    virtual void idle() {}
    // Keys forwarded by the host (effEditKeyDown/Up): ASCII character, virtual key, modifier bits.
    virtual bool onKeyDown(int character, int virtualKey, int modifiers)
    {
        (void)character, (void)virtualKey, (void)modifiers;
        return false;
    }
    virtual bool onKeyUp(int character, int virtualKey, int modifiers)
    {
        (void)character, (void)virtualKey, (void)modifiers;
        return false;
    }

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect = nullptr;
    void* systemWindow = nullptr;
};

class AudioEffect
{
public:
    // numPrograms and numParams fix the AEffect's counts; the host callback may be null in tests.
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AEffect* getAeffect() { return &cEffect; }

    // Audio: processReplacing overwrites its outputs; process (deprecated) adds to them.
    virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);

    // Parameters: index 0..numParams-1, value 0..1.
    virtual void setParameter(VstInt32 index, float value) { (void)index, (void)value; }
    virtual float getParameter(VstInt32 index)
    {
        (void)index;
        return 0;
    }
    // Sets the parameter, then tells the host (audioMasterAutomate).
    virtual void setParameterAutomated(VstInt32 index, float value);

    // Programs.
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* name) { (void)name; }
    // name holds kVstMaxProgNameLen bytes.
    virtual void getProgramName(char* name) { *name = 0; }

    // Parameter texts; text buffers are host-owned (nominally kVstMaxParamStrLen).
    virtual void getParameterLabel(VstInt32 index, char* label) { (void)index, *label = 0; }
    virtual void getParameterDisplay(VstInt32 index, char* text) { (void)index, *text = 0; }
    virtual void getParameterName(VstInt32 index, char* text) { (void)index, *text = 0; }

    // Opaque state, only with effFlagsProgramChunks.
    virtual VstInt32 getChunk(void** data, bool isPreset = false)
    {
        (void)isPreset;
        *data = nullptr;
        return 0;
    }
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false)
    {
        (void)data, (void)byteSize, (void)isPreset;
        return 0;
    }

    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    virtual void suspend() {}
    virtual void resume() {}
    virtual void open() {}
    virtual void close() {}

    // The host's version (audioMasterVersion), 1 when no host is there to ask.
    virtual VstInt32 getMasterVersion();
    // The host callback with this effect; 0 when there is no host.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0) const;

    // Makes editor the plug-in's editor (owned; deleted by the destructor) and sets effFlagsHasEditor.
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    // Routes one host call to the operations above; answers 0 for what it does not know.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

protected:
    void setFlag(VstInt32 flag, bool state)
    {
        cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
    }

    audioMasterCallback audioMaster = nullptr;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    VstInt32 curProgram = 0;
    AEffect cEffect{};

private:
    bool inEditIdle = false;
};

// Made by the plug-in: one instance for the host callback, or null when it cannot be made.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
