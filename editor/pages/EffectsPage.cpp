// Page 10 (FX): the effect slots FX A (left) and FX B (384 pixels to the right), each with its type
// menu, seven effect parameter bars with labels, Mix and Pan bars and the Gator's two gate pattern
// rows, and the routing switch under FX A. The bars and labels shown, their texts and their
// defaults follow the slot's type. Each slot remembers, while the window is open, the settings it
// last had with each type: choosing a type keeps the current settings under the old type and
// brings back those of the new one (its defaults the first time).

#include "controls/LearnControls.h"
#include "controls/StepControls.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/PlayingPages.h"
#include "gui/View.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

#include <atomic>
#include <cstdio>

namespace pages
{
namespace
{
constexpr int kPage = 10;
constexpr int kSlotWidth = 384;
constexpr int kGatorType = 11;
constexpr int kTableRows = 20;
constexpr int kFilledRows = 18;  // types 0..16 and a copy of the Phaser row
constexpr int kValuesPerRow = 9; // effect parameters 1..7, Mix, Pan
constexpr int kMixColumn = 7, kPanColumn = 8;
constexpr const char* kRoutingTexts[2] = {"Parallel", "Serial"}; // the switch keeps pointing at them

// The default settings of each type: effect parameters 1..7, Mix, Pan. The Gator's 4 and 5 are its
// gate patterns: 0.333333 (just below 1/3) reads as every second step on.
constexpr float kTypeDefaults[kFilledRows][kValuesPerRow] = {
    {0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f},                              // None
    {0.54f, 0.6f, 0.92f, 0.19f, 0, 0, 0, 0.15f, 0.5f},              // Mono Delay
    {0.67f, 0.57f, 0.69f, 0.5f, 0.91f, 0.19f, 0, 0.15f, 0.5f},      // Stereo Delay
    {0.481f, 0.44f, 0.42f, 0.36f, 0.98f, 0, 0, 0.36f, 0.5f},        // Chorus
    {0.15f, 1, 0.43f, 0.09f, 0, 0.92f, 0.19f, 0.25f, 0.5f},         // Flanger
    {0.5f, 0.53f, 0.14f, 0.85f, 0.44f, 0.91f, 0.68f, 0.5f, 0.5f},   // Phaser
    {0.88f, 0.72f, 0.57f, 0.46f, 0.81f, 0.28f, 0.55f, 0.89f, 0.5f}, // Distort
    {0.52f, 0.95f, 1, 0.45f, 0, 0, 0, 1, 0.5f},                     // Low Fi
    {1, 0.24f, 0.31f, 0.92f, 0.19f, 0, 0, 0.5f, 0.5f},              // Stereo Widener
    {0.69f, 0.79f, 0.09f, 0.97f, 0.06f, 0, 0, 0.11f, 0.5f},         // Reverb
    {0.1f, 0.75f, 0, 0.1f, 0.75f, 0, 0, 0.5f, 0.5f},                // Comb
    {0.46f, 0.7f, 0, 0.333333f, 0.333333f, 0, 0, 1, 0.5f},          // Gator
    {0, 0, 0.5f, 0.5f, 0.5f, 0, 0, 1, 0.5f},                        // Amp Sim
    {0, 1, 0.48f, 0.5f, 0, 0, 0, 1, 0.5f},                          // Wah/Delay
    {1, 0.48f, 0, 0, 0, 0, 0, 1, 0.5f},                             // AutoPan
    {0.41f, 0.34f, 0.65f, 0.35f, 0.56f, 0.36f, 0, 0.37f, 0.5f},     // Chorus/Delay
    {0, 0, 0, 1, 0, 0, 0, 1, 0.5f},                                 // Waveshaper
    {0.5f, 0.53f, 0.14f, 0.85f, 0.44f, 0.91f, 0.68f, 0.5f, 0.5f},   // Neg Phaser (as Phaser)
};

// The parameter of column c of slot s's row.
int slotParameter(int slot, int column)
{
    const int base = kFxSlotBase + kFxSlotStride * slot;
    if (column == kMixColumn)
        return base + kFxMixOffset;
    if (column == kPanColumn)
        return base + kFxPanOffset;
    return base + kFxParamOffset + column;
}

int gateParameter(int slot, int row)
{
    return kFxSlotBase + kFxSlotStride * slot + kFxParamOffset + 3 + row;
}

// The type the slot's type parameter selects, as the page and the effects read it: 0..16.
int slotType(SynthPlugin& plugin, int slot)
{
    return fxTypeFromValue(plugin.getParameter(kFxTypeParamA + slot));
}

void show(CViewContainer* container, CView* view, bool shown)
{
    if (!container || !view)
        return;
    if (container->isChild(view))
        container->removeView(view, false);
    if (shown)
        container->addView(view);
}

void setLabel(CStaticText* label, const char* text)
{
    if (!label)
        return;
    label->setText(text);
    label->setDirty(true);
}

void fillTypeTables(SynthEditor& editor)
{
    for (auto& slot : editor.effectTypeMemory)
        for (auto& row : slot)
            for (float& v : row)
                v = 0.0f;
    for (int t = 0; t < kFilledRows; ++t)
        for (int c = 0; c < kValuesPerRow; ++c)
        {
            editor.effectTypeMemory[0][t][c] = kTypeDefaults[t][c];
            editor.effectTypeMemory[1][t][c] = kTypeDefaults[t][c];
            editor.effectTypeDefaults[t][c] = kTypeDefaults[t][c];
        }
}
} // namespace

static_assert(kTableRows ==
              sizeof(SynthEditor::effectTypeDefaults) / sizeof(SynthEditor::effectTypeDefaults[0]));

void buildEffectsPage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    fillTypeTables(editor);

    for (int s = 0; s < kFxSlotCount; ++s)
    {
        const long x0 = kSlotWidth * s;
        const char letter = static_cast<char>('A' + s);
        char text[32];
        std::snprintf(text, sizeof text, "FX %c", letter);
        editor.effectTitles[s] = makeLabel(editor, kPage, CRect(x0 + 13, 8, x0 + 92, 25), text);
        editor.effectTypeMenus[s] =
            makeMenu(editor, kPage, CRect(x0 + 92, 9, x0 + 192, 25), kFxTypeTexts, kFxTypeCount);
        for (int j = 0; j < kFxParameterCount; ++j)
        {
            const long y = 25 * j + 8;
            editor.effectLabels[9 * s + j] =
                makeLabel(editor, kPage, CRect(x0 + 205, y, x0 + 284, y + 17), "");
            // Shown by the refresh, where the slot's type has a parameter j.
            editor.effectBars[s][j] =
                makeBar(editor, kRefresherAdds, x0 + 284, y, slotParameter(s, j), false);
        }
        std::snprintf(text, sizeof text, "FX %c Mix", letter);
        editor.effectLabels[9 * s + kMixColumn] =
            makeLabel(editor, kPage, CRect(x0 + 13, 33, x0 + 92, 50), text);
        std::snprintf(text, sizeof text, "FX %c Pan", letter);
        editor.effectLabels[9 * s + kPanColumn] =
            makeLabel(editor, kPage, CRect(x0 + 13, 58, x0 + 92, 75), text);
        editor.effectBars[s][kMixColumn] =
            makeBar(editor, kPage, x0 + 92, 33, slotParameter(s, kMixColumn), false);
        editor.effectBars[s][kPanColumn] =
            makeBar(editor, kPage, x0 + 92, 58, slotParameter(s, kPanColumn), true);
    }
    for (int s = 0; s < kFxSlotCount; ++s)
    {
        const long x0 = kSlotWidth * s;
        editor.effectLabels[18 + 2 * s] = makeLabel(editor, kPage, CRect(x0 + 13, 83, x0 + 92, 100), "");
        editor.effectLabels[19 + 2 * s] = makeLabel(editor, kPage, CRect(x0 + 13, 108, x0 + 92, 125), "");
    }
    // The gate rows are not bound: the refresh sets, shows and hides them with the type.
    for (int s = 0; s < kFxSlotCount; ++s)
        for (int r = 0; r < 2; ++r)
        {
            const long x0 = kSlotWidth * s, y = 25 * r + 83;
            editor.gateRows[s][r] = editor.own(
                new CStepPatternRow(CRect(x0 + 94, y, x0 + 384, y + 17), &editor, gateParameter(s, r)));
        }
    editor.effectTitles[2] = makeLabel(editor, kPage, CRect(13, 158, 92, 175), "FX Routing");
    editor.routingSwitch =
        makeSwitch(editor, kPage, CRect(92, 159, 192, 175), kFxRoutingParam, kRoutingTexts, 2, -1);
}

void refreshEffectsPage(SynthEditor& editor, int slot)
{
    SynthPlugin* plugin = editor.getPlugin();
    if (slot < 0 || slot >= kFxSlotCount || !plugin || !editor.effectTypeMenus[slot])
        return;
    const int type = slotType(*plugin, slot);
    const bool shown = editor.currentPage == kPage && editor.pageContainer;
    editor.effectTypeMenus[slot]->setCurrent(type, false);
    editor.effectTypeMenus[slot]->setDirty(true);
    for (int j = 0; j < kFxParameterCount; ++j)
    {
        CHorizontalBar* bar = editor.effectBars[slot][j];
        const char* name = kFxParameterNames[type][j];
        setLabel(editor.effectLabels[9 * slot + j], name);
        const float defaultValue = editor.effectTypeDefaults[type][j];
        // The defaults of the type: what a control + click on the bar, "Set to default" and the init
        // command give. Written here on the user-interface thread only; the init command may read
        // the template on the audio thread, hence the relaxed store.
        std::atomic_ref<float>(plugin->parameters.initTemplate[slotParameter(slot, j)])
            .store(defaultValue, std::memory_order_relaxed);
        if (!bar)
            continue;
        bar->setDefaultValue(defaultValue);
        bar->setValue(plugin->getParameter(slotParameter(slot, j)));
        show(editor.pageContainer, bar, shown && name[0] != 0);
    }
    const bool gator = type == kGatorType;
    for (int r = 0; r < 2; ++r)
    {
        setLabel(editor.effectLabels[18 + 2 * slot + r], gator && shown ? (r == 0 ? "Left" : "Right") : "");
        if (CStepPatternRow* row = editor.gateRows[slot][r])
        {
            row->setValue(plugin->getParameter(gateParameter(slot, r)));
            row->setDirty(true);
            show(editor.pageContainer, row, gator && shown);
        }
    }
    for (int c : {kMixColumn, kPanColumn})
        if (CHorizontalBar* bar = editor.effectBars[slot][c])
            bar->setDefaultValue(editor.effectTypeDefaults[type][c]);
    if (editor.pageContainer)
        editor.pageContainer->setDirty(true);
}

bool swapEffectTypeMemory(SynthEditor& editor, CControl* control)
{
    SynthPlugin* plugin = editor.getPlugin();
    if (!plugin || !control)
        return false;
    for (int s = 0; s < kFxSlotCount; ++s)
    {
        if (control != editor.effectTypeMenus[s])
            continue;
        auto* menu = static_cast<CTextOptionMenu*>(control);
        const int typeParameter = kFxTypeParamA + s;
        // Kept under the type the slot plays and the page shows, so that a type value of 1.0
        // (Waveshaper) keeps its settings under the Waveshaper like every other value of that type.
        const int oldType = slotType(*plugin, s);
        for (int c = 0; c < kValuesPerRow; ++c)
            editor.effectTypeMemory[s][oldType][c] = plugin->getParameter(slotParameter(s, c));
        const long chosen = menu->getCurrent(nullptr, false);
        if (chosen < 0 || chosen >= kFxTypeCount)
            return true;
        editor.automate(typeParameter, selectorValue(static_cast<int>(chosen), kFxTypeFactor));
        const int newType = slotType(*plugin, s);
        for (int c = 0; c < kValuesPerRow; ++c)
            editor.automate(slotParameter(s, c), editor.effectTypeMemory[s][newType][c]);
        // The type once more after the recall, as the host saw it before.
        editor.automate(typeParameter,
                        selectorValue(static_cast<int>(menu->getCurrent(nullptr, false)), kFxTypeFactor));
        refreshEffectsPage(editor, s);
        return true;
    }
    for (int s = 0; s < kFxSlotCount; ++s)
        for (int r = 0; r < 2; ++r)
            if (control == editor.gateRows[s][r])
            {
                editor.automate(gateParameter(s, r), control->getValue());
                return true;
            }
    return false;
}
} // namespace pages
