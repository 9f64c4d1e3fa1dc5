// The X11 backend of the frame: a child window of the host's window on a display connection of
// our own, painted with XPutImage from the frame's pixel buffer, and the popup windows of option
// menus. Events are read only when the editor's idle (or a modal loop) asks; no thread is started.

#include "gui/Frame.h"
#include "gui/OptionMenu.h"
#include "gui/WindowBackend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace gui
{
namespace
{
// Builds the kit's mouse word from an X state mask. In a button event that mask tells what was
// down before the event, so the button just pressed is missing from it and has to come from
// buttonBit.
long mouseWord(unsigned int state)
{
    long word = 0;
    if (state & Button1Mask)
        word |= kLButton;
    if (state & Button2Mask)
        word |= kMButton;
    if (state & Button3Mask)
        word |= kRButton;
    if (state & ShiftMask)
        word |= kShift;
    if (state & ControlMask)
        word |= kControl;
    if (state & Mod1Mask)
        word |= kAlt;
    return word;
}

long buttonBit(unsigned int button)
{
    return button == Button1   ? long(kLButton)
           : button == Button2 ? long(kMButton)
           : button == Button3 ? long(kRButton)
                               : 0L;
}

// Fills key from an X key event; false means the key is dropped. Named keys set virt, others pass
// only when XLookupString yields one byte of 32 or more, so Ctrl+A (byte 1) is refused while
// Ctrl+Left passes with its modifier.
bool translateKey(XKeyEvent& event, VstKeyCode& key)
{
    char text[8] = {};
    KeySym sym = 0;
    const int n = XLookupString(&event, text, sizeof text - 1, &sym, nullptr);
    key = VstKeyCode();
    switch (sym)
    {
    case XK_Left:
        key.virt = VKEY_LEFT;
        break;
    case XK_Right:
        key.virt = VKEY_RIGHT;
        break;
    case XK_Up:
        key.virt = VKEY_UP;
        break;
    case XK_Down:
        key.virt = VKEY_DOWN;
        break;
    case XK_Return:
        key.virt = VKEY_RETURN;
        break;
    case XK_KP_Enter:
        key.virt = VKEY_ENTER;
        break;
    case XK_Escape:
        key.virt = VKEY_ESCAPE;
        break;
    case XK_BackSpace:
        key.virt = VKEY_BACK;
        break;
    case XK_Tab:
        key.virt = VKEY_TAB;
        break;
    case XK_Delete:
        key.virt = VKEY_DELETE;
        break;
    case XK_Home:
        key.virt = VKEY_HOME;
        break;
    case XK_End:
        key.virt = VKEY_END;
        break;
    case XK_Page_Up:
        key.virt = VKEY_PAGEUP;
        break;
    case XK_Page_Down:
        key.virt = VKEY_PAGEDOWN;
        break;
    default:
        // The cast matters where char is signed: the Latin-1 byte 0xE9 would compare as -23 and be
        // refused, but as unsigned it is 233.
        if (n == 1 && static_cast<unsigned char>(text[0]) >= 32)
            key.character = static_cast<unsigned char>(text[0]);
        else
            return false;
    }
    if (event.state & ShiftMask)
        key.modifier |= MODIFIER_SHIFT;
    if (event.state & ControlMask)
        key.modifier |= MODIFIER_CONTROL;
    if (event.state & Mod1Mask)
        key.modifier |= MODIFIER_ALTERNATE;
    return true;
}

// A window with an image of our pixels.
struct Surface
{
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    // The image points into this storage, so it must not be resized between create and destroy.
    std::vector<uint32_t> bits;
    int width = 0;
    int height = 0;
    bool direct = false; // 24/32-bit TrueColor with our byte layout

    bool create(Display* d, Window parent, int x, int y, int w, int h, bool popup)
    {
        display = d;
        // X refuses windows with a zero side, so an empty size becomes 1 by 1.
        width = std::max(1, w);
        height = std::max(1, h);
        const int screen = DefaultScreen(d);
        Visual* visual = DefaultVisual(d, screen);
        const int depth = DefaultDepth(d, screen);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(d, screen);
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                KeyPressMask | KeyReleaseMask | StructureNotifyMask | EnterWindowMask;
        // Override redirect keeps the window manager from placing or framing a popup; save-under
        // is a hint to keep the pixels it covers.
        attributes.override_redirect = popup ? True : False;
        attributes.save_under = popup ? True : False;
        window = XCreateWindow(d, parent, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                               0, depth, InputOutput, visual,
                               CWBackPixel | CWEventMask | CWOverrideRedirect | CWSaveUnder, &attributes);
        if (!window)
            return false;
        gc = XCreateGC(d, window, 0, nullptr);
        bits.assign(static_cast<size_t>(width) * height, 0);
        // When the visual holds red, green and blue in these bits, put can store the 32-bit words
        // as they are instead of going through XPutPixel.
        direct = (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 &&
                 visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
        image = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                             reinterpret_cast<char*>(bits.data()), static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 32, width * 4);
        return image != nullptr;
    }

    // Must be called while the connection is open, as the struct has no destructor to do it.
    // Fields are cleared on the way, so a second call, or one after create failed halfway, skips
    // what is not there.
    void destroy()
    {
        if (image)
        {
            // XDestroyImage frees the data pointer along with the image; left set, it would free
            // the vector's memory.
            image->data = nullptr; // the bits belong to us
            XDestroyImage(image);
            image = nullptr;
        }
        if (gc)
            XFreeGC(display, gc);
        gc = nullptr;
        if (window)
            XDestroyWindow(display, window);
        window = 0;
    }

    // Copies area into the image and sends that part to the window. The area is first cut to what
    // window and buffer both cover: with both 400 x 300, (380, 290, 420, 310) becomes (380, 290,
    // 400, 300), so 20 x 10 pixels are sent.
    void put(const PixelBuffer& pixels, const CRect& area)
    {
        if (!image)
            return;
        CRect r = area;
        r.bound(CRect(0, 0, std::min(width, pixels.width), std::min(height, pixels.height)));
        if (r.isEmpty())
            return;
        for (long y = r.top; y < r.bottom; ++y)
            for (long x = r.left; x < r.right; ++x)
            {
                const uint32_t p = pixels.row(static_cast<int>(y))[x];
                if (direct)
                    bits[static_cast<size_t>(y) * width + x] = p;
                else
                    XPutPixel(image, static_cast<int>(x), static_cast<int>(y), p);
            }
        XPutImage(display, window, gc, image, static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<unsigned>(r.width()),
                  static_cast<unsigned>(r.height()));
    }
};

// The frame's window on its own display connection. open must succeed before the other methods are
// called, since they use the connection unchecked. The lists of runMenu share the connection, so
// their events arrive in the same queue.
class X11Window : public WindowBackend
{
  public:
    ~X11Window() override
    {
        // The surface goes first because freeing its GC and window needs the connection. A failed
        // open ends up here too, with whatever it had made so far.
        surface.destroy();
        if (display)
        {
            XSync(display, False);
            XCloseDisplay(display);
        }
    }

    bool open(void* parent, int x, int y, int width, int height)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        // The pointer carries a window id in its bits, not an address.
        const Window parentWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
        XWindowAttributes parentAttributes;
        if (!parentWindow || !XGetWindowAttributes(display, parentWindow, &parentAttributes))
            return false;
        if (!surface.create(display, parentWindow, x, y, width, height, false))
            return false;
        XMapWindow(display, surface.window);
        // Xlib buffers requests; without the flush the window might not appear until a later call
        // talks to the server.
        XFlush(display);
        return true;
    }

    bool queryPointer(CPoint& where, long& buttons) override
    {
        Window root, child;
        int rootX, rootY, x, y;
        unsigned int mask;
        // Fails when the pointer is on another screen; where and buttons then keep their old
        // values.
        if (!XQueryPointer(display, surface.window, &root, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        where = CPoint(x, y);
        buttons = mouseWord(mask);
        return true;
    }

    void present(const PixelBuffer& pixels, const CRect& area) override
    {
        surface.put(pixels, area);
        XFlush(display);
    }

    // Reads what is queued without waiting for more, and stops early after a press or wheel step.
    // Exposures mark their area for redrawing in a modal loop too, while presses and keys read
    // there are discarded, so they are not replayed when it ends.
    void pumpEvents(CFrame& frame, bool modal) override
    {
        while (XPending(display))
        {
            XEvent event;
            XNextEvent(display, &event);
            // A closed popup list can leave events behind in this shared queue.
            if (event.xany.window != surface.window)
                continue;
            switch (event.type)
            {
            case Expose:
                frame.invalidate(CRect(event.xexpose.x, event.xexpose.y,
                                       event.xexpose.x + event.xexpose.width,
                                       event.xexpose.y + event.xexpose.height));
                break;
            case ButtonPress:
            {
                if (modal)
                    break;
                const CPoint where(event.xbutton.x, event.xbutton.y);
                // Held buttons are masked out, so Shift with a left press arrives as kLButton |
                // kShift even if the right button was already down.
                const long modifiers = mouseWord(event.xbutton.state) & ~(kLButton | kMButton | kRButton);
                // X reports wheel steps as presses of buttons 4 (up) and 5 (down), one notch for
                // each press.
                if (event.xbutton.button == Button4 || event.xbutton.button == Button5)
                    frame.onMouseWheel(where, event.xbutton.button == Button4 ? 1.0f : -1.0f, modifiers);
                else if (const long bit = buttonBit(event.xbutton.button))
                    frame.onMouseDown(where, bit | modifiers);
                return; // the frame may have changed while the press was handled
            }
            case KeyPress:
            {
                VstKeyCode key;
                if (!modal && translateKey(event.xkey, key))
                    frame.onKeyDown(key);
                break;
            }
            case KeyRelease:
            {
                VstKeyCode key;
                if (!modal && translateKey(event.xkey, key))
                    frame.onKeyUp(key);
                break;
            }
            default:
                break;
            }
        }
    }

    unsigned long windowId() const override { return surface.window; }
    unsigned long rootWindow() const override { return DefaultRootWindow(display); }
    bool screenPosition(CPoint& where) const override
    {
        int x = 0, y = 0;
        Window child;
        if (!XTranslateCoordinates(display, surface.window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
            return false;
        where = CPoint(x, y);
        return true;
    }
    void focusKeyboard() override
    {
        // Focusing a window that is not viewable yet is a protocol error: wait for the map first
        // (at most half a second), and give up rather than risk it.
        for (int i = 0; i < 50; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, surface.window, &attributes) &&
                attributes.map_state == IsViewable)
            {
                XSetInputFocus(display, surface.window, RevertToParent, CurrentTime);
                XFlush(display);
                return;
            }
            struct timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }

    MenuChoice runMenu(COptionMenu& menu, const CRect& anchor) override;

  private:
    Display* display = nullptr;
    Surface surface;
};

// One open list of the popup: the menu, its layout, its window and its highlighted entry.
struct PopupLevel
{
    COptionMenu* menu = nullptr;
    MenuLayout layout;
    Surface surface;
    // Position in root coordinates, while layout uses the list's own; pointer positions are
    // shifted before they are compared with entries.
    int x = 0;
    int y = 0;
    long highlighted = -1;

    void paint()
    {
        PixelBuffer pixels(static_cast<int>(layout.width), static_cast<int>(layout.height));
        CDrawContext context(nullptr, &pixels);
        drawMenuList(*menu, layout, context, highlighted);
        surface.put(pixels, CRect(0, 0, layout.width, layout.height));
    }
    // Returns -1 when no entry is hit. With the list at (500, 400), a pointer at (530, 412) is
    // tested as (30, 12).
    long itemAt(int rootX, int rootY) const
    {
        const CPoint p(rootX - x, rootY - y);
        for (size_t i = 0; i < layout.items.size(); ++i)
            if (layout.items[i].pointInside(p))
                return static_cast<long>(i);
        return -1;
    }
    bool contains(int rootX, int rootY) const
    {
        return rootX >= x && rootY >= y && rootX < x + layout.width && rootY < y + layout.height;
    }
};

// Runs the popup in its own blocking event loop until an entry is chosen, a press falls outside
// the lists or Escape is hit. levels[0] is the main list; a submenu is added one level deeper than
// the list its entry is in.
MenuChoice X11Window::runMenu(COptionMenu& menu, const CRect& anchor)
{
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int screenWidth = DisplayWidth(display, screen), screenHeight = DisplayHeight(display, screen);
    int anchorX = 0, anchorY = 0;
    Window child;
    XTranslateCoordinates(display, surface.window, root, static_cast<int>(anchor.left),
                          static_cast<int>(anchor.top), &anchorX, &anchorY, &child);

    // Held by pointer so that a reference to a level stays valid when opening a submenu grows the
    // vector.
    std::vector<std::unique_ptr<PopupLevel>> levels;
    // Opens a list at (x, y) in root coordinates, moved so that it fits on the screen.
    auto openLevel = [&](COptionMenu* m, int x, int y, int leftAlternative)
    {
        auto level = std::make_unique<PopupLevel>();
        level->menu = m;
        level->layout = layoutMenu(*m);
        const int w = static_cast<int>(level->layout.width), h = static_cast<int>(level->layout.height);
        // A submenu that would cross the right edge goes to the left of its parent entry; the main
        // list, with leftAlternative -1, is pushed back instead. On a 1920 wide screen a 200 wide
        // list wanted at 1800 lands at 1450 with leftAlternative 1650, or at 1720 with -1.
        if (x + w > screenWidth)
            x = leftAlternative >= 0 ? std::max(0, leftAlternative - w) : screenWidth - w;
        if (y + h > screenHeight)
            y = screenHeight - h;
        level->x = std::max(0, x);
        level->y = std::max(0, y);
        if (!level->surface.create(display, root, level->x, level->y, w, h, true))
            return false;
        XMapRaised(display, level->surface.window);
        level->paint();
        levels.push_back(std::move(level));
        return true;
    };
    // Closes the deepest lists until keep are left. The surface is destroyed by hand because
    // popping the level does not free its window.
    auto closeAbove = [&](size_t keep)
    {
        while (levels.size() > keep)
        {
            levels.back()->surface.destroy();
            levels.pop_back();
        }
    };

    // With kPopupStyle the list covers the anchor, otherwise it hangs below: an anchor at screen y
    // 300 and 18 high gives 300 or 318.
    const int startY =
        (menu.getStyle() & kPopupStyle) ? anchorY : anchorY + static_cast<int>(anchor.height());
    MenuChoice result;
    if (!openLevel(&menu, anchorX, startY, -1))
    {
        closeAbove(0);
        return result;
    }
    // With owner events off, pointer events are reported to the first list wherever the pointer
    // is. That brings in presses outside the lists, and it is why the loop works with root
    // coordinates and finds the list itself.
    XGrabPointer(display, levels[0]->surface.window, False,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
                 None, CurrentTime);
    XGrabKeyboard(display, levels[0]->surface.window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display);

    bool done = false;
    // The release of the press that opened the list chooses nothing unless the pointer moved first.
    bool moved = false;
    // Set by any press, though one outside the lists ends the loop anyway. It lets a later click
    // choose an entry without pointer movement.
    bool pressedInside = false;
    while (!done)
    {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type)
        {
        case Expose:
            for (auto& level : levels)
                if (level->surface.window == event.xexpose.window)
                    level->paint();
            break;
        case MotionNotify:
        {
            moved = true;
            const int rx = event.xmotion.x_root, ry = event.xmotion.y_root;
            // The search starts at the deepest list, which lies on top where lists overlap.
            for (size_t l = levels.size(); l-- > 0;)
            {
                PopupLevel& level = *levels[l];
                if (!level.contains(rx, ry))
                    continue;
                const long item = level.itemAt(rx, ry);
                // Staying on an entry changes nothing, so its submenu stays open. On a change the
                // deeper lists close: with l = 1, lists 0 and 1 remain.
                if (item != level.highlighted)
                {
                    closeAbove(l + 1);
                    level.highlighted = item;
                    level.paint();
                    if (COptionMenu* sub = level.menu->getSubMenu(item))
                    {
                        const CRect& r = level.layout.items[static_cast<size_t>(item)];
                        // The submenu starts at the entry's right edge, one pixel higher; the
                        // entry's left edge is passed for the flip to the other side.
                        openLevel(sub, level.x + static_cast<int>(r.right),
                                  level.y + static_cast<int>(r.top) - 1, level.x + static_cast<int>(r.left));
                    }
                }
                break;
            }
            break;
        }
        case ButtonPress:
        {
            const int rx = event.xbutton.x_root, ry = event.xbutton.y_root;
            bool inside = false;
            for (auto& level : levels)
                inside = inside || level->contains(rx, ry);
            if (!inside)
                done = true; // a press outside the lists cancels
            pressedInside = true;
            break;
        }
        case ButtonRelease:
        {
            if (!moved && !pressedInside)
                break;
            const int rx = event.xbutton.x_root, ry = event.xbutton.y_root;
            for (size_t l = levels.size(); l-- > 0;)
            {
                PopupLevel& level = *levels[l];
                if (!level.contains(rx, ry))
                    continue;
                const long item = level.itemAt(rx, ry);
                // A release on an entry that cannot be chosen, or outside the lists, leaves the
                // popup open.
                if (isChoosable(*level.menu, item))
                {
                    result.menu = level.menu;
                    result.index = item;
                    done = true;
                }
                break;
            }
            break;
        }
        case KeyPress:
        {
            const KeySym sym = XLookupKeysym(&event.xkey, 0);
            if (sym == XK_Escape)
                done = true;
            break;
        }
        default:
            break;
        }
    }
    // The grabs end before their window is destroyed, and the flush gives pointer and keyboard
    // back without delay. result.menu refers to a menu, not to a level, so closing the lists does
    // not affect it.
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    closeAbove(0);
    XFlush(display);
    return result;
}
} // namespace

std::unique_ptr<WindowBackend> createX11Window(void* parent, int x, int y, int width, int height)
{
    auto window = std::make_unique<X11Window>();
    // On failure the unique_ptr deletes the half-opened window, and its destructor releases what
    // open had obtained.
    if (!window->open(parent, x, y, width, height))
        return nullptr;
    return window;
}
} // namespace gui
