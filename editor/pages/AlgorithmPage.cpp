// Page 2 (Alg): the FM algorithm view, the algorithm's name above it and two arrow buttons that
// step the algorithm (1406) down and up. Whatever page is shown, the oscillator section follows
// the algorithm too: an oscillator that modulates another names its target in its destination
// menu's title, and the mode switch of a modulated oscillator offers FM, ring and sync.

#include "controls/Buttons.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/SoundPages.h"
#include "gui/Bitmap.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>
#include <cstring>

#if __has_include("controls/FmAlgorithmView.h")
#include "controls/FmAlgorithmView.h"
#define MIRN_HAVE_FM_ALGORITHM_VIEW 1
#endif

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

int oscillatorOf(char c)
{
    return c >= 'A' && c <= 'F' ? c - 'A' : -1;
}

// Reads the routing from an algorithm's name, from its last character to its first: a letter is
// the current target; "X-" makes X modulate the target and then the target; "(...)-" makes each
// letter inside the brackets modulate the target. Never reads before the name's first character.
// modulates[o] gets the target of oscillator o (-1 none), modulated[o] whether o is modulated.
void parseRouting(const char* name, int modulates[kOscCount], bool modulated[kOscCount])
{
    for (int o = 0; o < kOscCount; ++o)
        modulates[o] = -1, modulated[o] = false;
    int target = 0;
    long i = static_cast<long>(std::strlen(name)) - 1;
    while (i >= 0)
    {
        const char c = name[i];
        if (oscillatorOf(c) >= 0)
        {
            target = oscillatorOf(c);
            --i;
        }
        else if (c == '-' && i >= 1 && name[i - 1] == ')')
        {
            long j = i - 2;
            for (; j >= 0 && name[j] != '('; --j)
                if (const int o = oscillatorOf(name[j]); o >= 0)
                {
                    modulates[o] = target;
                    modulated[target] = true;
                }
            i = j - 1; // left of the "(" (or past the start when there is none)
        }
        else if (c == '-' && i >= 1 && oscillatorOf(name[i - 1]) >= 0)
        {
            const int o = oscillatorOf(name[i - 1]);
            modulates[o] = target;
            modulated[target] = true;
            target = o;
            i -= 2;
        }
        else
            --i;
    }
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
#ifdef MIRN_HAVE_FM_ALGORITHM_VIEW
    editor.algorithmView = editor.ownOnPage(kPage, new CFmAlgorithmView(CRect(60, 27, 700, 178)));
#endif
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
#ifdef MIRN_HAVE_FM_ALGORITHM_VIEW
    if (auto* view = static_cast<CFmAlgorithmView*>(editor.algorithmView))
    {
        view->setDiagram(name);
        view->setDirty(true);
    }
#endif
    int modulates[kOscCount];
    bool modulated[kOscCount];
    parseRouting(name, modulates, modulated);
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
