// The editor object: construction, the window build, close and the ownership of the views.

#include "editor/SynthEditor.h"

#include "controls/ControlStyle.h"
#include "controls/LearnControls.h"
#include "controls/TextControls.h"
#include "editor/EditorPages.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"
#include "plugin/UserSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr long kPanelResource = 10001;
constexpr long kInfoResource = 10100;
constexpr long kFirstTabResource = 10040;
constexpr long kKnobImages = CLearnKnob::kImageCount;
// A reservation to avoid regrowth while the window is built, not a limit: ownedViews can grow past
// it.
constexpr int kMaxOwnedViews = 1600;
constexpr size_t kMaxSettingLength = 1023; // longer stored values read as not stored
constexpr const char kWelcomeText[] = "Welcome to Mirn!";


CBitmap* loadBitmap(long id)
{
    auto* bitmap = new CBitmap(id);
    bitmap->setTransparentColor(kTransparentCColor);
    return bitmap;
}

// Gives up the editor's reference and clears the field, so that a second release of the same field
// does nothing.
void release(CBitmap*& bitmap)
{
    if (bitmap)
        bitmap->forget();
    bitmap = nullptr;
}
} // namespace

// Loads the pictures that last as long as the editor and works out the window size from the panel
// picture. The views and the remaining pictures are made by open and go again in close.
SynthEditor::SynthEditor(SynthPlugin* effect) : AEffGUIEditor(effect), plugin(effect)
{
    clearControlPointers();
    // Every popup of the process takes this scheme (the kit copies it, so no menu depends on
    // this editor's lifetime).
    menuScheme.setColors(controls::kPanelColor, controls::kPanelColor, controls::kLineColor,
                         controls::kHighlightColor, controls::kDividerColor);
    menuScheme.setFont(kNormalFontSmall);
    COptionMenuScheme::setGlobalScheme(&menuScheme);

    backgroundBitmap = loadBitmap(kPanelResource);
    infoBitmap = loadBitmap(kInfoResource);
    for (int i = 0; i < kTabBitmapCount; ++i)
        tabBitmaps[i] = loadBitmap(kFirstTabResource + i);
    // The window is as large as the panel picture: 851 x 631.
    const long width = backgroundBitmap->isLoaded() ? backgroundBitmap->getWidth() : kEditorWidth;
    const long height = backgroundBitmap->isLoaded() ? backgroundBitmap->getHeight() : kEditorHeight;
    // The rectangle's fields run top, left, bottom, right, so height comes before width.
    rect = {0, 0, static_cast<VstInt16>(height), static_cast<VstInt16>(width)};

    // Gives showWaveTitle a valid string for each menu position from the start.
    for (const char*& name : waveNames)
        name = "Wave";
    ownedViews.reserve(kMaxOwnedViews);
}

SynthEditor::~SynthEditor()
{
    // A host may end the instance with the window still open.
    close();
    // The pictures go after close, because the frame and the tabs use them while the window is
    // open.
    release(backgroundBitmap);
    release(infoBitmap);
    for (CBitmap*& bitmap : tabBitmaps)
        release(bitmap);
}

// Hands the view to the editor, which deletes it in deleteControls. A view may be entered once
// only, since each entry is deleted.
void SynthEditor::ownView(CView* view)
{
    if (view)
        ownedViews.push_back(view);
}

// Lists a view for showing on a page without owning it; ownership comes from ownView. The upper
// bound includes kArpeggiatorViewSet, the extra list for the second face of the Sequencer page.
void SynthEditor::listOnPage(int page, CView* view)
{
    if (view && page >= 0 && page <= kArpeggiatorViewSet)
        pageViewLists[page].push_back(view);
}

const std::vector<CView*>& SynthEditor::pageViews(int page) const
{
    // Static, so that the returned reference stays valid after the call.
    static const std::vector<CView*> none;
    return page >= 0 && page <= kArpeggiatorViewSet ? pageViewLists[page] : none;
}

// ---- Bound controls and rows

void SynthEditor::addControl(CControl* control)
{
    if (!control || !plugin || !frame)
        return;
    // A control beyond kMaxBoundControls still gets its default below, but the refresh loops and
    // findBoundControl do not see it.
    if (boundControlCount < kMaxBoundControls)
        boundControls[boundControlCount++] = control;
    const long tag = control->getTag();
    if (controls::isParameterTag(tag))
        control->setDefaultValue(plugin->parameters.initTemplate[tag]);
}

// Makes count knobs, with the tag rising by tagStep and the position by xStep. With firstTag T,
// tagStep 3 and x 100, xStep 50, knob 2 gets tag T + 6 and left edge 200. The knobs array needs
// room for count entries; without a strip it is left unchanged.
void SynthEditor::addKnobRow(long firstTag, long tagStep, long count, long x, long xStep, long y,
                             CLearnKnob** knobs, CBitmap* strip)
{
    if (!strip)
        return;
    const long width = strip->getWidth();
    // The strip stacks kKnobImages pictures, so one knob is as tall as one of them.
    const long height = strip->getHeight() / kKnobImages;
    for (long i = 0; i < count; ++i)
    {
        const long left = x + i * xStep;
        auto* knob = own(new CLearnKnob(CRect(left, y, left + width, y + height), this, firstTag + i * tagStep, strip));
        knobs[i] = knob;
        addControl(knob);
    }
}

// Works like addKnobRow, except that each switch is as large as the whole background picture. The
// texts array is handed to each switch of the row.
void SynthEditor::addTextSwitchRow(long firstTag, long tagStep, long count, long x, long xStep, long y,
                                   CTextSwitch** switches, CBitmap* background, const char* const* texts,
                                   long textCount)
{
    if (!background)
        return;
    for (long i = 0; i < count; ++i)
    {
        const long left = x + i * xStep;
        auto* textSwitch =
            own(new CTextSwitch(CRect(left, y, left + background->getWidth(), y + background->getHeight()), this,
                                firstTag + i * tagStep, background, texts, static_cast<int>(textCount), -1));
        switches[i] = textSwitch;
        textSwitch->setFontColor(controls::kLineColor);
        textSwitch->setFont(kNormalFontSmall);
        addControl(textSwitch);
    }
}

// Lets one control stand for another parameter, as on pages that show one member of a family.
// Later refreshes and edits find it by the new tag; the default and value are loaded here so that
// it does not keep those of the old one.
void SynthEditor::retagControl(CControl* control, long tag)
{
    if (!control || !plugin || !controls::isParameterTag(tag))
        return;
    control->setTag(tag);
    control->setDefaultValue(plugin->parameters.initTemplate[tag]);
    control->setValue(plugin->getParameter(static_cast<VstInt32>(tag)));
}

// Returns the first match in the order of addControl, or null when no bound control has the tag.
CControl* SynthEditor::findBoundControl(int index) const
{
    for (int i = 0; i < boundControlCount; ++i)
        if (boundControls[i]->getTag() == index)
            return boundControls[i];
    return nullptr;
}

void SynthEditor::readSetting(const char* name, char* text, size_t capacity)
{
    if (!text || capacity == 0)
        return;
    text[0] = 0;
    char stored[kMaxSettingLength + 1];
    // The leading :: calls the free function; without it the name would mean this member.
    if (!::readSetting(name, stored, sizeof stored))
        return;
    // Cuts the value to fit with its terminator: with a capacity of 32, at most 31 characters are
    // copied.
    const size_t length = std::min(std::strlen(stored), capacity - 1);
    std::memcpy(text, stored, length);
    text[length] = 0;
}

// ---- Edit bracket

void SynthEditor::beginEdit(long index)
{
    // A valid index without a bound control leaves editedControl as it was, while openEditIndex
    // still records the index.
    if (index < 0 || index == controls::kUnboundTag)
        editedControl = nullptr;
    else if (CControl* control = findBoundControl(static_cast<int>(index)))
        editedControl = control;
    openEditIndex = index;
    AEffGUIEditor::beginEdit(index);
}

void SynthEditor::endEdit(long index)
{
    editedControl = nullptr;
    openEditIndex = -1;
    AEffGUIEditor::endEdit(index);
}

// ---- Open

void SynthEditor::loadSkinBitmaps()
{
    smallMenuBitmap = loadBitmap(10032);
    waveMenuBitmap = loadBitmap(10031);
    displayBitmap = loadBitmap(10030);
    bipolarKnobBitmap = loadBitmap(10002);
    unipolarKnobBitmap = loadBitmap(10003);
    masterKnobBitmap = loadBitmap(10004);
    smallBipolarKnobBitmap = loadBitmap(10005);
    smallUnipolarKnobBitmap = loadBitmap(10006);
    unipolarBarBitmap = loadBitmap(10008);
    bipolarBarBitmap = loadBitmap(10007);
    ratioMenuBitmap = loadBitmap(10035);
}

// Must name each field that loadSkinBitmaps fills. The list holds addresses so that release can
// clear the fields themselves.
void SynthEditor::releaseSkinBitmaps()
{
    for (CBitmap** bitmap : {&smallMenuBitmap, &waveMenuBitmap, &displayBitmap, &bipolarKnobBitmap,
                             &unipolarKnobBitmap, &masterKnobBitmap, &smallBipolarKnobBitmap,
                             &smallUnipolarKnobBitmap, &unipolarBarBitmap, &bipolarBarBitmap, &ratioMenuBitmap})
        release(*bitmap);
}

// The order matters. The frame comes first, because addControl and rebuildProgramMenu return early
// without one; the skin pictures come before the sections, because the row builders make nothing
// without a picture; and the refresh waits until all views exist.
bool SynthEditor::open(void* parent)
{
    // Some hosts open twice without a close in between: the old window goes first.
    if (frame)
        close();
    AEffGUIEditor::open(parent);
    infoScreenShown = 0;
    screenRequest = ScreenRequest::None;

    const long width = rect.right - rect.left, height = rect.bottom - rect.top;
    frame = new CFrame(CRect(0, 0, width, height), parent, this);
    frame->setBackground(backgroundBitmap);
    boundControlCount = 0;

    loadSkinBitmaps();
    buildOscillatorSection();
    buildFilterSection();
    buildPanelViews();
    buildInfoScreen();

    // The page area: one page's views at a time, drawn through an offscreen buffer.
    pageContainer = own(new CViewContainer(CRect(38, 372, 814, 560), frame, nullptr));
    pageContainer->useOffscreen(true);
    pageContainer->setBackgroundColor(controls::kPanelColor);
    addCommonViews();

    if (plugin)
        for (int page : kPageBuildOrder)
            if (auto build = editorPage(page).build)
                build(*this);

    refreshAllControls();

    // The page shown last, from the settings; a number the editor did not write is brought into
    // the pages' range.
    char stored[32];
    readSetting("Panel", stored, sizeof stored);
    long page = 0;
    if (stored[0])
    {
        char* end = nullptr;
        page = std::strtol(stored, &end, 10);
        // strtol leaves end at the start when it finds no digits, and such text selects page 0.
        if (end == stored)
            page = 0;
    }
    // Brings 25 to 11 and -3 to 0. setPage stores the corrected number again.
    currentPage = static_cast<int>(std::clamp(page, 0L, static_cast<long>(kEditorPageCount - 1)));
    setPage(currentPage);
    frame->redraw();
    return true;
}

void SynthEditor::buildPanelViews()
{
    for (int i = 0; i < kEditorPageCount; ++i)
    {
        CBitmap* tab = tabBitmaps[i];
        const long left = 43 + 64 * i;
        // The tab picture holds two states, one above the other, so the button is half its height.
        // Tabs sit 64 apart: tab 0 starts at 43 and tab 11 at 747.
        pageTabs[i] = own(new COnOffButton(CRect(left, 350, left + tab->getWidth(), 350 + tab->getHeight() / 2), this,
                                           controls::kUnboundTag, tab, kPreListenerUpdate));
    }

    statusDisplay = own(new CTextDisplay(CRect(332, 575, 518, 591), displayBitmap));
    statusDisplay->setText(kWelcomeText);
    statusDisplay->setDirty(true);
    statusDisplay->setFont(kNormalFontSmall);

    programMenu = own(new CTextOptionMenu(CRect(332, 593, 518, 609), this, controls::kUnboundTag, displayBitmap,
                                          nullptr, kPopupStyle));
    rebuildProgramMenu();
    programMenu->setFontColor(controls::kLineColor);
    programMenu->setFont(kNormalFontSmall);
    programMenu->setHoriAlign(kLeftText);

    // A row of one: the address of the single field serves as the array, and the horizontal step
    // of 0 has no effect.
    addKnobRow(kVolumeParam, 1, 1, 536, 0, 573, &masterVolumeKnob, masterKnobBitmap);
}

// ---- Close

void SynthEditor::close()
{
    // Makes a second close harmless, such as the destructor's after the host has already closed
    // the window.
    if (!frame)
        return;
    // Both containers are emptied before the frame is deleted, so that its destruction does not
    // reach views that deleteControls still has to delete.
    if (pageContainer)
        pageContainer->removeAll(false);
    frame->removeAll(false);
    CFrame* closing = frame;
    // Cleared before the deletions, so that editor methods which test frame return early if they
    // are called meanwhile.
    frame = nullptr;
    boundControlCount = 0;
    editedControl = nullptr;
    delete closing;
    deleteControls();
    clearControlPointers();
    // Follows deleteControls, because the views use these pictures until they are gone.
    releaseSkinBitmaps();
    screenRequest = ScreenRequest::None;
    AEffGUIEditor::close();
}

void SynthEditor::deleteControls()
{
    // Each view has one entry here; the containers were emptied without releasing, so every
    // destructor runs exactly once whatever the reference counts say.
    for (CView* view : ownedViews)
        delete view;
    ownedViews.clear();
    // The page lists refer to the views just deleted and would otherwise hand them to the next
    // window.
    for (auto& list : pageViewLists)
        list.clear();
}

void SynthEditor::clearControlPointers()
{
    // Assigns only the EditorViews part of the editor. That also resets the values kept there,
    // such as lastEnvelopeSlot to -1 and the effect type memory to zero.
    static_cast<EditorViews&>(*this) = EditorViews{};
}
