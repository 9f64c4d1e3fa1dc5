// The filter band below the oscillators: the filter mode switch on the left, then filter A's type
// and destination menus and nine knobs, and the same for filter B 384 pixels further right.

#include "editor/SynthEditor.h"

#include "controls/ControlStyle.h"
#include "controls/LearnControls.h"
#include "controls/TextControls.h"
#include "gui/Bitmap.h"
#include "params/OptionLists.h"

namespace
{
// Creates the band's controls and keeps their pointers in arrays indexed by filter, 0 for A and 1
// for B. The type and destination menus all carry kUnboundTag, so a handler has to tell them apart
// by pointer, while the knobs take their tags from a first tag and a step per filter. Horizontal
// places are written for filter A and shifted by this offset times the index: a menu at 77 lands
// at 461 for B.
constexpr long kFilterOffset = 384;
}

void SynthEditor::buildFilterSection()
{
    // filterModeSwitch is a single pointer whose address stands in for an array, so this row has
    // to stay at one switch.
    addTextSwitchRow(kFilterModeParam, 1, 1, 10, 0, 308, &filterModeSwitch, smallMenuBitmap, kFilterRoutingTexts,
                     2);

    for (int f = 0; f < kFilterCount; ++f)
    {
        const long c = kFilterOffset * f;
        filterTypeMenus[f] = own(new COptionMenu(CRect(77 + c, 290, 137 + c, 306), this, controls::kUnboundTag,
                                                 smallMenuBitmap, nullptr, kPopupStyle));
        // Entry m shows the type filterTypeMenuOrder[m], so an entry number is not a type code;
        // converting either way has to go through the same table.
        for (int m = 0; m < kFilterTypeCount; ++m)
            filterTypeMenus[f]->addEntry(kFilterTypeTexts[filterTypeMenuOrder[m]]);
        filterTypeMenus[f]->setFontColor(controls::kLineColor);
        filterTypeMenus[f]->setFont(kNormalFontSmall);
    }
    for (int f = 0; f < kFilterCount; ++f)
    {
        const long c = kFilterOffset * f;
        filterDestMenus[f] = own(new CTextOptionMenu(CRect(77 + c, 308, 137 + c, 324), this, controls::kUnboundTag,
                                                     smallMenuBitmap, nullptr, kPopupStyle));
        for (const char* text : kFilterDestinationTexts)
            filterDestMenus[f]->addEntry(text);
        filterDestMenus[f]->setFontColor(controls::kLineColor);
        filterDestMenus[f]->setFont(kNormalFontSmall);
    }

    // The strip pointers are copied while this table is filled, so the bitmap members must be set
    // before this method runs.
    const struct
    {
        // kFilterStride where each filter has its own parameter block, 1 where the two filters'
        // parameters are neighbours.
        int firstTag, tagStep;
        long x, y;
        CBitmap* strip;
        CLearnKnob** knobs;
    } rows[] = {
        {kFilterBase + kFilterFrequencyOffset, kFilterStride, 140, 285, unipolarKnobBitmap, filterCutoffKnobs},
        {kFilterBase + kFilterResonanceOffset, kFilterStride, 181, 289, smallUnipolarKnobBitmap,
         filterResonanceKnobs},
        {kFilterBase + kFilterDistortionOffset, kFilterStride, 214, 289, smallUnipolarKnobBitmap,
         filterDistortionKnobs},
        {kFilterBase + kFilterEnvelopeOffset, kFilterStride, 248, 289, smallBipolarKnobBitmap, filterEnvelopeKnobs},
        {kFilterBase + kFilterKeytrackingOffset, kFilterStride, 315, 289, smallBipolarKnobBitmap,
         filterKeytrackKnobs},
        {kFilterBase + kFilterVelocityOffset, kFilterStride, 281, 289, smallBipolarKnobBitmap,
         filterVelocityKnobs},
        {kFilterBase + kFilterModulationOffset, kFilterStride, 348, 289, smallBipolarKnobBitmap,
         filterModulationKnobs},
        {kFxVolumeBase, 1, 383, 285, unipolarKnobBitmap, filterVolumeKnobs},
        {kFilterPanBase, 1, 424, 289, smallBipolarKnobBitmap, filterPanKnobs},
    };
    for (const auto& row : rows)
        addKnobRow(row.firstTag, row.tagStep, kFilterCount, row.x, kFilterOffset, row.y, row.knobs, row.strip);
}
