/*
 * Runs the popup that ties a parameter to a MIDI controller, and moves controller set-ups between
 * the plug-in and files. showMidiLearnMenu builds the popup, waits in its mouse call, then acts on
 * the entry picked through parameter writes or the load and save functions. loadControllerSetup
 * and saveControllerSetup share one value layout: the set-up parameters first, then the controller
 * map. The MidiLearnHost methods reach the frame and the plug-in through virtual functions that
 * the deriving editor supplies.
 */
#include "controls/MidiLearnMenu.h"

#include "controls/ControlStyle.h"
#include "formats/ControllerSetupText.h"
#include "gui/Editor.h"
#include "gui/Frame.h"
#include "gui/OptionMenu.h"
#include "params/ParameterIndices.h"
#include "platform/Dialogs.h"
#include "platform/MessageSink.h"
#include "platform/WholeFiles.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>
#include <vector>

// Loading and saving both walk this table by position, so its order is the file order. Moving an
// entry would make existing files load into the wrong parameters.
const int kControllerSetupParameters[kControllerSetupParameterCount] = {
    kVolumeParam,     kGlobalTransposeParam, kPortTimeParam,   kBendUpParam,     kTempoParam,
    kFilterSmoothParam, kGlobalTuningParam,  kOversamplingParam, kTempoModeParam, kPlayModeParam,
    kPortModeParam,   kEqualizerParam,       kLowFreqParam,    kLowVolParam,     kHighFreqParam,
    kHighVolParam,    kOverFilterFreqParam,  kOverFilterParam, kVoicesParam,     kVelocityCurveParam,
};

namespace
{
// The value arrays below are sized by the text format but split by this count, so the two must
// agree.
static_assert(kControllerSetupParameterCount == setuptext::kSetupValueCount);
static_assert(setuptext::kControllerCount == 128);

constexpr size_t kPathSize = 256;  // what the file dialogs return: 255 characters and the terminator
// A longer title is cut by snprintf to 127 characters, still terminated.
constexpr size_t kTitleSize = 128; // "-G" and the parameter's host name
constexpr size_t kNameSize = 128;  // the room getParameterName is given
constexpr long kMenuHalfSize = 8;  // the popup's anchor: 16 x 16 pixels centred on the mouse
// The learn target as the MIDI processing decodes it: int(v x 2999.99) gives the tag back.
constexpr float kLearnTargetScale = 3000.0f;

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

bool loadControllerSetup(SynthPlugin& plugin, const char* path)
{
    std::vector<uint8_t> bytes(setuptext::kMaxFileSize);
    size_t size = 0;
    const platform::ReadStatus status = platform::readWholeFile(path, bytes.data(), bytes.size(), size);
    if (status == platform::ReadStatus::Unreadable)
    {
        platform::postMessage(kControllerSetupReadFailed);
        return false;
    }
    float values[setuptext::kValueCount];
    // TooLarge is tested first, so parseText is not given a file that was read only in part.
    // Nothing has been written to the plug-in yet, so a return here leaves its parameters as they
    // were.
    if (status == platform::ReadStatus::TooLarge ||
        !setuptext::parseText(reinterpret_cast<const char*>(bytes.data()), size, values))
    {
        platform::postMessage(kControllerSetupInvalid);
        return false;
    }
    // Clamped here as the plug-in clamps, so the host's automation sees the values that are stored.
    for (int i = 0; i < kControllerSetupParameterCount; ++i)
        plugin.setParameterAutomated(kControllerSetupParameters[i], clamp01(values[i]));
    // Map entries follow the 20 set-up values, so controller 7 is taken from values[27]. The plain
    // setParameter keeps them out of the host's automation.
    for (int k = 0; k < setuptext::kControllerCount; ++k)
        plugin.setParameter(kControllerMapBase + k, clamp01(values[kControllerSetupParameterCount + k]));
    return true;
}

bool saveControllerSetup(SynthPlugin& plugin, const char* path)
{
    float values[setuptext::kValueCount];
    for (int i = 0; i < kControllerSetupParameterCount; ++i)
        values[i] = plugin.getParameter(kControllerSetupParameters[i]);
    for (int k = 0; k < setuptext::kControllerCount; ++k)
        values[kControllerSetupParameterCount + k] = plugin.getParameter(kControllerMapBase + k);
    char text[setuptext::kMaxWrittenSize];
    const size_t length = setuptext::writeText(values, text, sizeof text);
    // A length of 0 counts as failure and is tested before the file is touched, so the old content
    // stays.
    if (length == 0 || !platform::replaceFileContents(path, reinterpret_cast<const uint8_t*>(text), length))
    {
        platform::postMessage(kControllerSetupSaveFailed);
        return false;
    }
    return true;
}

MidiLearnHost* MidiLearnHost::of(const CView& view)
{
    // A frame's editor is the kit editor that made it.
    void* editor = view.getEditor();
    // The pointer arrives as void*, so it is first given its kit type; dynamic_cast then crosses
    // to the MidiLearnHost base and yields null for an editor that lacks it.
    return editor ? dynamic_cast<MidiLearnHost*>(static_cast<AEffGUIEditor*>(editor)) : nullptr;
}

bool MidiLearnHost::templateValue(long tag, float& value) const
{
    const SynthPlugin* plugin = learnMenuPlugin();
    if (!plugin || !controls::isParameterTag(tag))
        return false;
    value = plugin->parameters.initTemplate[tag];
    return true;
}

void MidiLearnHost::chooseLearnMenuOpenFile(const char* title, const char* pattern, char* path, size_t size)
{
    // Callers test path[0] to see whether a file was chosen, so a cancelled dialog has to leave an
    // empty string.
    if (!platform::dialogs().chooseOpenFile(title, pattern, path, size))
        path[0] = 0;
}

void MidiLearnHost::chooseLearnMenuSaveFile(const char* title, const char* defaultName, char* path, size_t size)
{
    if (!platform::dialogs().chooseSaveFile(title, defaultName, path, size))
        path[0] = 0;
}

void MidiLearnHost::showMidiLearnMenu(CDrawContext* context, CControl* control, CPoint& where)
{
    CFrame* frame = learnMenuFrame();
    SynthPlugin* plugin = learnMenuPlugin();
    if (!frame || !plugin || !control)
        return;
    control->getMouseLocation(context, where);
    const long tag = control->getTag();
    if (!controls::isParameterTag(tag))
        return;

    // The popup sits in the frame, over the mouse position.
    const CPoint at = control->parentToFrame(where);
    // The menu is bound to no parameter; the choice is read from it with getCurrent once it has
    // closed.
    auto* menu = new COptionMenu(CRect(at.h - kMenuHalfSize, at.v - kMenuHalfSize, at.h + kMenuHalfSize,
                                       at.v + kMenuHalfSize),
                                 nullptr, controls::kUnboundTag, nullptr, nullptr, kNoDrawStyle | kPopupStyle);
    char name[kNameSize] = "";
    plugin->getParameterName(static_cast<VstInt32>(tag), name);
    name[kNameSize - 1] = 0;
    char title[kTitleSize];
    std::snprintf(title, sizeof title, "-G%s", name);
    // The order of these entries must match MenuEntry. The separator takes no index, so "Unlatch
    // all controls", the sixth one added, is entry 4.
    menu->addEntry(title);
    menu->addEntry("Set to default");
    menu->addEntry("Latch to midi");
    menu->addEntry("Unlatch midi");
    menu->addEntry("-");
    menu->addEntry("Unlatch all controls");
    menu->addEntry("Load controller setup");
    menu->addEntry("Save controller setup");

    frame->addView(menu);
    // The menu gets a copy, so the caller's where keeps the mouse position found above.
    CPoint opened = where;
    menu->mouse(context, opened, -1);
    frame->looseFocus(context);

    // The half puts the value in the middle of the tag's step, clear of rounding: tag 100 gives
    // 100.5 / 3000 = 0.0335, and 0.0335 x 2999.99 = 100.4997 is cut back to 100.
    const float target = (static_cast<float>(tag) + 0.5f) / kLearnTargetScale;
    char path[kPathSize] = "";
    switch (menu->getCurrent(nullptr, false))
    {
    case kSetDefaultEntry:
        plugin->setParameterAutomated(static_cast<VstInt32>(tag), plugin->parameters.initTemplate[tag]);
        break;
    case kLatchEntry:
        // The target first, then the armed command: the MIDI processing reads them in that order.
        plugin->setParameter(kMidiLearnTargetParam, target);
        plugin->setParameter(kMidiLatchCommand, kCommandTrigger);
        break;
    case kUnlatchEntry:
        plugin->setParameter(kMidiLearnTargetParam, target);
        plugin->setParameter(kMidiUnlatchCommand, kCommandTrigger);
        break;
    case kUnlatchAllEntry:
        for (int k = 0; k < setuptext::kControllerCount; ++k)
            plugin->setParameter(kControllerMapBase + k, 0);
        break;
    case kLoadSetupEntry:
        chooseLearnMenuOpenFile(kControllerSetupLoadTitle, kControllerSetupPattern, path, sizeof path);
        // controllerSetupLoaded runs only after a successful load, since a rejected file has
        // changed no value.
        if (path[0] && loadControllerSetup(*plugin, path))
            controllerSetupLoaded();
        break;
    case kSaveSetupEntry:
        chooseLearnMenuSaveFile(kControllerSetupSaveTitle, kControllerSetupPattern, path, sizeof path);
        if (path[0])
            saveControllerSetup(*plugin, path);
        break;
    default:
        break; // dismissed, or the greyed title
    }

    // The menu is removed after the switch because the choice is read from it there. This also
    // releases it, so menu must not be used below.
    frame->removeView(menu, true);
    frame->doIdleStuff();
    control->setDirty(true);
}
