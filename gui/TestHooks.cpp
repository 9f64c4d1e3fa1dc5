/*
 * Draws views and menu lists into pixel buffers, feeds a frame made-up input and answers popup
 * menus from prepared paths. click and drag only build pointer steps; press queues them and sends
 * the button down. The press, wheel and key helpers each give the frame an idle call before they
 * return. The menu chooser is shared by the whole process, so a scripted one replaces it while it
 * lives and puts the former one back at its end.
 */
#include "gui/TestHooks.h"

#include "gui/Bitmap.h"
#include "gui/Controls.h"

#include <cstdio>

namespace gui::testing
{
PixelBuffer renderView(CView& view, const CColor& background)
{
    CRect r;
    view.getViewSize(r);
    PixelBuffer pixels(static_cast<int>(r.width()), static_cast<int>(r.height()), packColor(background));
    CDrawContext context(view.getFrame(), &pixels);
    // Views draw in their parent's coordinates, so a view at (30, 40, 80, 60) needs the offset
    // (-30, -40) to land in its 50 by 20 buffer. The clip below is given in those same
    // coordinates.
    context.offset = CPoint(-r.left, -r.top);
    context.setClipRect(r);
    view.drawRect(&context, r);
    return pixels;
}

bool renderViewToPng(CView& view, const char* path, const CColor& background)
{
    return writePng(renderView(view, background), path);
}

PixelBuffer renderMenuList(const COptionMenu& menu, long highlighted)
{
    const MenuLayout layout = layoutMenu(menu);
    PixelBuffer pixels(static_cast<int>(layout.width), static_cast<int>(layout.height));
    CDrawContext context(nullptr, &pixels);
    drawMenuList(menu, layout, context, highlighted);
    return pixels;
}

long countDifferentPixels(const PixelBuffer& a, const PixelBuffer& b)
{
    // Buffers of unequal size give one more than the larger pixel count, a result no equal-sized
    // pair can reach: 4 by 2 against 3 by 2 gives 9.
    if (a.width != b.width || a.height != b.height)
        return static_cast<long>(std::max(a.pixels.size(), b.pixels.size())) + 1;
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return n;
}

void press(CFrame& frame, const CPoint& where, long buttons, const std::vector<PointerStep>& steps)
{
    // The steps must be queued before onMouseDown, because a modal loop started by the press reads
    // them before that call returns.
    frame.pushPointerSteps(steps.data(), steps.size());
    frame.onMouseDown(where, buttons);
    frame.setPointerState(where, 0);
    frame.idle();
}

void click(CFrame& frame, const CPoint& where, long buttons)
{
    press(frame, where, buttons, {PointerStep{where, 0, 10}});
}

void drag(CFrame& frame, const CPoint& from, const CPoint& to, int count, long modifiers, uint32_t stepMs)
{
    std::vector<PointerStep> steps;
    for (int i = 1; i <= count; ++i)
    {
        // Multiplying before dividing makes the last step hit the end exactly despite integer
        // division: 10 to 20 in 4 steps gives 12, 15, 17, 20. A count of 0 skips the loop and
        // leaves the two steps at the end point.
        const CPoint p(from.h + (to.h - from.h) * i / count, from.v + (to.v - from.v) * i / count);
        steps.push_back(PointerStep{p, kLButton | modifiers, stepMs});
    }
    steps.push_back(PointerStep{to, kLButton | modifiers, stepMs}); // one pass at the end point
    steps.push_back(PointerStep{to, modifiers, stepMs});
    frame.setPointerState(from, kLButton | modifiers);
    press(frame, from, kLButton | modifiers, steps);
}

void wheel(CFrame& frame, const CPoint& where, float distance, long modifiers)
{
    frame.onMouseWheel(where, distance, modifiers);
    frame.setPointerState(where, 0);
    frame.idle();
}

long key(CFrame& frame, unsigned char virtualKey, long character, unsigned char modifiers)
{
    VstKeyCode code;
    code.virt = virtualKey;
    code.character = character;
    code.modifier = modifiers;
    // The result is taken before idle runs, so it is the frame's answer to the key itself.
    const long result = frame.onKeyDown(code);
    frame.idle();
    return result;
}

ScriptedMenuChooser::ScriptedMenuChooser()
{
    // The function keeps a pointer to this object, which therefore has to stay at its address
    // until the destructor. Nested choosers must end in reverse order for the right one to be
    // restored.
    previous = setMenuChooser(
        [this](COptionMenu& menu, CFrame*, const CRect& anchor)
        {
            opened.push_back(&menu);
            anchors.push_back(anchor);
            MenuChoice choice;
            if (paths.empty())
                return choice;
            // Copied because the erase below destroys the front element.
            const std::vector<long> path = paths.front();
            paths.erase(paths.begin());
            COptionMenu* m = &menu;
            for (size_t i = 0; i < path.size(); ++i)
            {
                if (i + 1 < path.size())
                {
                    // Every index but the last must name a submenu: {2, 0} opens entry 2 and picks
                    // entry 0 inside it.
                    m = m->getSubMenu(path[i]);
                    if (!m)
                        return MenuChoice{};
                    continue;
                }
                if (isChoosable(*m, path[i]))
                    choice = MenuChoice{m, path[i]};
            }
            return choice;
        });
}

ScriptedMenuChooser::~ScriptedMenuChooser()
{
    setMenuChooser(std::move(previous));
}

namespace
{
void dump(const CView& view, int depth, std::string& out)
{
    CRect r;
    view.getViewSize(r);
    char line[512];
    // The width depth * 2 pads an empty string, which gives the indentation; text beyond the
    // buffer is cut off.
    std::snprintf(line, sizeof line, "%*s%s (%ld, %ld, %ld, %ld)", depth * 2, "", view.getClassName(), r.left,
                  r.top, r.right, r.bottom);
    out += line;
    if (const auto* control = dynamic_cast<const CControl*>(&view))
    {
        std::snprintf(line, sizeof line, " tag %ld value %g", control->getTag(), control->getValue());
        out += line;
    }
    out += '\n';
    if (view.isContainer())
    {
        const auto& container = static_cast<const CViewContainer&>(view);
        for (long i = 0; i < container.getNbViews(); ++i)
            dump(*container.getView(i), depth + 1, out);
    }
}
} // namespace

std::string dumpViewTree(const CView& view)
{
    std::string out;
    dump(view, 0, out);
    return out;
}
} // namespace gui::testing
