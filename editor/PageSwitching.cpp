// Page switching and the info screen: the frame holds the common views with the page container
// last, and the page container the views of the current page. Switching only moves views in and
// out of the containers; the editor keeps owning them while they are out.

#include "editor/SynthEditor.h"

#include "controls/Buttons.h"
#include "controls/LearnControls.h"
#include "controls/TextControls.h"
#include "editor/EditorPages.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"
#include "plugin/UserSettings.h"

#include <cstdio>

// Picks which of the two view lists the Sequencer page shows: play mode 4 gives the arpeggiator
// set, other modes the sequencer set. Without a plug-in the mode counts as 0, hence the sequencer
// set.
int SynthEditor::sequencerViewSet() const
{
    const int mode = plugin ? selectorCode(plugin->getParameter(kPlayModeParam), kPlayModeFactor) : 0;
    return mode == 4 ? kArpeggiatorViewSet : kSequencerPage;
}

// Only adds views, so callers empty pageContainer first. A page number outside the table gets the
// empty entry and an empty list, and nothing is added.
void SynthEditor::addPageViews(int page)
{
    const EditorPage& entry = editorPage(page);
    if (entry.addViews)
    {
        entry.addViews(*this);
        return;
    }
    const int set = page == kSequencerPage ? sequencerViewSet() : page;
    for (CView* view : pageViews(set))
        pageContainer->addView(view);
}

// Records the page, lights its tab, swaps the container's views and then runs the refresher of the
// page, if it has one here. Numbers outside 0 to 11 leave all tabs off and the page area empty.
void SynthEditor::setPage(int page)
{
    if (!frame)
        return;
    currentPage = page;
    char text[20] = {};
    std::snprintf(text, sizeof text, "%d", page);
    writeSetting("Panel", text);

    // The tabs work as a radio group without knowing of each other: all go off, then the one for
    // the page goes on.
    for (COnOffButton* tab : pageTabs)
        if (tab)
            tab->setValue(0);
    if (page >= 0 && page < kEditorPageCount && pageTabs[page])
        pageTabs[page]->setValue(1);

    // The argument false keeps the container from releasing the views; ownedViews still refers to
    // them, and deleteControls deletes them later.
    pageContainer->removeAll(false);
    if (page >= 0 && page < kEditorPageCount)
    {
        addPageViews(page);
        const EditorPageHooks& hooks = editorPageHooks();
        // Pages 4, 6 and 10 are Env, LFO and FX in the page table. Their refreshers run here,
        // after the views are in the container.
        switch (page)
        {
        case 4:
            if (hooks.refreshEnvelopePage)
                hooks.refreshEnvelopePage(*this);
            pageContainer->setDirty(true);
            break;
        case 6:
            if (hooks.refreshLfoPage)
                hooks.refreshLfoPage(*this);
            break;
        case kStepSeqPage:
            if (hooks.refreshStepSeqPage)
                hooks.refreshStepSeqPage(*this);
            break;
        case kSequencerPage:
            // The refresher belongs to the arpeggiator set, so it is skipped while the sequencer
            // set is showing.
            if (sequencerViewSet() == kArpeggiatorViewSet && hooks.refreshArpSettings)
                hooks.refreshArpSettings(*this);
            break;
        case 10:
            if (hooks.refreshEffectsPage)
            {
                hooks.refreshEffectsPage(*this, 0);
                hooks.refreshEffectsPage(*this, 1);
            }
            break;
        default:
            break;
        }
    }
    pageContainer->setDirty(true);
}

// Expects an emptied frame: both callers, open and leaveInfoScreen, start from one, and a second
// run on a filled frame would add each view twice.
void SynthEditor::addCommonViews()
{
    for (int o = 0; o < kOscCount; ++o)
    {
        // The two conditions keep the indices inside shorter arrays. Oscillator A (o = 0) would
        // read mode switch -1, while B (o = 1) reads entry 0; the PWM knobs exist for the first
        // kPwmOscCount oscillators.
        CView* column[] = {oscOnButtons[o], waveMenus[o], wavePrevButtons[o], waveNextButtons[o],
                           oscInvertButtons[o], oscTrackButtons[o], o > 0 ? oscModulationSwitches[o - 1] : nullptr,
                           shaperModeSwitches[o], ratioMenus[o], ratioDownButtons[o], ratioUpButtons[o],
                           oscDestMenus[o], oscTuningKnobs[o], oscFineTuningKnobs[o], oscShapingKnobs[o],
                           oscFeedbackKnobs[o], oscVolumeKnobs[o], oscVelocityKnobs[o],
                           o < kPwmOscCount ? pwmAmountKnobs[o] : nullptr,
                           o < kPwmOscCount ? pwmSymmetryKnobs[o] : nullptr};
        for (CView* view : column)
            frame->addView(view);
    }
    for (int f = 0; f < kFilterCount; ++f)
    {
        CView* band[] = {filterTypeMenus[f],       filterDestMenus[f],     filterCutoffKnobs[f],
                         filterResonanceKnobs[f],  filterDistortionKnobs[f], filterEnvelopeKnobs[f],
                         filterKeytrackKnobs[f],   filterVelocityKnobs[f], filterModulationKnobs[f],
                         filterVolumeKnobs[f],     filterPanKnobs[f]};
        for (CView* view : band)
            frame->addView(view);
    }
    for (COnOffButton* tab : pageTabs)
        frame->addView(tab);
    CView* rest[] = {masterVolumeKnob, filterModeSwitch, statusDisplay, programMenu, infoButton, pageContainer};
    for (CView* view : rest)
        frame->addView(view);
}

void SynthEditor::showInfoScreen()
{
    if (!frame)
        return;
    // Takes out the common views together with pageContainer, which keeps its own children
    // meanwhile.
    frame->removeAll(false);
    frame->setBackground(infoBitmap);
    frame->addView(infoCloseButton);
    frame->addView(versionLabel);
    infoScreenShown = 1;
    frame->setDirty(true);
    frame->redraw();
}

// Undoes showInfoScreen by filling the frame again from the view fields. Going through setPage
// also empties and refills the page container and reruns the page's refresher.
void SynthEditor::leaveInfoScreen()
{
    if (!frame)
        return;
    frame->removeAll(false);
    frame->setBackground(backgroundBitmap);
    addCommonViews();
    setPage(currentPage);
    infoScreenShown = 0;
    frame->setDirty(true);
    frame->redraw();
}
