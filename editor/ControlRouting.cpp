// Control routing: the one listener of every control in the window. A change is, in this order, a
// page switch, a program choice, a page-local control of the current page, one of the common
// views (wave, ratio, destination and filter menus with their buttons, the info screen), or by
// default a write of the control's value to the parameter its tag names. Every parameter write
// goes through setParameterAutomated inside an edit bracket, so the host records it as automation.

#include "editor/SynthEditor.h"

#include "controls/Buttons.h"
#include "controls/ControlStyle.h"
#include "controls/TextControls.h"
#include "editor/EditorPages.h"
#include "gui/Frame.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

namespace
{
// The first wave list position of each wave submenu: built-in waves, additive, spectral spectra.
constexpr int kSubmenuFirstPosition[3] = {0, kWaveNameCount, kWaveNameCount + 39};
constexpr int kSubmenuSize[3] = {kWaveNameCount, 39, kWaveMenuCount - kWaveNameCount - 39};

float selectorValue(int choice, float factor)
{
    return (static_cast<float>(choice) + 0.5f) / factor;
}

bool pressed(const CControl* control)
{
    return control->getValue() > 0.5f;
}

// The chosen entry of a menu, or -1.
long chosenEntry(const CControl* control)
{
    return static_cast<const COptionMenu*>(control)->getCurrent();
}
} // namespace

void SynthEditor::automate(int index, float value)
{
    if (!plugin || index < 0 || index >= kNumParams)
        return;
    // A control's own edit (a knob drag, a button press) has opened the bracket already.
    if (openEditIndex == index)
    {
        plugin->setParameterAutomated(index, value);
        return;
    }
    AEffGUIEditor::beginEdit(index);
    plugin->setParameterAutomated(index, value);
    AEffGUIEditor::endEdit(index);
}

void SynthEditor::valueChanged(CDrawContext* context, CControl* control)
{
    (void)context;
    if (!plugin || !control)
        return;
    const long tag = control->getTag();

    for (int page = 0; page < kEditorPageCount; ++page)
        if (control == pageTabs[page])
        {
            setPage(page);
            return;
        }
    if (control == programMenu)
    {
        const long program = chosenEntry(control);
        if (program >= 0 && program < kNumPrograms)
            selectProgram(static_cast<int>(program));
        return;
    }

    if (auto route = editorPage(currentPage).route)
        if (route(*this, control))
            return;

    if (routeOscillatorControl(control) || routeFilterControl(control))
        return;
    if (control == infoButton && pressed(control))
    {
        screenRequest = ScreenRequest::Info;
        return;
    }
    if (control == infoCloseButton && pressed(control))
    {
        screenRequest = ScreenRequest::Panel;
        return;
    }

    if (tag != controls::kUnboundTag && controls::isParameterTag(tag))
        automate(static_cast<int>(tag), control->getValue());
}

bool SynthEditor::routeOscillatorControl(CControl* control)
{
    for (int o = 0; o < kOscCount; ++o)
    {
        // Wave submenus: the entry's list position is the submenu's first position plus the
        // entry's index, never found by its text (two spectra may share a name).
        CTextOptionMenu* submenus[3] = {analogueWaveMenus[o], additiveWaveMenus[o], spectralWaveMenus[o]};
        for (int s = 0; s < 3; ++s)
            if (control == submenus[s])
            {
                const long entry = chosenEntry(control);
                if (entry < 0 || entry >= kSubmenuSize[s])
                    return true;
                const int position = kSubmenuFirstPosition[s] + static_cast<int>(entry);
                automate(kOscWaveBase + o, selectorValue(waveCodeTable[position], kWaveCodeFactor));
                return true;
            }
        if (control == waveNextButtons[o] && pressed(control))
        {
            stepWave(o, +1);
            return true;
        }
        if (control == wavePrevButtons[o] && pressed(control))
        {
            stepWave(o, -1);
            return true;
        }
    }
    for (int o = 0; o < kOscCount; ++o)
    {
        const int ratioIndex = kOscRatioBase + o;
        if (control == ratioMenus[o])
        {
            const long entry = chosenEntry(control);
            if (entry >= 0 && entry < kOscRatioCount)
                automate(ratioIndex, selectorValue(static_cast<int>(entry), kOscRatioFactor));
            return true;
        }
        if ((control == ratioUpButtons[o] || control == ratioDownButtons[o]) && pressed(control))
        {
            int ratio = selectorCode(plugin->getParameter(ratioIndex), kOscRatioFactor);
            if (control == ratioUpButtons[o])
                ratio = ratio + 1 > kOscRatioCount - 1 ? 0 : ratio + 1;
            else
                ratio = ratio - 1 < 0 ? kOscRatioCount - 1 : ratio - 1;
            automate(ratioIndex, selectorValue(ratio, kOscRatioFactor));
            return true;
        }
        if (control == oscDestMenus[o])
        {
            const long entry = chosenEntry(control);
            if (entry >= 0 && entry < kOscDestinationCount)
                automate(kOscDestinationBase + o, selectorValue(static_cast<int>(entry), kOscDestinationFactor));
            return true;
        }
    }
    return false;
}

void SynthEditor::stepWave(int oscillator, int direction)
{
    const int index = kOscWaveBase + oscillator;
    const int code = selectorCode(plugin->getParameter(index), kWaveCodeFactor);
    int position = waveMenuEntryForCode(code);
    if (position < 0)
        position = kWaveMenuCount; // no list position: next gives the second entry, previous the last
    if (direction > 0)
        position = position == kWaveMenuCount - 1 ? 0 : (position == kWaveMenuCount ? 1 : position + 1);
    else
        position = position == 0 || position == kWaveMenuCount ? kWaveMenuCount - 1 : position - 1;
    automate(index, selectorValue(waveCodeTable[position], kWaveCodeFactor));
}

bool SynthEditor::routeFilterControl(CControl* control)
{
    for (int f = 0; f < kFilterCount; ++f)
    {
        if (control == filterTypeMenus[f])
        {
            const long entry = chosenEntry(control);
            if (entry >= 0 && entry < kFilterTypeCount)
                automate(kFilterTypeBase + f,
                         selectorValue(filterTypeMenuOrder[entry], kFilterTypeFactor));
            return true;
        }
        if (control == filterDestMenus[f])
        {
            const long entry = chosenEntry(control);
            if (entry >= 0 && entry < kFilterDestinationCount)
                automate(kFilterBase + kFilterStride * f + kFilterDestOffset,
                         selectorValue(static_cast<int>(entry), kFilterDestinationFactor));
            return true;
        }
    }
    return false;
}
