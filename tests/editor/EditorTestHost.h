#pragma once
// A test host for the editor: makes the module's instance in this process (so the kit's test
// hooks and scripted menus reach the editor's views), answers the host callback and records what
// the plug-in tells it, in order: edit brackets, automation, display updates.

#include "editor/SynthEditor.h"
#include "plugin/SynthPlugin.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

namespace editortest
{
struct HostEvent
{
    enum Kind
    {
        BeginEdit,
        Automate,
        EndEdit,
        UpdateDisplay
    } kind;
    int index;
    float value;
};

class EditorTestHost
{
  public:
    EditorTestHost();
    ~EditorTestHost();

    SynthPlugin& plugin() { return *instance; }
    SynthEditor& editor() { return *static_cast<SynthEditor*>(instance->getEditor()); }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0);
    // effEditOpen with parent (null: the editor's headless window); the dispatcher's answer.
    VstIntPtr openEditor(void* parent = nullptr) { return dispatch(effEditOpen, 0, 0, parent); }
    void idle() { dispatch(effEditIdle); }

    std::vector<HostEvent> takeEvents();
    // Every automation of index lies inside a begin/end edit of index; at least one was sent. The
    // last value sent goes to lastValue.
    bool automatedInsideEdit(int index, float* lastValue = nullptr);

    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt);

  private:
    std::unique_ptr<SynthPlugin> instance;
    std::mutex lock;
    std::vector<HostEvent> events;
};

// The build folder's picture folder for the editor's renders, made on first use.
std::string renderFolder();
} // namespace editortest
