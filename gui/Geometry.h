#pragma once
// Points, rectangles, colours and the key code of the kit. Coordinates are whole pixels; a
// rectangle's right and bottom edges are exclusive for fills and bitmaps (width = right - left).

#include <cstdint>

using CCoord = long;

struct CPoint
{
    CPoint() = default;
    CPoint(CCoord h, CCoord v) : h(h), v(v) {}
    union
    {
        CCoord h = 0;
        CCoord x;
    };
    union
    {
        CCoord v = 0;
        CCoord y;
    };
    CPoint& offset(CCoord dx, CCoord dy)
    {
        h += dx;
        v += dy;
        return *this;
    }
    bool operator==(const CPoint& other) const { return h == other.h && v == other.v; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
};

struct CRect
{
    CRect() = default;
    CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    CRect(const CPoint& topLeft, const CPoint& size)
        : left(topLeft.h), top(topLeft.v), right(topLeft.h + size.h), bottom(topLeft.v + size.v)
    {
    }
    union
    {
        CCoord left = 0;
        CCoord x;
    };
    union
    {
        CCoord top = 0;
        CCoord y;
    };
    union
    {
        CCoord right = 0;
        CCoord x2;
    };
    union
    {
        CCoord bottom = 0;
        CCoord y2;
    };

    CCoord width() const { return right - left; }
    CCoord height() const { return bottom - top; }
    CCoord getWidth() const { return width(); }
    CCoord getHeight() const { return height(); }
    CPoint getTopLeft() const { return CPoint(left, top); }
    bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    // Moves the top-left corner to (x, y), keeping the size.
    CRect& moveTo(CCoord newLeft, CCoord newTop) { return offset(newLeft - left, newTop - top); }
    CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    // True when p lies inside (left and top inclusive, right and bottom exclusive).
    bool pointInside(const CPoint& p) const
    {
        return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
    }
    bool rectOverlap(const CRect& r) const
    {
        return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
    }
    // Intersects this rectangle with r; an empty result has right <= left or bottom <= top.
    CRect& bound(const CRect& r)
    {
        if (left < r.left)
            left = r.left;
        if (top < r.top)
            top = r.top;
        if (right > r.right)
            right = r.right;
        if (bottom > r.bottom)
            bottom = r.bottom;
        if (right < left)
            right = left;
        if (bottom < top)
            bottom = top;
        return *this;
    }
    // Grows this rectangle to hold r too; an empty rectangle takes r.
    CRect& unite(const CRect& r)
    {
        if (r.isEmpty())
            return *this;
        if (isEmpty())
            return *this = r;
        if (r.left < left)
            left = r.left;
        if (r.top < top)
            top = r.top;
        if (r.right > right)
            right = r.right;
        if (r.bottom > bottom)
            bottom = r.bottom;
        return *this;
    }
    bool operator==(const CRect& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const CRect& r) const { return !(*this == r); }
};

// 8-bit channels; alpha 255 is opaque. Drawing operations paint opaque; alpha matters only for
// bitmaps and as the key of a bitmap's transparent colour.
struct CColor
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char alpha = 255;

    bool operator==(const CColor& c) const
    {
        return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
    }
    bool operator!=(const CColor& c) const { return !(*this == c); }
};

inline constexpr CColor kTransparentCColor = {255, 255, 255, 0};
inline constexpr CColor kBlackCColor = {0, 0, 0, 255};
inline constexpr CColor kWhiteCColor = {255, 255, 255, 255};
inline constexpr CColor kGreyCColor = {127, 127, 127, 255};
inline constexpr CColor kRedCColor = {255, 0, 0, 255};
inline constexpr CColor kGreenCColor = {0, 255, 0, 255};
inline constexpr CColor kBlueCColor = {0, 0, 255, 255};
inline constexpr CColor kYellowCColor = {255, 255, 0, 255};

// Mouse word: buttons and modifier keys held, as controls test it.
enum CButton : long
{
    kLButton = 1,
    kMButton = 2,
    kRButton = 4,
    kShift = 8,
    kControl = 0x10,
    kAlt = 0x20,
    kApple = 0x40,
};

// A key as the host or the window reports it: the character (0 for special keys), the virtual
// key (VKEY_...) and the modifiers (MODIFIER_...).
struct VstKeyCode
{
    long character = 0;
    unsigned char virt = 0;
    unsigned char modifier = 0;
};

enum VirtualKey : unsigned char
{
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_RETURN = 4,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_END = 9,
    VKEY_HOME = 10,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_PAGEUP = 15,
    VKEY_PAGEDOWN = 16,
    VKEY_DELETE = 22,
    VKEY_ENTER = 19,
};

enum KeyModifier : unsigned char
{
    MODIFIER_SHIFT = 1,
    MODIFIER_ALTERNATE = 2,
    MODIFIER_COMMAND = 4,
    MODIFIER_CONTROL = 8,
};
