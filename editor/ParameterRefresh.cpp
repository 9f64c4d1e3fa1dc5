// The refresh of the open window from the plug-in's parameters: one parameter (setParameter), or
// every view (refreshAllControls). Both run on the user-interface thread, from the editor's idle
// as it drains the plug-in's editor notices; every value is read back from the plug-in.

#include "editor/SynthEditor.h"

#include "controls/Buttons.h"
#include "controls/ControlStyle.h"
#include "controls/StepControls.h"
#include "controls/TextControls.h"
#include "editor/EditorPages.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "params/OptionLists.h"
#include "plugin/EditorNotices.h"
#include "plugin/SynthPlugin.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
constexpr char kModifiedSign[] = " <<<";
constexpr float kPortModeFactorValue = kPortModeFactor;

// Both ends are included, which is why the callers pass base + count - 1 as the last index.
bool within(int index, int first, int last)
{
    return index >= first && index <= last;
}

// Takes null because page views stay null until a page builder has made them.
void markDirty(CView* view)
{
    if (view)
        view->setDirty(true);
}

// The program's name, followed by the modified sign while the program differs from its stored state.
// Records the flag it showed, so that the idle's comparison sees a sign that is out of date even
// when the audio thread changed the flag while this ran.
void programTitle(SynthPlugin& plugin, char* text, size_t size)
{
    char name[80] = {};
    plugin.getProgramName(name);
    name[sizeof name - 1] = 0;
    // One atomic load feeds both modifiedShown and the title, so the record and the text cannot
    // disagree. Relaxed order is enough, as no other data is read on the strength of this flag.
    const uint8_t modified = std::atomic_ref<uint8_t>(plugin.files.programModified).load(std::memory_order_relaxed);
    plugin.files.modifiedShown = modified;
    std::snprintf(text, size, "%s%s", name, modified ? kModifiedSign : "");
}
} // namespace

// Handles the broad requests first and the single parameters last, so that each drained index is
// applied on top of a full refresh rather than before it.
void SynthEditor::applyNotices(EditorNotices& notices)
{
    if (notices.takeRefreshAll())
        refreshAllControls();
    if (notices.takeProgramMenu())
        rebuildProgramMenu();
    if (notices.takePageRedraw())
        redrawPageArea();
    // The value passed here is not used: setParameter reads the parameter again itself.
    notices.drainParameters([this](int index) { setParameter(index, plugin->getParameter(index)); });
}

// Empties the menu and adds the programs in order, so that entry i stands for program i. The title
// is set separately by showProgramTitle.
void SynthEditor::rebuildProgramMenu()
{
    if (!programMenu || !frame || !plugin)
        return;
    programMenu->removeAllEntry();
    for (int i = 0; i < kNumPrograms; ++i)
    {
        // The extra zeroed byte ends a name that fills all kProgramNameSize characters.
        char name[kProgramNameSize + 1] = {};
        plugin->getProgramNameIndexed(0, i, name);
        programMenu->addEntry(name);
    }
    programMenu->setDirty(true);
}

void SynthEditor::redrawPageArea()
{
    markDirty(pageContainer);
}

// Finds the one branch that fits the index and updates the views that depend on it. The second
// argument is ignored and the value read from the plug-in, so refreshAllControls can pass 0. The
// branches are tested in order and the first match wins, so a new range that overlaps an earlier
// one has no effect there.
void SynthEditor::setParameter(int index, float)
{
    if (!frame || !plugin)
        return;
    const float v = plugin->getParameter(index);
    const EditorPageHooks& hooks = editorPageHooks();
    // Set by the branches whose parameter may also have bound controls; the loop at the end then
    // updates those. Branches that leave it false rely on a page refresher, a menu update or a
    // redraw alone.
    bool setValues = false;

    if (within(index, kFxSlotBase + 4, kFxSlotBase + 5) || within(index, kFxSlotBase + kFxSlotStride + 4,
                                                                    kFxSlotBase + kFxSlotStride + 5))
    {
        const int slot = index >= kFxSlotBase + kFxSlotStride ? 1 : 0;
        // Offsets 4 and 5 within a slot are its two gate rows. For index kFxSlotBase +
        // kFxSlotStride + 5 the slot is 1, and taking off the base, one stride and 4 leaves row 1.
        CStepPatternRow* row = gateRows[slot][index - kFxSlotBase - kFxSlotStride * slot - 4];
        if (row)
            row->setValue(v);
        setValues = true;
    }
    else if (within(index, kPreDelayTimeBase, kReleaseCurveBase + kEnvelopeSlotCount - 1))
    {
        // The tested range runs from the first pre-delay time to the last release curve, so each
        // envelope parameter block placed between them redraws the same view.
        markDirty(envelopeView);
        setValues = true;
    }
    else if (index == kFilterModeParam)
    {
        if (filterDestMenus[0])
            filterDestMenus[0]->setTitle(v > 0.5f ? ">Filter B" : "");
        setValues = true;
    }
    else if (within(index, kOscRatioBase, kOscRatioBase + kOscCount - 1))
    {
        if (COptionMenu* menu = ratioMenus[index - kOscRatioBase])
            menu->setCurrent(selectorCode(v, kOscRatioFactor));
    }
    else if (within(index, kMenvLoopFirst, kMenvLoopFirst + kMenvCount - 1) ||
             within(index, kMultiEnvLengthBase, kMultiEnvLoopEndBase + kMenvCount - 1) ||
             within(index, kMultiEnvSyncBase, kMultiEnvSyncBase + kMenvCount - 1) || index == kShownMultiEnvParam)
    {
        // These parameters go through the page's refresher, unlike the point values in the next
        // branch, for which a redraw of the graphical editor is enough.
        if (hooks.refreshMultiEnvelopePage)
            hooks.refreshMultiEnvelopePage(*this);
    }
    else if (within(index, kMultiEnvPointTimeBase, kMultiEnvCurveBase + kMenvCount * kMultiEnvPointCount - 1))
        markDirty(multiEnvelopeEditor);
    else if (within(index, kStepStartBase, kStepEndBase + kStepModCount - 1) || index == kShownStepModParam)
    {
        if (hooks.refreshStepSeqPage)
            hooks.refreshStepSeqPage(*this);
    }
    else if (within(index, kMatrixDestinationBase, kMatrixAmountBase + kMatrixSlots - 1))
        markDirty(modMatrixView);
    // The graphical editors also redraw for host and MIDI changes of the values they draw.
    else if (within(index, kOscShaperBase, kOscShaperBase + kOscCount * kShaperPointCount - 1))
        markDirty(shaperView);
    else if (within(index, kStepValueBase, kStepValueBase + kStepModCount * kStepModStepCount - 1))
        markDirty(stepModEditor);
    else if (within(index, kLfoShapeBase, kLfoShapeBase + kLfoSlotCount - 1))
    {
        // The shape menu is not bound: the page's refresh sets it.
        if (hooks.refreshLfoPage)
            hooks.refreshLfoPage(*this);
    }
    else if (index == kSeqLengthParam)
    {
        markDirty(sequencerEditor);
        setValues = true;
    }
    else if (within(index, kSeqRestLaneBase, kSeqSlideLaneBase + kSeqStepCount - 1))
        markDirty(sequencerEditor);
    else if (within(index, kOscWaveBase, kOscWaveBase + kOscCount - 1))
        showWaveTitle(index - kOscWaveBase);
    else if (index == kOversamplingParam)
    {
        if (oversamplingMenu)
            oversamplingMenu->setCurrent(selectorCode(v, kThreeChoiceFactor));
    }
    else if (index == kPlayModeParam)
    {
        showPlayMode();
        // Without a play mode menu the bound controls are the remaining way to show the value, so
        // the loop at the end runs in that case.
        setValues = playModeMenu == nullptr;
    }
    else if (index == kPortModeParam)
    {
        if (portModeMenu)
            portModeMenu->setCurrent(selectorCode(v, kPortModeFactorValue));
    }
    else if (index == kFmAlgorithmParam)
    {
        // The false means show without writing, so that a refresh does not write back the
        // parameter it has just read.
        if (hooks.showFmAlgorithm)
            hooks.showFmAlgorithm(*this, currentFmAlgorithm(), false);
    }
    else if (index == kFxTypeParamA || index == kFxTypeParamA + 1)
    {
        if (hooks.refreshEffectsPage)
        {
            // Both slots are refreshed whichever type changed.
            hooks.refreshEffectsPage(*this, 0);
            hooks.refreshEffectsPage(*this, 1);
        }
    }
    else if (index == kShownLfoParam)
    {
        if (hooks.refreshLfoPage)
            hooks.refreshLfoPage(*this);
    }
    else if (index == kShownEnvelopeParam)
    {
        if (hooks.refreshEnvelopePage)
            hooks.refreshEnvelopePage(*this);
    }
    else if (index == kShownShaperOscParam)
    {
        const int shown = selectorCode(v, 5.99f);
        // Lights the tab whose number equals the shown oscillator and switches the others off,
        // then redraws the curve view for that choice.
        for (int k = 0; k < kOscCount; ++k)
            if (CTextSelectButton* tab = shaperOscTabs[k])
                tab->setValue(k == shown ? 1.0f : 0.0f);
        markDirty(shaperView);
    }
    else if (index == kArpModeParam || index == kArpOctavesParam)
    {
        if (hooks.refreshArpSettings)
            hooks.refreshArpSettings(*this);
    }
    else if (index == kArpLengthParam)
    {
        markDirty(arpStepEditor);
        setValues = true;
    }
    else if (index == kArpNoStepsParam)
    {
        if (hooks.refreshArpSettings)
            hooks.refreshArpSettings(*this);
        // The step editor is redrawn as well as the settings, in contrast to the mode and octave
        // branch above.
        markDirty(arpStepEditor);
    }
    else if (within(index, kArpRetriggerLaneBase, kArpRetriggerLaneBase + kArpStepCount - 1) ||
             within(index, kArpRestLaneBase, kArpRestLaneBase + kArpStepCount - 1) ||
             within(index, kArpVelocityLaneBase, kArpLengthLaneBase + kArpStepCount - 1))
        markDirty(arpStepEditor);
    else
        setValues = true;

    // The range test comes first because index is used on initTemplate. The loop goes on after a
    // match, since several controls may carry the same tag, and it asks for the tag each time
    // because retagControl can change it.
    if (setValues && index >= 0 && index < kNumParams)
        for (int i = 0; i < boundControlCount; ++i)
            if (boundControls[i]->getTag() == index)
            {
                // The default follows the parameter the control stands for now, also after a re-tag.
                boundControls[i]->setDefaultValue(plugin->parameters.initTemplate[index]);
                boundControls[i]->setValue(plugin->getParameter(index));
            }
}

// Brings a code at or above kFmAlgorithmCount down to the last algorithm, so that the result can
// be used as an algorithm number at the top of the parameter's range. Without a plug-in the answer
// is 0.
int SynthEditor::currentFmAlgorithm() const
{
    if (!plugin)
        return 0;
    const int code = selectorCode(plugin->getParameter(kFmAlgorithmParam), kFmAlgorithmFactor);
    return code < kFmAlgorithmCount ? code : kFmAlgorithmCount - 1;
}

// Looks the wave code up in waveCodeTable to find its menu position and takes the name from there.
// A code that is not in the table leaves the old title standing. Callers must have checked plugin
// and pass an oscillator from 0 to kOscCount - 1.
void SynthEditor::showWaveTitle(int oscillator)
{
    CTextOptionMenu* menu = waveMenus[oscillator];
    if (!menu)
        return;
    const int code = selectorCode(plugin->getParameter(kOscWaveBase + oscillator), kWaveCodeFactor);
    for (int j = 0; j < kWaveMenuCount; ++j)
        if (waveCodeTable[j] == code)
        {
            menu->setTitle(waveNames[j]);
            menu->setDirty(true);
        }
    markDirty(shaperView);
}

// Updates the three places that depend on the play mode: the Global page's menu, the views of the
// Sequencer page and the picture on its tab. It reads plugin unchecked; setParameter has tested it
// before calling.
void SynthEditor::showPlayMode()
{
    const int mode = selectorCode(plugin->getParameter(kPlayModeParam), kPlayModeFactor);
    if (playModeMenu)
        playModeMenu->setCurrent(mode);
    // The mode decides which set the page holds, so a change while the page is current must swap
    // the views at once. This repeats the part of setPage that is needed, without storing the page
    // setting or touching the tabs.
    if (currentPage == kSequencerPage && pageContainer)
    {
        pageContainer->removeAll(false);
        addPageViews(kSequencerPage);
        if (sequencerViewSet() == kArpeggiatorViewSet && editorPageHooks().refreshArpSettings)
            editorPageHooks().refreshArpSettings(*this);
        pageContainer->setDirty(true);
    }
    // Tab 9 names what the page shows: the sequencer in its own play mode, the arpeggiator in its
    // own, else both.
    if (COnOffButton* tab = pageTabs[kSequencerPage])
    {
        // Pictures 0 to 11 belong to the twelve pages; 12 and 13 are further pictures for this one
        // tab. Mode 3 takes picture 9, mode 4 picture 12 and other modes picture 13.
        CBitmap* picture = mode == 3 ? tabBitmaps[kSequencerPage] : (mode == 4 ? tabBitmaps[12] : tabBitmaps[13]);
        tab->setBackground(picture);
        tab->setDirty(true);
    }
}

void SynthEditor::showProgramTitle()
{
    if (!programMenu || !plugin)
        return;
    // programTitle cuts the text to this buffer, so a long name can lose the modified sign.
    char title[kReadoutSize];
    programTitle(*plugin, title, sizeof title);
    programMenu->setTitle(title);
}

// Updates the menus that need a conversion, then the pages through their hooks, then the
// parameters with side effects through setParameter, and last all bound controls in one pass. open
// calls it once every builder has run, so that new views start with the plug-in's values.
void SynthEditor::refreshAllControls()
{
    if (!frame || !plugin)
        return;
    for (int o = 0; o < kOscCount; ++o)
    {
        if (waveMenus[o])
            setParameter(kOscWaveBase + o, 0);
        if (ratioMenus[o])
            setParameter(kOscRatioBase + o, 0);
        // The menu is set by entry position, so the parameter is scaled by the factor first.
        if (oscDestMenus[o])
            oscDestMenus[o]->setValue(plugin->getParameter(kOscDestinationBase + o) * kOscDestinationFactor);
    }
    for (int f = 0; f < kFilterCount; ++f)
    {
        if (filterTypeMenus[f])
        {
            const int type = selectorCode(plugin->getParameter(kFilterTypeBase + f), kFilterTypeFactor);
            int position = kFilterTypeCount; // a type outside the menu: no entry, the kit ignores it
            // filterTypeMenuOrder gives the type at each menu position, so this searches it
            // backwards: if entry 2 holds the type, the position becomes 2.
            for (int m = 0; m < kFilterTypeCount; ++m)
                if (filterTypeMenuOrder[m] == type)
                    position = m;
            filterTypeMenus[f]->setValue(static_cast<float>(position));
        }
        if (filterDestMenus[f])
            filterDestMenus[f]->setValue(plugin->getParameter(kFilterBase + kFilterStride * f + kFilterDestOffset) *
                                         kFilterDestinationFactor);
    }
    markDirty(presetList);
    showProgramTitle();
    const EditorPageHooks& hooks = editorPageHooks();
    if (hooks.showFmAlgorithm)
        hooks.showFmAlgorithm(*this, currentFmAlgorithm(), false);
    // Goes through setParameter to set the oscillator tabs and redraw the curve view together.
    setParameter(kShownShaperOscParam, 0);
    if (hooks.refreshStepSeqPage)
        hooks.refreshStepSeqPage(*this);
    if (hooks.refreshMultiEnvelopePage)
        hooks.refreshMultiEnvelopePage(*this);
    if (hooks.refreshLfoPage)
        hooks.refreshLfoPage(*this);
    for (int index : {kPlayModeParam, kPortModeParam, kOversamplingParam, kFxTypeParamA, kFxTypeParamA + 1})
        setParameter(index, 0);
    for (int i = 0; i < boundControlCount; ++i)
    {
        const long tag = boundControls[i]->getTag();
        // The tag indexes initTemplate below, so controls that stand for no parameter must be left
        // out.
        if (tag == controls::kUnboundTag || !controls::isParameterTag(tag))
            continue;
        boundControls[i]->setDefaultValue(plugin->parameters.initTemplate[tag]);
        boundControls[i]->setValue(plugin->getParameter(static_cast<VstInt32>(tag)));
    }
}
