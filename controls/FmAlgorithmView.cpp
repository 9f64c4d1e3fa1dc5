/*
 * Draws an FM routing as six boxes joined by lines and lets a click replace it from a popup menu.
 * The view keeps the routing only as text in diagram; draw parses that text again on each paint,
 * so setDiagram merely copies it and marks the view dirty. A menu choice goes two ways: to the
 * plug-in as a parameter value, and back through setDiagram as the algorithm's text.
 */
#include "controls/FmAlgorithmView.h"

#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "controls/LineDrawing.h"
#include "gui/OptionMenu.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

#include <cstring>

const char* const CFmAlgorithmView::kSubmenuTitles[kSubmenuCount] = {"2+4 Operator FM", "1+5 Operator FM",
                                                                     "  6 Operator FM"};
// Submenu s lists algorithms kSubmenuFirst[s] up to, but not including, kSubmenuFirst[s + 1]; the
// extra last entry closes the third range. Submenu 1 therefore covers 16 to 25.
const int CFmAlgorithmView::kSubmenuFirst[kSubmenuCount + 1] = {0, 16, 26, kFmAlgorithmCount};

namespace
{
// Geometry of the diagram, in pixels from the view's top-left corner.
constexpr long kBoxPitchX = 90, kBoxPitchY = 20;
// The box of operator 0. Operator k shifts it by k pitches, so operator 5 spans y 105 to 124,
// still above the output line.
constexpr long kBoxLeft = 63, kBoxTop = 5, kBoxRight = 108, kBoxBottom = 24;
constexpr long kBoxMiddleX = 85, kBoxMiddleY = 14;
constexpr long kOutputY = 145;

int operatorOf(char c)
{
    return c >= 'A' && c <= 'F' ? c - 'A' : -1;
}

void addModulation(FmDiagram& diagram, int source, int target)
{
    if (diagram.modulationCount < FmDiagram::kMaxModulations)
        diagram.modulations[diagram.modulationCount++] = {source, target};
}
} // namespace

FmDiagram parseFmDiagram(const char* text)
{
    FmDiagram diagram;
    if (!text)
        return diagram;
    // Until a letter sets it, the target is operator 0: "B-" alone records B modulating A.
    int target = 0;
    // Signed, so an empty text starts at -1 and skips the loop.
    long i = static_cast<long>(std::strlen(text)) - 1;
    while (i >= 0)
    {
        const char c = text[i];
        if (const int k = operatorOf(c); k >= 0)
        {
            diagram.carrier[k] = true;
            target = k;
            --i;
        }
        else if (c == '-' && i >= 1 && text[i - 1] == ')')
        {
            // Skips the "-" and the ")". The target stays the same through the group and after it:
            // "(AB)-C" records first B, then A, against C.
            i -= 2;
            while (i >= 0 && text[i] != '(')
            {
                if (const int s = operatorOf(text[i]); s >= 0)
                    addModulation(diagram, s, target);
                --i;
            }
            --i; // past the "(" (or off the start of a group that has none)
        }
        else if (c == '-' && i >= 1 && operatorOf(text[i - 1]) >= 0)
        {
            const int s = operatorOf(text[i - 1]);
            addModulation(diagram, s, target);
            target = s;
            // Steps over the letter too; read again by the first branch, it would become a
            // carrier.
            i -= 2;
        }
        else
            --i;
    }
    return diagram;
}

CFmAlgorithmView::CFmAlgorithmView(const CRect& size) : CControl(size, nullptr, controls::kUnboundTag) {}

CFmAlgorithmView::~CFmAlgorithmView() = default;

void CFmAlgorithmView::setDiagram(const char* text)
{
    std::strncpy(diagram, text ? text : "", kDiagramSize - 1);
    // strncpy writes no terminator when the text fills all 19 characters it may copy.
    diagram[kDiagramSize - 1] = 0;
    setDirty(true);
}

void CFmAlgorithmView::draw(CDrawContext* context)
{
    using namespace controls;
    controls::ScopedClip clip(context, size);
    const CCoord l = size.left, t = size.top;
    context->setFillColor(kPanelColor);
    context->fillRect(size);
    context->setFrameColor(kLineColor);
    context->drawRect(CRect(l, t, size.right - 1, size.bottom - 1));
    drawLine(l + 10, t + kOutputY, l + 630, t + kOutputY, context);

    context->setFont(kNormalFontSmall);
    context->setFontColor(kLineColor);
    context->drawString("Out", CRect(l + 595, t + 130, l + 615, t + 144), false, kCenterText);

    context->setFont(kNormalFont);
    context->setFontColor(kHighlightColor);
    for (int k = 0; k < FmDiagram::kOperators; ++k)
    {
        const CRect box(l + kBoxLeft + kBoxPitchX * k, t + kBoxTop + kBoxPitchY * k,
                        l + kBoxRight + kBoxPitchX * k, t + kBoxBottom + kBoxPitchY * k);
        context->drawRect(box);
        const char letter[2] = {static_cast<char>('A' + k), 0};
        context->drawString(letter, box, false, kCenterText);
    }

    const FmDiagram routing = parseFmDiagram(diagram);
    for (int k = 0; k < FmDiagram::kOperators; ++k)
        if (routing.carrier[k])
            drawLine(l + kBoxMiddleX + kBoxPitchX * k, t + kBoxBottom + 1 + kBoxPitchY * k,
                     l + kBoxMiddleX + kBoxPitchX * k, t + kOutputY, context);
    for (int m = 0; m < routing.modulationCount; ++m)
    {
        const long s = routing.modulations[m].source, d = routing.modulations[m].target;
        // The corner of the angle: the target's column and the source's row. For A modulating F
        // that is (535, 14); one leg runs to A's right edge at x 108, the other down to F's top at
        // y 105.
        const long x = l + kBoxMiddleX + kBoxPitchX * d, y = t + kBoxMiddleY + kBoxPitchY * s;
        drawLine(x, y, l + kBoxRight + kBoxPitchX * s, y, context);
        drawLine(x, y, x, t + kBoxTop + kBoxPitchY * d, context);
    }
    setDirty(false);
}

void CFmAlgorithmView::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!getMouseEnabled())
        return;
    // Resolved before the mask test, because -1 has every bit set and would pass as a click.
    if (buttons == -1)
        buttons = context->getMouseButtons();
    if (buttons & (kLButton | kRButton))
        showAlgorithmMenu(context);
}

int CFmAlgorithmView::showAlgorithmMenu(CDrawContext* context)
{
    using namespace controls;
    SynthPlugin* plugin = pluginOf(*this);
    if (!plugin || !getFrame())
        return -1;
    const CRect anchor = popupRectAtMouse(*this, kPopupSize);
    COptionMenu* menu = makePopupMenu(anchor);
    COptionMenu* submenus[kSubmenuCount];
    for (int s = 0; s < kSubmenuCount; ++s)
    {
        submenus[s] = makePopupMenu(anchor);
        for (int a = kSubmenuFirst[s]; a < kSubmenuFirst[s + 1]; ++a)
            submenus[s]->addEntry(kFmAlgorithmTexts[a]);
        menu->addEntry(submenus[s], kSubmenuTitles[s]);
        submenus[s]->forget(); // the main menu holds the submenus from here on
    }
    long index = -1;
    COptionMenu* chosen = runPopupMenu(*this, menu, context, index);
    int algorithm = -1;
    // The index counts within the chosen submenu, so that submenu's first algorithm is added:
    // index 3 in submenu 1 is 19. The pointers are compared before closePopupMenu releases the
    // menus.
    for (int s = 0; s < kSubmenuCount; ++s)
        if (chosen && chosen == submenus[s] && index >= 0 && kSubmenuFirst[s] + index < kSubmenuFirst[s + 1])
            algorithm = kSubmenuFirst[s] + static_cast<int>(index);
    closePopupMenu(*this, menu);
    if (algorithm >= 0)
    {
        // The half centres the value in its step: 19 is sent as 19.5 / 99.99, so float rounding
        // cannot carry it over to a neighbouring algorithm.
        plugin->setParameterAutomated(kFmAlgorithmParam,
                                      (static_cast<float>(algorithm) + 0.5f) / kFmAlgorithmFactor);
        setDiagram(kFmAlgorithmTexts[algorithm]);
    }
    doIdleStuff();
    if (CView* parent = getParentView())
        parent->setDirty(true);
    setDirty(true);
    return algorithm;
}
