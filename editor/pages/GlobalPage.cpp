// Page 11 (Global): 31 global settings in four columns of eight rows, each a label with the
// parameter's host name and a bar, a menu or a text switch to its right; in the last row of the
// fourth column the controller set-up line with its "Load" and "Save" buttons.

#include "controls/Buttons.h"
#include "controls/ControlStyle.h"
#include "controls/LearnControls.h"
#include "controls/MidiLearnMenu.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/SoundPages.h"
#include "params/OptionLists.h"
#include "platform/Dialogs.h"
#include "plugin/SynthPlugin.h"

#include <iterator>

namespace pages
{
namespace
{
// Lays out the settings from one tag table and handles those controls that need more than a plain
// tagged write. The position in the table fixes the cell, the tag picks the kind of control, and
// bars, switches and menus are stored in their fields in the order met. Bars and switches carry
// their parameter's tag; the three menus and two buttons are recognised by pointer in
// handleGlobalPage. That handler also rescales the oscillator volumes when their range switches,
// and runs the file dialogs for the controller set-up.
constexpr int kPage = 11;
constexpr int kRows = 8;
// Just under the entry count of 3; selectorValue uses it to turn the picked entry into a parameter
// value.
constexpr float kOversamplingFactor = 2.99f;

// The order is the layout: entry i sits in column i / 8, row i % 8. It also decides which field
// each control lands in, so moving a tag moves its control in globalBars, globalSwitches or the
// menu list.
constexpr int kGlobalTags[31] = {
    kGlobalTuningParam,    kPlayModeParam,        kMonoUnisonParam,      kPortModeParam,
    kPortTimeParam,        kBendUpParam,          kBendDownParam,        kVoicesParam,
    kTempoModeParam,       kTempoParam,           kFilterSmoothParam,    kVelocityCurveParam,
    kOversamplingParam,    kOverFilterParam,      kOverFilterFreqParam,  kOscVolumeRangeParam,
    kOscPrecisionBase,     kOscPrecisionBase + 1, kOscPrecisionBase + 2, kOscPrecisionBase + 3,
    kOscPrecisionBase + 4, kOscPrecisionBase + 5, kPrecMinSpeedParam,    kPrecMaxSpeedParam,
    kEqualizerParam,       kLowFreqParam,         kLowVolParam,          kHighFreqParam,
    kHighVolParam,         kDryVolumeParam,       kDryPanParam,
};

constexpr const char* kOversamplingTexts[3] = {"Off", "2xOver", "4xOver"};
constexpr const char* kTempoModeTexts[2] = {"Sync", "Free"};
constexpr const char* kOverFilterTexts[2] = {"Filter Off", "Filter On"};
// Entry 0 is the range for values below one half, which switchVolumeRange relies on too.
constexpr const char* kVolumeRangeTexts[2] = {"-30dB to 10dB", "-60dB to 10dB"};
constexpr const char* kEqualizerTexts[2] = {"Eq Off", "Eq On"};

// Consulted only for tags that reach the default branch of the build switch; a tag not named here
// gets a plain bar.
bool isCentredBar(int tag)
{
    return tag == kVelocityCurveParam || tag == kGlobalTuningParam || tag == kLowVolParam ||
           tag == kHighVolParam || tag == kDryPanParam;
}

// Keeps view in slot next of fields (count entries) and moves next on; past the last slot the
// view is still owned by the editor but kept in no field.
template <class View, size_t N> void keepNext(View* (&fields)[N], size_t& next, View* view)
{
    // N comes from the array's own type, so the bound follows the field's declaration; next stops
    // at N and later views are left out.
    if (next < N)
        fields[next++] = view;
}

// Rescales the six oscillator volumes so that their levels in dB stay when the volume range
// switches: -30..+10 dB is 40v - 30, -60..+10 dB is 70v - 60. Plain stores, unseen by the host.
void switchVolumeRange(SynthPlugin& plugin, float v)
{
    // The stored volumes must still be in the other range: calling this twice with the same side
    // would rescale them twice.
    plugin.setParameter(kOscVolumeRangeParam, v);
    for (int i = kOscVolumeBase; i < kOscVolumeBase + kOscCount; ++i)
    {
        const float volume = plugin.getParameter(i);
        // Going wide, 0.75 is 0 dB and becomes (30 + 30) / 70 = 0.857; going back, (60 - 30) / 40
        // gives 0.75 again.
        plugin.setParameter(i,
                            v >= 0.5f ? (volume * 40.0f + 30.0f) / 70.0f : (volume * 70.0f - 30.0f) / 40.0f);
    }
}
} // namespace

void buildGlobalPage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    size_t nextBar = 0, nextSwitch = 0, nextMenu = 0;
    // Filled in the order the menu tags occur in kGlobalTags: play mode, port mode, oversampling.
    // A different order there would put a menu in the wrong field, and handleGlobalPage would then
    // write the wrong parameter.
    CTextOptionMenu** menus[3] = {&editor.playModeMenu, &editor.portModeMenu, &editor.oversamplingMenu};
    for (int i = 0; i < static_cast<int>(std::size(kGlobalTags)); ++i)
    {
        const int tag = kGlobalTags[i];
        // Entry 12 (oversampling), for example, is column 1, row 4: x = 205, y = 92, with its
        // control from 284 to 384.
        const long x = 13 + 192 * (i / kRows), y = 23 * (i % kRows);
        const CRect controlRect(x + 79, y + 6, x + 179, y + 22);
        switch (tag)
        {
        case kPlayModeParam:
        case kPortModeParam:
        case kOversamplingParam:
        {
            const char* const* texts = tag == kPlayModeParam   ? kPlayModeTexts
                                       : tag == kPortModeParam ? kPortModeTexts
                                                               : kOversamplingTexts;
            // No tag is passed, so picks have to be matched by pointer. The count must equal the
            // length of the chosen text table: 3 for oversampling, 5 for the two modes.
            CTextOptionMenu* menu =
                makeMenu(editor, kPage, controlRect, texts, tag == kOversamplingParam ? 3 : 5);
            if (nextMenu < std::size(menus))
                *menus[nextMenu++] = menu;
            break;
        }
        case kTempoModeParam:
            keepNext(editor.globalSwitches, nextSwitch,
                     makeSwitch(editor, kPage, controlRect, tag, kTempoModeTexts, 2, -1));
            break;
        case kOverFilterParam:
            keepNext(editor.globalSwitches, nextSwitch,
                     makeSwitch(editor, kPage, controlRect, tag, kOverFilterTexts, 2, 1));
            break;
        case kOscVolumeRangeParam:
            keepNext(editor.globalSwitches, nextSwitch,
                     makeSwitch(editor, kPage, controlRect, tag, kVolumeRangeTexts, 2, -1));
            break;
        case kEqualizerParam:
            keepNext(editor.globalSwitches, nextSwitch,
                     makeSwitch(editor, kPage, controlRect, tag, kEqualizerTexts, 2, 1));
            break;
        default:
            keepNext(editor.globalBars, nextBar,
                     makeBar(editor, kPage, x + 79, y + 5, tag, isCentredBar(tag)));
            break;
        }
        editor.globalLabels[i] = makeNameLabel(editor, kPage, CRect(x, y + 5, x + 79, y + 22), tag);
    }
    // Cell 31, the one after the last tag: column 3, row 7 gives x = 589 and y = 161 + 5, the same
    // place the loop would compute.
    editor.globalLabels[31] =
        makeLabel(editor, kPage, CRect(589, 166, 768, 183), "Ex. Con. Setup", kLeftText);
    editor.setupLoadButton = makeButton(editor, kPage, CRect(668, 166, 713, 182), "Load");
    editor.setupSaveButton = makeButton(editor, kPage, CRect(723, 166, 768, 182), "Save");
}

bool handleGlobalPage(SynthEditor& editor, CControl* control)
{
    SynthPlugin* plugin = editor.getPlugin();
    if (!plugin || !control)
        return false;
    // Tested first and answered with true, because this switch must change the six volumes
    // together with its own parameter.
    if (control->getTag() == kOscVolumeRangeParam)
    {
        switchVolumeRange(*plugin, control->getValue());
        return true;
    }
    // The cast holds only for a menu, so call this only after the pointer comparison below has
    // matched.
    auto chosen = [control] { return static_cast<const COptionMenu*>(control)->getCurrent(); };
    if (control == editor.playModeMenu || control == editor.portModeMenu ||
        control == editor.oversamplingMenu)
    {
        const long entry = chosen();
        const int count = control == editor.oversamplingMenu ? 3 : 5;
        // An entry outside the list writes nothing, but the control still counts as handled.
        if (entry < 0 || entry >= count)
            return true;
        if (control == editor.playModeMenu)
            editor.automate(kPlayModeParam, selectorValue(static_cast<int>(entry), kPlayModeFactor));
        else if (control == editor.portModeMenu)
            editor.automate(kPortModeParam, selectorValue(static_cast<int>(entry), kPortModeFactor));
        else
            editor.automate(kOversamplingParam, selectorValue(static_cast<int>(entry), kOversamplingFactor));
        return true;
    }
    const bool load = control == editor.setupLoadButton, save = control == editor.setupSaveButton;
    // A button acts only while its value is above one half, so the change back to 0 does not open
    // the dialog a second time.
    if ((!load && !save) || control->getValue() <= 0.5f)
        return false;
    char path[256] = {};
    if (load)
    {
        // A dialog that returns false ends the action with no file touched; the event is still
        // handled.
        if (!platform::dialogs().chooseOpenFile(kControllerSetupLoadTitle, kControllerSetupPattern, path,
                                                sizeof path))
            return true;
        // The order matters: an empty path skips the load, and the repaint follows only a load
        // that succeeded.
        if (path[0] && loadControllerSetup(*plugin, path) && editor.multiEnvelopeEditor)
            editor.multiEnvelopeEditor->setDirty(true);
    }
    else
    {
        if (!platform::dialogs().chooseSaveFile(kControllerSetupSaveTitle, kControllerSetupPattern, path,
                                                sizeof path))
            return true;
        if (path[0])
            saveControllerSetup(*plugin, path);
    }
    return true;
}
} // namespace pages
