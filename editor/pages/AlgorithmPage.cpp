// Page 2 (Alg): the FM algorithm view, the algorithm's name above it and two arrow buttons that
// step the algorithm (1406) down and up. Whatever page is shown, the oscillator section follows
// the algorithm too: an oscillator that modulates another names its target in its destination
// menu's title, and the mode switch of a modulated oscillator offers FM, ring and sync.

#include "controls/Buttons.h"
#include "controls/FmAlgorithmView.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/SoundPages.h"
#include "gui/Bitmap.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>
#include <cstring>

namespace pages
{
namespace
{
constexpr int kPage = 2;
constexpr long kPreviousPicture = 10065;
constexpr long kNextPicture = 10064;
constexpr long kButtonImages = 2;
constexpr char kFirstName[] = "Algorithm comes here!";

CRepeatButton* makeArrow(SynthEditor& editor, long x, long y, long pictureId)
{
    auto* picture = new CBitmap(pictureId);
    picture->setTransparentColor(kTransparentCColor);
    const long height = picture->getHeight() / kButtonImages;
    auto* button = editor.ownOnPage(kPage, new CRepeatButton(CRect(x, y, x + picture->getWidth(), y + height),
                                                             &editor, height, picture, CPoint(0, 0)));
    picture->forget(); // the button holds the only reference
    return button;
}
} // namespace

void buildAlgorithmPage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    editor.algorithmPrev = makeArrow(editor, 60, 8, kPreviousPicture);
    editor.algorithmNext = makeArrow(editor, 90, 8, kNextPicture);
    editor.algorithmName = editor.ownOnPage(kPage, new CTextDisplay(CRect(120, 8, 700, 24), nullptr));
    editor.algorithmName->setFont(kNormalFontSmall);
    editor.algorithmName->setHoriAlign(kCenterText);
    editor.algorithmName->setText(kFirstName);
    editor.algorithmView = editor.ownOnPage(kPage, new CFmAlgorithmView(CRect(60, 27, 700, 178)));
}

bool routeAlgorithmPage(SynthEditor& editor, CControl* control)
{
    if (!control || (control != editor.algorithmPrev && control != editor.algorithmNext))
        return false;
    if (control->getValue() > 0.5f)
    {
        const int algorithm = editor.currentFmAlgorithm();
        if (control == editor.algorithmPrev && algorithm > 0)
            showFmAlgorithm(editor, algorithm - 1, true);
        else if (control == editor.algorithmNext && algorithm < kFmAlgorithmCount - 1)
            showFmAlgorithm(editor, algorithm + 1, true);
    }
    return true;
}

void showFmAlgorithm(SynthEditor& editor, int algorithm, bool write)
{
    if (!editor.getPlugin() || !editor.algorithmName || algorithm < 0 || algorithm >= kFmAlgorithmCount)
        return;
    if (write)
        editor.automate(kFmAlgorithmParam, selectorValue(algorithm, kFmAlgorithmFactor));
    const char* name = kFmAlgorithmTexts[algorithm];
    editor.algorithmName->setText(name);
    if (auto* view = static_cast<CFmAlgorithmView*>(editor.algorithmView))
    {
        view->setDiagram(name);
        view->setDirty(true);
    }
    // The routing as the name spells it: the destination menu of a modulator names its target, the
    // mode switch of a modulated oscillator offers FM and ring modulation.
    const FmDiagram routing = parseFmDiagram(name);
    int modulates[kOscCount] = {-1, -1, -1, -1, -1, -1};
    bool modulated[kOscCount] = {};
    for (int m = 0; m < routing.modulationCount; ++m)
    {
        const FmDiagram::Modulation& link = routing.modulations[m];
        if (link.source < 0 || link.source >= kOscCount || link.target < 0 || link.target >= kOscCount)
            continue;
        modulates[link.source] = link.target;
        modulated[link.target] = true;
    }
    for (int o = 0; o < kOscCount; ++o)
        if (CTextOptionMenu* menu = editor.oscDestMenus[o])
        {
            char title[16] = {};
            if (modulates[o] >= 0)
                std::snprintf(title, sizeof title, ">Osc %c", 'A' + modulates[o]);
            menu->setTitle(title);
        }
    for (int o = 1; o < kOscCount; ++o)
        if (CTextSwitch* modeSwitch = editor.oscModulationSwitches[o - 1])
        {
            if (modulated[o])
                modeSwitch->setTexts(kOscModeModulatedTexts, 3);
            else
                modeSwitch->setTexts(kOscModeOtherTexts, 2);
        }
}
} // namespace pages
