/*
 * Implements the basic view and the container that nests views. A view's rectangle is in its
 * parent's local coordinates, so containers shift points and the context's offset by their own
 * top-left corner on the way down and restore the offset afterwards. Drawing runs through the
 * children from first to last, while mouse and wheel events go to the last one under the pointer,
 * which is the topmost. Attaching and removing pass the frame pointer down the tree, and focus is
 * given up before that pointer is cleared. A container takes over one reference to each child and
 * drops it on removal if asked to.
 */
#include "gui/View.h"

#include "gui/Bitmap.h"
#include "gui/Frame.h"

#include <algorithm>

namespace
{
// Paints every pixel of rect (context coordinates) with colour, whatever the fillRect rule.
void paintArea(CDrawContext* context, const CRect& rect, const CColor& color)
{
    context->setFillColor(color);
    // Starting one pixel further left and up paints the first column and row even if fillRect
    // leaves out those edges: (0, 0, 10, 10) is passed as (-1, -1, 10, 10).
    context->fillRect(CRect(rect.left - 1, rect.top - 1, rect.right, rect.bottom));
}
} // namespace

CView::CView(const CRect& rect) : size(rect), mouseableArea(rect) {}

CView::~CView()
{
    // The frame must not keep a focus pointer to a destroyed view.
    if (parentFrame && parentFrame->getFocusView() == this)
        parentFrame->setFocusView(nullptr);
    if (background)
        background->forget();
}

void CView::draw(CDrawContext* context)
{
    if (background)
    {
        if (transparencyEnabled)
            background->drawTransparent(context, size, backOffset);
        else
            background->draw(context, size, backOffset);
    }
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

void CView::mouse(CDrawContext*, CPoint&, long) {}

bool CView::onWheel(CDrawContext*, const CPoint&, float)
{
    return false;
}

long CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

long CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

// The view holds its own reference to the bitmap, and the caller keeps the one it had. Null takes
// the background away.
void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == background)
        return;
    if (bitmap)
        bitmap->remember();
    if (background)
        background->forget();
    background = bitmap;
    setDirty(true);
}

// Also resets the mouseable area to the whole rectangle, so a special area has to be set again
// after a resize.
void CView::setViewSize(const CRect& rect, bool invalid)
{
    size = rect;
    mouseableArea = rect;
    if (invalid)
        setDirty(true);
}

void CView::takeFocus(CDrawContext*) {}

void CView::looseFocus(CDrawContext*) {}

// Subtracts the corner of each enclosing container but not that of the root, which has no parent.
// With a parent at (10, 20) inside a container at (100, 50) in the frame, (125, 80) becomes (15,
// 10).
CPoint CView::frameToParent(const CPoint& framePoint) const
{
    CPoint p = framePoint;
    for (const CView* v = parentView; v && v->parentView; v = v->parentView)
        p.offset(-v->size.left, -v->size.top);
    return p;
}

// The inverse of frameToParent: the same walk with the corners added, so (15, 10) in that example
// gives (125, 80) again.
CPoint CView::parentToFrame(const CPoint& point) const
{
    CPoint p = point;
    for (const CView* v = parentView; v && v->parentView; v = v->parentView)
        p.offset(v->size.left, v->size.top);
    return p;
}

// An attached view asks its frame; a detached one falls back on the context. With neither, point
// stays as it was.
void CView::getMouseLocation(CDrawContext* context, CPoint& point) const
{
    if (parentFrame)
    {
        parentFrame->getCurrentLocation(point);
        point = frameToParent(point);
    }
    else if (context)
        context->getMouseLocation(point);
}

void* CView::getEditor() const
{
    return parentFrame ? parentFrame->getEditor() : nullptr;
}

void CView::attached(CView* parent)
{
    parentView = parent;
    parentFrame = parent ? parent->getFrame() : nullptr;
    setDirty(true);
}

void CView::removed(CView*)
{
    // Has to come first, since the frame can't be reached once parentFrame is cleared.
    if (parentFrame && parentFrame->getFocusView() == this)
        parentFrame->setFocusView(nullptr);
    parentView = nullptr;
    parentFrame = nullptr;
}

CViewContainer::CViewContainer(const CRect& rect, CFrame* frame, CBitmap* bitmap) : CView(rect)
{
    parentFrame = frame;
    if (bitmap)
        setBackground(bitmap);
}

CViewContainer::~CViewContainer()
{
    removeAll(true);
}

// Takes over the caller's reference, as no remember is called. Null, the container itself and a
// view already in it are ignored, and the reference then stays with the caller.
void CViewContainer::addView(CView* view)
{
    if (!view || view == this || isChild(view))
        return;
    views.push_back(view);
    view->attached(this);
}

void CViewContainer::addView(CView* view, const CRect& area, bool enabled)
{
    // Checked here too because the plain addView doesn't report a refusal; without it a refused
    // view would still get the new area and mouse state.
    if (!view || view == this || isChild(view))
        return;
    addView(view);
    view->setMouseableArea(area);
    view->setMouseEnabled(enabled);
}

// With withForget false the container's reference passes back to the caller. A view that isn't a
// direct child is left alone.
void CViewContainer::removeView(CView* view, const bool& withForget)
{
    auto it = std::find(views.begin(), views.end(), view);
    if (it == views.end())
        return;
    views.erase(it);
    if (parentFrame)
    {
        // The child's rectangle is local to this container, so the container's own corner in the
        // frame is added before invalidating. A root container has no shift.
        const CPoint origin = parentView ? parentToFrame(size.getTopLeft()) : CPoint(0, 0);
        CRect area = view->size;
        parentFrame->invalidate(area.offset(origin.h, origin.v));
    }
    // Must precede forget, which may delete the view.
    view->removed(this);
    if (withForget)
        view->forget();
}

void CViewContainer::removeAll(const bool& withForget)
{
    while (!views.empty())
        removeView(views.back(), withForget);
}

// Looks at direct children only; containsView searches the whole subtree.
bool CViewContainer::isChild(const CView* view) const
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CViewContainer::getView(long index) const
{
    return index >= 0 && index < getNbViews() ? views[static_cast<size_t>(index)] : nullptr;
}

// Searches backwards because later children are drawn over earlier ones. Views with the mouse
// disabled are found as well.
CView* CViewContainer::getViewAt(const CPoint& where) const
{
    for (auto it = views.rbegin(); it != views.rend(); ++it)
    {
        CRect area;
        (*it)->getMouseableArea(area);
        if (area.pointInside(where))
            return *it;
    }
    return nullptr;
}

CView* CViewContainer::getCurrentView() const
{
    if (!parentFrame)
        return nullptr;
    CPoint where;
    parentFrame->getCurrentLocation(where);
    where = frameToParent(where);
    // frameToParent stops at the coordinates of this container's parent, so one more shift is
    // needed to reach the children's. The root needs none.
    if (parentView)
        where.offset(-size.left, -size.top);
    return getViewAt(where);
}

void CViewContainer::attached(CView* parent)
{
    CView::attached(parent);
    // Attaching the children again hands the new frame down through nested containers.
    for (CView* v : views)
        v->attached(this);
}

bool CViewContainer::containsView(const CView* view) const
{
    for (const CView* v : views)
        if (v == view || (v->isContainer() && static_cast<const CViewContainer*>(v)->containsView(view)))
            return true;
    return false;
}

void CViewContainer::removed(CView* parent)
{
    // The base class only gives up focus held by this view itself, so focus anywhere below is
    // dropped here while the frame is still known.
    if (parentFrame && parentFrame->getFocusView() && containsView(parentFrame->getFocusView()))
        parentFrame->setFocusView(nullptr);
    CView::removed(parent);
    for (CView* v : views)
        v->attached(this); // children keep this container, but no longer a frame
}

bool CViewContainer::isDirty() const
{
    if (dirty)
        return true;
    for (const CView* v : views)
        if (v->isDirty())
            return true;
    return false;
}

// Sets only the container's own flag. isDirty can stay true after setDirty(false) as long as a
// child is dirty.
void CViewContainer::setDirty(bool state)
{
    dirty = state;
}

// Grows area by the dirty parts below this container, whose own flag is left to the caller. origin
// is the container's corner in area's coordinates. A dirty child container counts whole, a clean
// one is searched: with origin (0, 0), a clean one at (10, 10) holding a dirty view at (5, 5, 15,
// 15) adds (15, 15, 25, 25).
void CViewContainer::collectDirtyArea(CRect& area, const CPoint& origin) const
{
    for (const CView* v : views)
    {
        CRect r = v->size;
        r.offset(origin.h, origin.v);
        if (v->isContainer())
        {
            const auto* c = static_cast<const CViewContainer*>(v);
            if (c->dirty)
                area.unite(r);
            else
                c->collectDirtyArea(area, r.getTopLeft());
        }
        else if (v->isDirty())
            area.unite(r);
    }
}

// Works in local coordinates. Without a bitmap, a transparent container paints nothing and what
// lies beneath shows through. With one, the strips it leaves free are filled: a picture 80 wide at
// offset 30 covers 50 of a width of 100, so 50 to 100 is painted.
void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    if (background)
    {
        CRect full(0, 0, size.width(), size.height());
        if (transparencyEnabled)
            background->drawTransparent(context, full, backOffset);
        else
            background->draw(context, full, backOffset);
        // Parts the picture does not cover get the background colour.
        if (background->getWidth() - backOffset.h < full.width())
            paintArea(context, CRect(background->getWidth() - backOffset.h, 0, full.right, full.bottom),
                      backgroundColor);
        if (background->getHeight() - backOffset.v < full.height())
            paintArea(context, CRect(0, background->getHeight() - backOffset.v, full.right, full.bottom),
                      backgroundColor);
    }
    else if (!transparencyEnabled)
        paintArea(context, rect, backgroundColor);
}

void CViewContainer::drawChildren(CDrawContext* context, const CRect& localClip)
{
    for (CView* v : views)
    {
        CRect childClip = v->size;
        childClip.bound(localClip);
        // Children outside the clip are skipped and keep their dirty flags for a later pass.
        if (childClip.isEmpty())
            continue;
        context->setClipRect(childClip);
        v->drawRect(context, childClip);
        v->setDirty(false);
    }
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // updateRect and size are in the context's coordinates; the children's are local.
    CRect outerClip;
    context->getClipRect(outerClip);
    CRect clip = updateRect;
    // For a container at (20, 10, 120, 60) and an update of (0, 0, 50, 50), the clip is (20, 10,
    // 50, 50), which is (0, 0, 30, 40) in local coordinates.
    clip.bound(size).bound(outerClip);
    if (clip.isEmpty())
        return;
    CRect localClip = clip;
    localClip.offset(-size.left, -size.top);
    if (offscreen)
    {
        COffscreenContext off(context->getFrame(), size.width(), size.height(), backgroundColor);
        off.setClipRect(localClip);
        drawBackgroundRect(&off, localClip);
        drawChildren(&off, localClip);
        off.resetClipRect();
        // The clip limits the copy to the updated part; the rest of the offscreen buffer was not
        // drawn in this pass.
        context->setClipRect(clip);
        off.copyFrom(context, size, CPoint(0, 0));
    }
    else
    {
        const CPoint savedOffset = context->offset;
        context->offset.offset(size.left, size.top);
        context->setClipRect(localClip);
        drawBackgroundRect(context, localClip);
        drawChildren(context, localClip);
        context->offset = savedOffset;
    }
    // Restored once the offset is back, because outerClip was read in the caller's coordinates.
    context->setClipRect(outerClip);
    dirty = false;
}

void CViewContainer::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    CPoint local = where;
    local.offset(-size.left, -size.top);
    CView* target = getViewAt(local);
    // A disabled child on top ends the search, so the press doesn't reach views beneath it.
    if (!target || !target->getMouseEnabled())
        return;
    const CPoint savedOffset = context->offset;
    // Moves the context along with the point, so that what the target draws while handling the
    // mouse lands in the right place.
    context->offset.offset(size.left, size.top);
    target->mouse(context, local, buttons);
    context->offset = savedOffset;
}

// Follows the same route as mouse and returns the target's answer; false also means that no
// enabled child was there.
bool CViewContainer::onWheel(CDrawContext* context, const CPoint& where, float distance)
{
    CPoint local = where;
    local.offset(-size.left, -size.top);
    CView* target = getViewAt(local);
    if (!target || !target->getMouseEnabled())
        return false;
    const CPoint savedOffset = context->offset;
    context->offset.offset(size.left, size.top);
    const bool handled = target->onWheel(context, local, distance);
    context->offset = savedOffset;
    return handled;
}
