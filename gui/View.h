#pragma once
// Views and containers. A view has a rectangle in its parent's coordinates, an optional background
// picture and a dirty flag; the frame redraws dirty views at its idle time. A container shows its
// child views in its own coordinates (its top-left corner is (0, 0) for them) and clips them to
// itself. Containers do not take a reference when a view is added: the maker's reference is the
// container's, and removeView / removeAll (withForget true) or the container's destruction drop it.
// Pass withForget false to take a view out and keep it alive.

#include "gui/DrawContext.h"
#include "gui/ReferenceCounter.h"

#include <vector>

class CBitmap;
class CFrame;
class CViewContainer;

class CView : public CReferenceCounter
{
  public:
    explicit CView(const CRect& size);
    ~CView() override; // drops the background's reference

    // Draws the background picture at the view's rectangle with the background offset, then sets the
    // view clean. Drawing is clipped to the view's rectangle.
    virtual void draw(CDrawContext* context);
    // Draws the part updateRect (context coordinates); the default draws the whole view.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    // A mouse press at where (parent coordinates) with the mouse word buttons (CButton bits; -1 means
    // "open now", as popups use it). Controls run their modal drags inside this call.
    virtual void mouse(CDrawContext* context, CPoint& where, long buttons = -1);
    // Wheel turn by distance notches (positive away from the user); true when handled.
    virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);
    // Keys; 1 when handled, -1 when not.
    virtual long onKeyDown(VstKeyCode& keyCode);
    virtual long onKeyUp(VstKeyCode& keyCode);

    virtual void setDirty(bool state = true) { dirty = state; }
    virtual bool isDirty() const { return dirty; }

    // The view takes a reference to bitmap and drops the old one; null removes it.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }

    // Rectangle in the parent's coordinates; setViewSize also sets the mouseable area.
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    CRect& getViewSize(CRect& rect) const
    {
        rect = size;
        return rect;
    }
    CCoord getWidth() const { return size.width(); }
    CCoord getHeight() const { return size.height(); }
    void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    CRect& getMouseableArea(CRect& rect) const
    {
        rect = mouseableArea;
        return rect;
    }
    void setMouseEnabled(bool state = true) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    // Transparent views draw their background with its transparent colour keyed out.
    virtual void setTransparency(bool state) { transparencyEnabled = state; }
    bool getTransparency() const { return transparencyEnabled; }

    // Focus: the frame's focus view gets the keys. looseFocus is called when it loses it.
    virtual void takeFocus(CDrawContext* context = nullptr);
    virtual void looseFocus(CDrawContext* context = nullptr);
    void setWantsFocus(bool state) { focusWanted = state; }
    bool wantsFocus() const { return focusWanted; }

    // The mouse position now, in the coordinates of this view's rectangle (its parent's).
    void getMouseLocation(CDrawContext* context, CPoint& point) const;
    // Converts between the frame's coordinates and those of this view's rectangle.
    CPoint frameToParent(const CPoint& framePoint) const;
    CPoint parentToFrame(const CPoint& point) const;

    CFrame* getFrame() const { return parentFrame; }
    CView* getParentView() const { return parentView; }
    // The frame's editor object (an AEffGUIEditor) or null.
    void* getEditor() const;

    // Called by a container when the view is added to it and taken out of it.
    virtual void attached(CView* parent);
    virtual void removed(CView* parent);
    virtual bool isContainer() const { return false; }
    // Class name for view-tree dumps.
    virtual const char* getClassName() const { return "CView"; }

  protected:
    CRect size;
    CRect mouseableArea;
    CFrame* parentFrame = nullptr;
    CView* parentView = nullptr;
    CBitmap* background = nullptr;
    CPoint backOffset;
    bool dirty = false;
    bool mouseEnabled = true;
    bool transparencyEnabled = false;
    bool focusWanted = false;

    friend class CViewContainer;
};

class CViewContainer : public CView
{
  public:
    // parentFrame may be null; the container learns its frame when added to it.
    CViewContainer(const CRect& size, CFrame* parentFrame, CBitmap* background = nullptr);
    ~CViewContainer() override; // removeAll (true)

    // Appends view (drawn after, so above, the views already there). Adding a view twice, or null,
    // does nothing.
    virtual void addView(CView* view);
    virtual void addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
    // Takes view out; with withForget it also drops the container's reference. Unknown views: nothing.
    virtual void removeView(CView* view, const bool& withForget = true);
    virtual void removeAll(const bool& withForget = true);
    bool isChild(const CView* view) const;
    // True when view is a child of this container or of a container below it.
    bool containsView(const CView* view) const;
    long getNbViews() const { return static_cast<long>(views.size()); }
    CView* getView(long index) const;
    // The last-added child whose mouseable area holds where (this container's coordinates), or null.
    CView* getViewAt(const CPoint& where) const;
    // The child under the mouse now, or null.
    CView* getCurrentView() const;

    // Background colour, painted where no background picture covers the container.
    void setBackgroundColor(const CColor& color) { backgroundColor = color; }
    CColor getBackgroundColor() const { return backgroundColor; }
    // Draws the children through an offscreen buffer and copies it in one piece.
    void useOffscreen(bool state) { offscreen = state; }
    bool isUsingOffscreen() const { return offscreen; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    bool isDirty() const override;
    void setDirty(bool state = true) override;
    void attached(CView* parent) override;
    void removed(CView* parent) override;
    bool isContainer() const override { return true; }
    const char* getClassName() const override { return "CViewContainer"; }

    // Adds to area (frame coordinates) the rectangles of dirty views below this container, whose
    // top-left corner lies at origin in the frame.
    void collectDirtyArea(CRect& area, const CPoint& origin) const;

  protected:
    void drawBackgroundRect(CDrawContext* context, const CRect& rect);
    void drawChildren(CDrawContext* context, const CRect& localClip);

    std::vector<CView*> views;
    CColor backgroundColor = kBlackCColor;
    bool offscreen = false;
};
