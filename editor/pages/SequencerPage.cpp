// Page 9 (Sequencer): two view sets, both made here. The sequencer set is the 32-step sequencer
// editor with its step displays, its two lane-page tabs, the settings bars and the syncing switch;
// the arpeggiator set is the arpeggio step editor with its step displays, mode, octave and step
// menus, bars and switches. setPage shows the arpeggiator set in the "Arpeggiator" play mode and
// the sequencer set otherwise; the controls of the hidden set stay bound and follow their
// parameters. The editor's idle moves the step displays.

#include "controls/ArpStepEditor.h"
#include "controls/Buttons.h"
#include "controls/LearnControls.h"
#include "controls/SequencerEditor.h"
#include "controls/StepControls.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/PlayingPages.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>

namespace pages
{
namespace
{
constexpr int kSequencerSet = kSequencerPage;
constexpr int kArpeggiatorSet = kArpeggiatorViewSet;
// The switches keep pointing at their texts.
constexpr const char* kSyncingTexts[3] = {"Sequencer Syncing Off", "Sequencer Syncing On",
                                          "Sequencer Syncing Auto"};
constexpr const char* kLatchTexts[2] = {"Off", "On"};
constexpr const char* kArpSyncTexts[2] = {"On", "Off"};

CStepPositionDisplay* makeStepDisplay(SynthEditor& editor, int set, const CRect& rect, int firstStep)
{
    auto* display = editor.ownOnPage(set, new CStepPositionDisplay(rect, firstStep));
    display->setDirty(true);
    return display;
}

CSequencerEditor* sequencerEditorOf(SynthEditor& editor)
{
    return static_cast<CSequencerEditor*>(editor.sequencerEditor);
}

void buildSequencerSet(SynthEditor& editor)
{
    auto* sequencer = editor.ownOnPage(kSequencerSet, new CSequencerEditor(CRect(5, 20, 600, 184)));
    editor.sequencerEditor = sequencer;
    editor.sequencerStepDisplays[0] = makeStepDisplay(editor, kSequencerSet, CRect(40, 8, 600, 18), 0);
    editor.sequencerStepDisplays[1] = makeStepDisplay(editor, kSequencerSet, CRect(40, 98, 600, 108), 16);
    for (int i = 0; i < 2; ++i)
    {
        char text[16];
        std::snprintf(text, sizeof text, "Page %d", i + 1);
        const long y = 8 + 20 * i;
        editor.sequencerPageTabs[i] = makeTab(editor, kSequencerSet, CRect(609, y, 771, y + 16), text);
    }
    lightTab(editor.sequencerPageTabs, 2, sequencer->lanePage);

    const char* const labels[5] = {"Length", "Speed", "Slide Amnt", "Swing", "Vol Smooth"};
    const int tags[5] = {kSeqLengthParam, kSeqSpeedParam, kSeqSlideParam, kSeqSwingParam, kSeqVolSmoothParam};
    for (int i = 0; i < 5; ++i)
    {
        const long y = 50 + 22 * i;
        editor.sequencerLabels[i] = makeLabel(editor, kSequencerSet, CRect(609, y, 671, y + 17), labels[i]);
        editor.sequencerBars[i] = makeBar(editor, kSequencerSet, 671, y, tags[i], i == 1);
    }
    editor.sequencerSyncSwitch = makeSwitch(editor, kSequencerSet, CRect(609, 163, 771, 179),
                                            kSequencerSyncingParam, kSyncingTexts, 3, 1);
}

void buildArpeggiatorSet(SynthEditor& editor)
{
    const char* const rows[8] = {"Mode", "Latch", "Speed", "Length", "Vel A/K", "Swing", "Slide", "No Steps"};
    for (int i = 0; i < 8; ++i)
    {
        const long y = 6 + 22 * i;
        editor.arpLabels[i] = makeLabel(editor, kArpeggiatorSet, CRect(609, y, 671, y + 17), rows[i]);
    }
    editor.arpLabels[8] = makeLabel(editor, kArpeggiatorSet, CRect(704, 28, 766, 45), "Octave");
    editor.arpLabels[9] = makeLabel(editor, kArpeggiatorSet, CRect(704, 160, 766, 177), "Sync");

    const int tags[5] = {kArpSpeedParam, kArpLengthParam, kVelKeyArpMixParam, kArpSwingParam, kArpSlideParam};
    for (int i = 0; i < 5; ++i)
        editor.arpBars[i] = makeBar(editor, kArpeggiatorSet, 671, 50 + 22 * i, tags[i], i == 0);

    editor.arpModeMenu =
        makeMenu(editor, kArpeggiatorSet, CRect(671, 7, 771, 23), kArpModeTexts, kArpModeCount);
    editor.arpOctaveMenu = makeMenu(editor, kArpeggiatorSet, CRect(742, 29, 771, 45), kOctaveTexts, 4);
    editor.arpStepsMenu =
        makeMenu(editor, kArpeggiatorSet, CRect(671, 161, 699, 177), kStepNumberTexts, kStepNumberCount);

    editor.arpLatchSwitch =
        makeSwitch(editor, kArpeggiatorSet, CRect(671, 29, 699, 45), kArpLatchParam, kLatchTexts, 2, 1);
    // The arpeggiator's sync is on below one half: "On" stands for the lower values.
    editor.arpSyncSwitch =
        makeSwitch(editor, kArpeggiatorSet, CRect(742, 161, 771, 177), kArpSyncParam, kArpSyncTexts, 2, 0);

    editor.arpStepEditor = editor.ownOnPage(kArpeggiatorSet, new CArpStepEditor(CRect(5, 17, 600, 187)));
    editor.arpStepDisplays[0] = makeStepDisplay(editor, kArpeggiatorSet, CRect(40, 7, 600, 15), 0);
    editor.arpStepDisplays[1] = makeStepDisplay(editor, kArpeggiatorSet, CRect(40, 97, 600, 105), 16);
}

// Makes entry of menu current when the menu has it; a value outside the list leaves the menu as it is.
void showEntry(CTextOptionMenu* menu, int entry)
{
    if (!menu)
        return;
    if (entry >= 0 && entry < menu->getNbEntries())
        menu->setCurrent(entry, false);
    menu->setDirty(true);
}
} // namespace

void buildSequencerPage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    buildSequencerSet(editor);
    buildArpeggiatorSet(editor);
}

bool routeSequencerPage(SynthEditor& editor, CControl* control)
{
    if (!control)
        return false;
    const int tab = tabIndex(editor.sequencerPageTabs, 2, control);
    if (tab >= 0)
    {
        if (CTextSelectButton* other = editor.sequencerPageTabs[1 - tab])
            other->setValue(0);
        if (CSequencerEditor* sequencer = sequencerEditorOf(editor))
        {
            sequencer->lanePage = tab;
            sequencer->setDirty(true);
        }
        return true;
    }
    struct MenuRoute
    {
        CTextOptionMenu* menu;
        int parameter;
        float factor;
        int count;
    };
    const MenuRoute menus[] = {
        {editor.arpModeMenu, kArpModeParam, kArpModeFactor, kArpModeCount},
        {editor.arpOctaveMenu, kArpOctavesParam, kArpOctaveFactor, 4},
        {editor.arpStepsMenu, kArpNoStepsParam, kStepNumberFactor, kStepNumberCount},
    };
    for (const MenuRoute& m : menus)
        if (m.menu && control == m.menu)
        {
            const long entry = m.menu->getCurrent(nullptr, false);
            if (entry >= 0 && entry < m.count)
                editor.automate(m.parameter, selectorValue(static_cast<int>(entry), m.factor));
            return true;
        }
    return false;
}

void refreshArpSettings(SynthEditor& editor)
{
    SynthPlugin* plugin = editor.getPlugin();
    if (!plugin)
        return;
    showEntry(editor.arpModeMenu, selectorCode(plugin->getParameter(kArpModeParam), kArpModeFactor));
    if (editor.arpOctaveMenu)
    {
        char title[16];
        std::snprintf(title, sizeof title, "%d",
                      selectorCode(plugin->getParameter(kArpOctavesParam), kArpOctaveFactor) + 1);
        editor.arpOctaveMenu->setTitle(title);
    }
    showEntry(editor.arpStepsMenu, selectorCode(plugin->getParameter(kArpNoStepsParam), kStepNumberFactor));
}
} // namespace pages
