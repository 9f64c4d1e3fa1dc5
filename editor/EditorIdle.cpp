// The editor's idle work and the program keys: the plug-in's notices applied to the controls, the
// hover readout in the status display, the Sequencer page's step indicators, the minus and plus
// buttons shown only near their menus, and the program's modified sign in the program menu.

#include "editor/SynthEditor.h"

#include "controls/Buttons.h"
#include "controls/ControlStyle.h"
#include "controls/StepControls.h"
#include "controls/TextControls.h"
#include "editor/EditorPages.h"
#include "gui/Frame.h"
#include "params/ParameterText.h"
#include "plugin/SynthPlugin.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kPageOriginX = 38; // the page container's top-left corner in the window
constexpr int kPageOriginY = 372;

// Copies text into out (size bytes), cut to size - 1 characters and terminated.
void copyCut(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text);
}
} // namespace

const float* SynthEditor::snapshotParameters()
{
    for (int i = 0; i < kNumParams; ++i)
        parameterSnapshot[i] = std::atomic_ref<float>(plugin->parameters.params[i]).load(std::memory_order_relaxed);
    return parameterSnapshot;
}

CView* SynthEditor::hoveredView() const
{
    if (editedControl)
        return editedControl;
    CView* view = frame->getCurrentView();
    if (view && view == pageContainer)
        view = pageContainer->getCurrentView();
    return view;
}

void SynthEditor::idle()
{
    AEffGUIEditor::idle();
    if (!plugin)
        return;
    // Drained while the window is closed too: the marks of a closed window need no work.
    applyNotices(plugin->editorNotices);
    if (!frame)
        return;
    // The info screen is shown or left here, once the mouse loop of the button that asked for it
    // is over.
    if (!inIdleStuff && screenRequest != ScreenRequest::None)
    {
        const ScreenRequest request = screenRequest;
        screenRequest = ScreenRequest::None;
        if (request == ScreenRequest::Info)
            showInfoScreen();
        else
            leaveInfoScreen();
    }

    CView* hovered = hoveredView();
    updateHoverReadout(hovered);
    const EditorPageHooks& hooks = editorPageHooks();
    if ((currentPage == kStepSeqPage || currentPage == kMultiEnvelopePage) && hovered)
    {
        const bool stepPage = currentPage == kStepSeqPage;
        CView* editorView = stepPage ? stepModEditor : multiEnvelopeEditor;
        auto readout = stepPage ? hooks.stepModReadout : hooks.multiEnvelopeReadout;
        if (readout && editorView && hovered == editorView)
        {
            CPoint where;
            frame->getCurrentLocation(where);
            char text[kReadoutSize] = {};
            readout(*this, static_cast<int>(where.x) - kPageOriginX, static_cast<int>(where.y) - kPageOriginY, text,
                    sizeof text);
            text[sizeof text - 1] = 0;
            if (text[0] && std::strcmp(text, lastReadout) != 0 && statusDisplay)
            {
                statusDisplay->setText(text);
                copyCut(lastReadout, sizeof lastReadout, text);
            }
        }
    }
    if (currentPage == kSequencerPage)
        updateStepIndicators();
    updateMenuButtons(hovered);
    updateModifiedSign();
    // What the steps above changed shows now rather than at the next idle.
    if (frame && !inIdleStuff)
        frame->idle();
}

void SynthEditor::updateHoverReadout(CView* hovered)
{
    if (!hovered || !statusDisplay)
        return;
    for (int i = 0; i < boundControlCount; ++i)
    {
        CControl* control = boundControls[i];
        const long tag = control->getTag();
        if (control != hovered || tag == controls::kUnboundTag)
            continue;
        if (!controls::isParameterTag(tag))
            return;
        char name[128] = {};
        char display[64] = {};
        plugin->getParameterName(static_cast<VstInt32>(tag), name);
        name[sizeof name - 1] = 0;
        // The plug-in's display text, formatted from one snapshot of the values: the audio thread
        // may be writing them meanwhile (a text can depend on several parameters).
        const float* values = snapshotParameters();
        formatParameterDisplay(values, static_cast<int>(tag), display, sizeof display);
        display[sizeof display - 1] = 0;
        char value[32] = {};
        if (!display[0])
            std::snprintf(value, sizeof value, "%.2f", static_cast<double>(values[tag]));
        char text[kReadoutSize];
        std::snprintf(text, sizeof text, "%s%s%s", name, name[0] ? ": " : "", display[0] ? display : value);
        if (std::strcmp(text, lastReadout) != 0)
        {
            statusDisplay->setText(text);
            copyCut(lastReadout, sizeof lastReadout, text);
        }
        return;
    }
}

void SynthEditor::updateStepIndicators()
{
    if (sequencerStepDisplays[0] && sequencerStepDisplays[1])
    {
        const int step = static_cast<int>(plugin->sequencerOut.sequencerPosition);
        for (CStepPositionDisplay* display : sequencerStepDisplays)
            display->setCurrentStep(step);
    }
    if (arpStepDisplays[0] && arpStepDisplays[1])
        for (CStepPositionDisplay* display : arpStepDisplays)
            display->setCurrentStep(plugin->arp.arpStep);
}

void SynthEditor::updateMenuButtons(CView* hovered)
{
    auto show = [](CStateButton* button, bool near)
    {
        if (button && button->dimmed == near)
        {
            button->dimmed = !near;
            button->setDirty(true);
        }
    };
    for (int o = 0; o < kOscCount; ++o)
    {
        const bool nearWave = hovered && (hovered == waveMenus[o] || hovered == wavePrevButtons[o] ||
                                          hovered == waveNextButtons[o]);
        show(wavePrevButtons[o], nearWave);
        show(waveNextButtons[o], nearWave);
        const bool nearRatio = hovered && (hovered == ratioMenus[o] || hovered == ratioDownButtons[o] ||
                                           hovered == ratioUpButtons[o]);
        show(ratioDownButtons[o], nearRatio);
        show(ratioUpButtons[o], nearRatio);
    }
}

void SynthEditor::updateModifiedSign()
{
    FileState& files = plugin->files;
    if (files.modifiedShown == std::atomic_ref<uint8_t>(files.programModified).load(std::memory_order_relaxed))
        return;
    if (presetList)
        presetList->setDirty(true);
    showProgramTitle();
}

bool SynthEditor::onKeyDown(int character, int virtualKey, int modifiers)
{
    (void)character, (void)modifiers;
    int step = 0;
    switch (virtualKey)
    {
    case VKEY_LEFT:
        step = -8;
        break;
    case VKEY_RIGHT:
        step = 8;
        break;
    case VKEY_UP:
        step = -1;
        break;
    case VKEY_DOWN:
        step = 1;
        break;
    default:
        return false;
    }
    if (plugin)
        selectProgram(((plugin->getProgram() + step) % kNumPrograms + kNumPrograms) % kNumPrograms);
    return true;
}

void SynthEditor::selectProgram(int program)
{
    if (!plugin)
        return;
    plugin->setProgram(program);
    plugin->updateDisplay();
    rebuildProgramMenu();
}
