/*
 * Shows the grouped popups that set the source or destination of a matrix slot, and turns the
 * chosen text back into a parameter value. Both public menu functions pass their group table, text
 * list and parameter base to showMenu, which does the work. The group tables hold codes that index
 * the text list; after a choice, codeOfText searches the same list for the picked text. Entries
 * can therefore be regrouped freely, but two equal texts would both give the lower code.
 */
#include "controls/ModMatrixMenus.h"

#include "controls/GraphicalViewSupport.h"
#include "controls/ModMatrixView.h"
#include "gui/Frame.h"
#include "gui/OptionMenu.h"
#include "params/ModMatrixCodes.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>
#include <cstring>

namespace
{
// The count comes from the array's type, so it follows a change to a table. Only the pointer is
// stored, so the array must live as long as the group.
template <size_t N> constexpr ModMenuGroup group(const char* title, const int (&codes)[N])
{
    return ModMenuGroup{title, codes, static_cast<int>(N)};
}

// Code 0 has a group without a title, which puts it straight into the main menu.
constexpr int kNone[] = {0};
constexpr int kSynthSources[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 35, 36};
constexpr int kMidiSources[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
// Codes stand in display order, not in numeric order: 92 is shown third.
constexpr int kGeneral[] = {1, 2, 92, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int kOscA[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
constexpr int kOscB[] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr int kOscC[] = {33, 34, 35, 36, 37, 38, 39};
constexpr int kOscD[] = {40, 41, 42, 43, 44, 45, 46};
constexpr int kOscE[] = {47, 48, 49, 50, 51, 52, 53};
constexpr int kOscF[] = {54, 55, 56, 57, 58, 59, 60};
constexpr int kFilterA[] = {61, 62, 63, 64, 65, 66, 67, 68};
constexpr int kFilterB[] = {69, 70, 71, 72, 73, 74, 75, 76};
constexpr int kMultiEnvelope[] = {77, 78, 79, 80};
constexpr int kFreeLfo[] = {81, 82, 83, 84, 85, 86, 87, 88};
constexpr int kSequencer[] = {89, 90, 91, 93};

constexpr long kMenuGap = 5; // the list opens 5 pixels above and left of the pointer
constexpr long kMenuReach = 10;
constexpr size_t kChoiceTextSize = 256; // what getCurrent copies at most

// Compares whole strings, case included. A null or unknown text gives -1, which cannot be mistaken
// for code 0.
int codeOfText(const char* text, const char* const* texts, int count)
{
    if (!text)
        return -1;
    for (int k = 0; k < count; ++k)
        if (std::strcmp(text, texts[k]) == 0)
            return k;
    return -1;
}

// heading is a printf format with one %d for the slot number. Each code in groups must be a valid
// index into texts, as no range check is made here.
void showMenu(CModMatrixView& view, int slot, CDrawContext* context, const char* heading,
              const ModMenuGroup* groups, int groupCount, const char* const* texts, int textCount,
              int parameterBase)
{
    using namespace controls;
    SynthPlugin* plugin = pluginOf(view);
    CFrame* frame = view.getFrame();
    // The slot is checked before it is added to parameterBase; outside the range it would name a
    // parameter of something else.
    if (!plugin || !frame || slot < 0 || slot >= kMatrixSlots)
        return;
    CPoint p;
    frame->getCurrentLocation(p);
    // The kit opens a popup at once; as with the system's popups, none shows unless the press
    // that asked for it is a left or right one still held.
    if (context && (context->getMouseButtons() & (kLButton | kRButton)))
    {
        const CRect anchor(p.h - kMenuGap, p.v - kMenuGap, p.h + kMenuReach, p.v + kMenuReach);
        COptionMenu* menu = makePopupMenu(anchor);
        char title[64];
        std::snprintf(title, sizeof title, heading, slot + 1);
        menu->addEntry(title);
        for (int g = 0; g < groupCount; ++g)
        {
            const ModMenuGroup& group = groups[g];
            // Entries of an untitled group join the main menu directly; the others get a submenu.
            if (!group.title)
            {
                for (int i = 0; i < group.count; ++i)
                    menu->addEntry(texts[group.codes[i]]);
                continue;
            }
            COptionMenu* submenu = makePopupMenu(anchor);
            for (int i = 0; i < group.count; ++i)
                submenu->addEntry(texts[group.codes[i]]);
            menu->addEntry(submenu, group.title);
            submenu->forget(); // the main menu keeps the submenu
        }
        long index = -1;
        int code = -1;
        if (COptionMenu* chosen = runPopupMenu(view, menu, context, index))
        {
            char text[kChoiceTextSize] = "";
            // The text is read from chosen, not from menu, because the entry may lie in a submenu.
            chosen->getCurrent(text, false);
            code = codeOfText(text, texts, textCount);
        }
        // The code is worked out before this call, while the menus still exist.
        closePopupMenu(view, menu);
        // A dismissed popup or an unmatched text leaves -1 and writes nothing; 0 is a real code
        // and is written.
        if (code >= 0)
        {
            plugin->setParameterAutomated(parameterBase + slot, modCodeValue(code));
            view.setDirty(true);
        }
    }
    // Reached without a popup as well, so the idle step and the redraw follow a press that opened
    // none.
    frame->doIdleStuff();
    if (CView* container = view.getParentView())
        container->setDirty(true);
    view.setDirty(true);
}
} // namespace

const ModMenuGroup kModSourceMenuGroups[] = {group(nullptr, kNone), group("Synth", kSynthSources),
                                             group("Midi", kMidiSources)};
// Kept by hand: it must equal the number of groups above, since showMenu walks that many.
const int kModSourceMenuGroupCount = 3;
const ModMenuGroup kModDestinationMenuGroups[] = {group(nullptr, kNone),
                                                  group("General", kGeneral),
                                                  group("Osc A", kOscA),
                                                  group("Osc B", kOscB),
                                                  group("Osc C", kOscC),
                                                  group("Osc D", kOscD),
                                                  group("Osc E", kOscE),
                                                  group("Osc F", kOscF),
                                                  group("Filter A", kFilterA),
                                                  group("Filter B", kFilterB),
                                                  group("Multi-Envelope", kMultiEnvelope),
                                                  group("Free LFO", kFreeLfo),
                                                  group("Sequencer", kSequencer)};
// Must be raised or lowered together with the table above.
const int kModDestinationMenuGroupCount = 13;

int modSourceCodeOfText(const char* text)
{
    return codeOfText(text, kModSourceTexts, kModSourceCount);
}

int modDestinationCodeOfText(const char* text)
{
    return codeOfText(text, kModDestinationTexts, kModDestinationCount);
}

float modCodeValue(int code)
{
    // The half keeps the value off the step's edges: code 92 gives 92.5 / 199.99 = 0.46252, and
    // 200 x 0.46252 = 92.505 reads back as 92.
    return (static_cast<float>(code) + 0.5f) / kModCodeFactor;
}

void showModSourceMenu(CModMatrixView& view, int slot, CDrawContext* context)
{
    // Slot 0 is headed "Mod Source 1", as showMenu adds one to the slot.
    showMenu(view, slot, context, "-GMod Source %d", kModSourceMenuGroups, kModSourceMenuGroupCount,
             kModSourceTexts, kModSourceCount, kMatrixSourceBase);
}

void showModDestinationMenu(CModMatrixView& view, int slot, CDrawContext* context)
{
    showMenu(view, slot, context, "-GMod Destination %d", kModDestinationMenuGroups,
             kModDestinationMenuGroupCount, kModDestinationTexts, kModDestinationCount,
             kMatrixDestinationBase);
}
