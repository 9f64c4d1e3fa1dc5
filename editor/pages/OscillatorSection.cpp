// The oscillator section: six columns of 132 pixels, oscillator A on the left. Each column has its
// on button, the wave menu with minus and plus buttons, invert and keytrack buttons, the mode
// switch (B to F) and the shape switch, the ratio menu with minus and plus buttons, the destination
// menu and its knobs. Rectangles follow from the pictures' sizes.

#include "editor/SynthEditor.h"

#include "controls/Buttons.h"
#include "controls/ControlStyle.h"
#include "controls/LearnControls.h"
#include "controls/TextControls.h"
#include "gui/Bitmap.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>

namespace
{
constexpr long kColumnWidth = 132;
// The wave menu's three submenus: built-in waves, then the harmonic spectra in two groups.
constexpr int kAnalogueWaveCount = kWaveNameCount; // list positions 0..14
constexpr int kAdditiveWaveCount = 39;             // 15..53
constexpr int kSpectralWaveCount = 32;             // 54..85
static_assert(kAnalogueWaveCount + kAdditiveWaveCount + kSpectralWaveCount == kWaveMenuCount);

CBitmap* loadPicture(long id)
{
    auto* bitmap = new CBitmap(id);
    bitmap->setTransparentColor(kTransparentCColor);
    return bitmap;
}

// A picture's rectangle at (x, y), one of its images high.
CRect pictureRect(long x, long y, const CBitmap* picture, long images)
{
    return CRect(x, y, x + picture->getWidth(), y + picture->getHeight() / images);
}

template <class Menu> void styleMenu(Menu* menu)
{
    menu->setFontColor(controls::kLineColor);
    menu->setFont(kNormalFontSmall);
}
} // namespace

void SynthEditor::buildOscillatorSection()
{
    // On, invert and keytrack buttons: two images each, registered.
    for (int o = 0; o < kOscCount; ++o)
    {
        CBitmap* picture = loadPicture(10010 + o);
        oscOnButtons[o] = own(new COnOffButton(pictureRect(49 + kColumnWidth * o, 15, picture, 2), this,
                                               kOscStatusBase + o, picture, kPreListenerUpdate));
        addControl(oscOnButtons[o]);
        picture->forget();
    }
    CBitmap* invert = loadPicture(10020);
    for (int o = 0; o < kOscCount; ++o)
    {
        oscInvertButtons[o] = own(new COnOffButton(pictureRect(114 + kColumnWidth * o, 36, invert, 2), this,
                                                   kOscInvertBase + o, invert, kPreListenerUpdate));
        addControl(oscInvertButtons[o]);
    }
    invert->forget();
    CBitmap* keytrack = loadPicture(10021);
    for (int o = 0; o < kOscCount; ++o)
    {
        oscTrackButtons[o] = own(new COnOffButton(pictureRect(147 + kColumnWidth * o, 36, keytrack, 2), this,
                                                  kOscKeytrackBase + o, keytrack, kPreListenerUpdate));
        addControl(oscTrackButtons[o]);
    }
    keytrack->forget();

    // Wave names: the built-in waves, then the plug-in's harmonic spectra (owned by the plug-in).
    for (int j = 0; j < kWaveNameCount; ++j)
        waveNames[j] = kWaveNameTexts[j];
    if (plugin)
        for (int j = kWaveNameCount; j < kWaveMenuCount; ++j)
            waveNames[j] = plugin->waves.harmonicNames[j - kWaveNameCount];

    // Wave menus with their submenus and minus and plus buttons.
    CBitmap* minus = loadPicture(10033);
    CBitmap* plus = loadPicture(10034);
    for (int o = 0; o < kOscCount; ++o)
    {
        const long c = kColumnWidth * o;
        const CRect menuRect(89 + c, 18, 166 + c, 34);
        int name = 0;
        CTextOptionMenu** submenus[] = {&analogueWaveMenus[o], &additiveWaveMenus[o], &spectralWaveMenus[o]};
        const int counts[] = {kAnalogueWaveCount, kAdditiveWaveCount, kSpectralWaveCount};
        for (int s = 0; s < 3; ++s)
        {
            auto* submenu = new CTextOptionMenu(menuRect, this, controls::kUnboundTag, nullptr, nullptr,
                                                kPopupStyle | kNoTextStyle | kNoDrawStyle);
            for (int k = 0; k < counts[s]; ++k)
                submenu->addEntry(waveNames[name++]);
            *submenus[s] = submenu;
        }
        waveMenus[o] = own(new CTextOptionMenu(menuRect, this, controls::kUnboundTag, waveMenuBitmap, nullptr,
                                               kPopupStyle));
        const char* const submenuTitles[] = {"Analogue", "Additive", "Spectral"};
        for (int s = 0; s < 3; ++s)
        {
            // The wave menu keeps the only reference: deleting it frees the submenu.
            waveMenus[o]->addEntry(*submenus[s], submenuTitles[s]);
            (*submenus[s])->forget();
        }
        styleMenu(waveMenus[o]);
        wavePrevButtons[o] = own(new CStateButton(pictureRect(80 + c, 18, minus, 3), this, minus));
        waveNextButtons[o] = own(new CStateButton(pictureRect(166 + c, 18, plus, 3), this, plus));
    }

    // Destination menus.
    for (int o = 0; o < kOscCount; ++o)
    {
        const long c = kColumnWidth * o;
        oscDestMenus[o] = own(new CTextOptionMenu(CRect(115 + c, 87, 175 + c, 103), this, controls::kUnboundTag,
                                                  smallMenuBitmap, nullptr, kPopupStyle));
        for (const char* text : kOscDestinationTexts)
            oscDestMenus[o]->addEntry(text);
        styleMenu(oscDestMenus[o]);
    }

    // Ratio menus: 64 ratios in four columns of 16 ("-B" starts a column), with minus and plus.
    for (int o = 0; o < kOscCount; ++o)
    {
        const long c = kColumnWidth * o;
        ratioMenus[o] = own(new COptionMenu(CRect(61 + c, 87, 103 + c, 103), this, controls::kUnboundTag,
                                            ratioMenuBitmap, nullptr, kPopupStyle));
        for (int j = 0; j < kOscRatioCount; ++j)
        {
            char text[16];
            std::snprintf(text, sizeof text, j % 16 == 0 && j > 0 ? "-B%.2f" : "%.2f",
                          static_cast<double>(oscRatioTable[j]));
            ratioMenus[o]->addEntry(text);
        }
        styleMenu(ratioMenus[o]);
        ratioDownButtons[o] = own(new CStateButton(pictureRect(52 + c, 87, minus, 3), this, minus));
        ratioUpButtons[o] = own(new CStateButton(pictureRect(103 + c, 87, plus, 3), this, plus));
    }
    minus->forget();
    plus->forget();

    // Mode switches (B to F) and shape switches, registered.
    for (int o = 1; o < kOscCount; ++o)
    {
        const long c = kColumnWidth * o;
        auto* modeSwitch = own(new CTextSwitch(pictureRect(52 + c, 57, smallMenuBitmap, 1), this, kOscModeBase + o,
                                               smallMenuBitmap, kOscModeModulatedTexts, 3, -1));
        oscModulationSwitches[o - 1] = modeSwitch;
        styleMenu(modeSwitch);
        addControl(modeSwitch);
    }
    for (int o = 0; o < kOscCount; ++o)
    {
        const long c = kColumnWidth * o;
        auto* shapeSwitch = own(new CTextSwitch(pictureRect(115 + c, 57, smallMenuBitmap, 1), this,
                                                kOscShapingModeBase + o, smallMenuBitmap, kShapingKindTexts, 2, -1));
        shaperModeSwitches[o] = shapeSwitch;
        styleMenu(shapeSwitch);
        addControl(shapeSwitch);
    }

    // Knob rows, one knob per column.
    const struct
    {
        int firstTag;
        long count, x, y;
        CBitmap* strip;
        CLearnKnob** knobs;
    } rows[] = {
        {kOscTuningBase, kOscCount, 58, 120, bipolarKnobBitmap, oscTuningKnobs},
        {kOscShapingBase, kOscCount, 58, 167, unipolarKnobBitmap, oscShapingKnobs},
        {kOscPwmAmountBase, kPwmOscCount, 58, 215, unipolarKnobBitmap, pwmAmountKnobs},
        {kOscVolumeBase, kOscCount, 135, 193, unipolarKnobBitmap, oscVolumeKnobs},
        {kOscFineTuningBase, kOscCount, 100, 123, smallBipolarKnobBitmap, oscFineTuningKnobs},
        {kOscSymmetryBase, kPwmOscCount, 100, 219, smallBipolarKnobBitmap, pwmSymmetryKnobs},
        {kOscFeedbackBase, kOscCount, 100, 171, smallUnipolarKnobBitmap, oscFeedbackKnobs},
        {kVelToOscVolumeBase, kOscCount, 138, 146, smallUnipolarKnobBitmap, oscVelocityKnobs},
    };
    for (const auto& row : rows)
        addKnobRow(row.firstTag, 1, row.count, row.x, kColumnWidth, row.y, row.knobs, row.strip);
}
