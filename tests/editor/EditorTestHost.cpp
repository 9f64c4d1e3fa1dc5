/*
 * Runs the plug-in in the test process and plays the host's side of the VST conversation. Calls go
 * in through dispatch. What the plug-in reports comes back through the static callback, which
 * finds the host in currentHost and appends to events under lock. Tests then drain that list with
 * takeEvents or check it with automatedInsideEdit.
 */
#include "EditorTestHost.h"

#include "support/TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace editortest
{
namespace
{
// The callback has no user pointer: one host at a time is current.
std::atomic<EditorTestHost*> currentHost{nullptr};
} // namespace

EditorTestHost::EditorTestHost()
{
    // The editor stores its page as a setting: each test process keeps its own settings, so tests
    // running side by side do not see each other's pages.
    static const struct ProcessSettings
    {
        ProcessSettings() : folder(testing_support::scratchFolder("editor-settings-" + std::to_string(getpid())))
        {
        }
        ~ProcessSettings() { std::filesystem::remove_all(folder); }
        std::string folder;
    } settings;
    // Set before the instance exists, so settings looked up through this variable resolve to the
    // folder. Later hosts in the same process share it, pages included.
    setenv("XDG_CONFIG_HOME", settings.folder.c_str(), 1);
    // Goes first because the plug-in may already call back while it is being created.
    currentHost = this;
    instance.reset(static_cast<SynthPlugin*>(createEffectInstance(&EditorTestHost::callback)));
}

EditorTestHost::~EditorTestHost()
{
    if (instance)
        dispatch(effEditClose);
    // Members die in reverse order, events and lock before instance. Resetting here keeps both
    // alive for callbacks made during teardown, and currentHost is still set.
    instance.reset();
    currentHost = nullptr;
}

VstIntPtr EditorTestHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    AEffect* effect = instance->getAeffect();
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::vector<HostEvent> EditorTestHost::takeEvents()
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<HostEvent> taken;
    taken.swap(events);
    return taken;
}

// Leaves the events in place, so call takeEvents first to drop older ones. Begin, Automate 0.5,
// End takes open from 1 back to 0 and gives true; an edit left open gives false. Without
// automation lastValue stays untouched.
bool EditorTestHost::automatedInsideEdit(int index, float* lastValue)
{
    std::lock_guard<std::mutex> guard(lock);
    int open = 0;
    bool sent = false;
    for (const HostEvent& event : events)
    {
        if (event.index != index)
            continue;
        if (event.kind == HostEvent::BeginEdit)
            ++open;
        else if (event.kind == HostEvent::EndEdit)
            --open;
        else if (event.kind == HostEvent::Automate)
        {
            if (open <= 0)
                return false;
            sent = true;
            if (lastValue)
                *lastValue = event.value;
        }
    }
    return sent && open == 0;
}

VstIntPtr EditorTestHost::callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    EditorTestHost* host = currentHost;
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay:
        if (host)
        {
            const HostEvent::Kind kind = opcode == audioMasterAutomate    ? HostEvent::Automate
                                         : opcode == audioMasterBeginEdit ? HostEvent::BeginEdit
                                         : opcode == audioMasterEndEdit   ? HostEvent::EndEdit
                                                                          : HostEvent::UpdateDisplay;
            // Callbacks can arrive on a thread other than the one reading events.
            std::lock_guard<std::mutex> guard(host->lock);
            host->events.push_back({kind, index, opt});
        }
        return 1;
    default:
        return 0;
    }
}

std::string renderFolder()
{
    const std::string folder = std::string(MIRN_BINARY_DIR) + "/editor-renders";
    (void)std::system(("mkdir -p '" + folder + "'").c_str());
    return folder;
}
} // namespace editortest
