/*
 * Builds one modal dialog and waits for its answer. makeFrame has to come first, since the add
 * functions and run use the frame it creates. While run loops, the controls report to
 * valueChanged, which sets done, and accepted as well for a confirmed answer; the loop ends at its
 * next test of done.
 */
#include "gui/DialogSession.h"

#include "gui/Controls.h"
#include "gui/DialogControls.h"
#include "gui/Editor.h"
#include "gui/Frame.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace gui
{
KitDialogs::Session::Session() = default;
// Defined where Frame.h is included, because unique_ptr can delete a CFrame only where that type
// is complete.
KitDialogs::Session::~Session() = default;

void KitDialogs::Session::valueChanged(CDrawContext*, CControl* control)
{
    if (control->getTag() == kDialogOk)
    {
        // An empty onOk counts as agreement. When it answers false neither flag changes, so run
        // keeps looping.
        if (!onOk || onOk())
        {
            accepted = true;
            done = true;
        }
    }
    else if (control->getTag() == kDialogCancel)
        done = true;
    else if (control->getTag() == kDialogList && onPick && list)
        onPick(list->picked);
}

void KitDialogs::Session::makeFrame(AEffGUIEditor* owner, long width, long height, bool window)
{
    void* parent = nullptr;
    CRect where(0, 0, width, height);
    CFrame* ownerFrame = owner ? owner->getFrame() : nullptr;
    if (window && ownerFrame)
    {
        parent = reinterpret_cast<void*>(static_cast<uintptr_t>(ownerFrame->getRootWindowId()));
        CPoint at;
        // For an owner of 800 x 600 at (100, 50) and a dialog of 300 x 150, the frame goes to (100
        // + 250, 50 + 150) = (350, 200). Without a screen position it stays at (0, 0).
        if (ownerFrame->getScreenPosition(at))
            where.offset(at.h + (ownerFrame->getWidth() - width) / 2,
                         at.v + (ownerFrame->getHeight() - height) / 3);
    }
    frame = std::make_unique<CFrame>(where, parent, nullptr);
    frame->setBackgroundColor(kDialogBack);
}

void KitDialogs::Session::addTitle(const char* title)
{
    auto* label = new CTextLabel(CRect(0, 0, frame->getWidth(), 22), title);
    label->setFont(kNormalFont);
    label->setTxtFace(kBoldFace);
    label->setFontColor(kDialogLit);
    label->setBackColor(kDialogDeep);
    label->setFrameColor(kDialogLine);
    frame->addView(label);
}

void KitDialogs::Session::addLabel(const CRect& r, const char* text, CHoriTxtAlign align)
{
    auto* label = new CTextLabel(r, text);
    label->setFont(kNormalFontSmall);
    label->setFontColor(kDialogLine);
    label->setHoriAlign(align);
    label->setTransparency(true);
    frame->addView(label);
}

void KitDialogs::Session::addButton(const CRect& r, long tag, const char* text)
{
    frame->addView(new TextButton(r, this, tag, text));
}

void KitDialogs::Session::addField(const CRect& r, const char* initial, size_t limit)
{
    field = new TextField(r, this, limit);
    field->text = initial ? initial : "";
    // onKeyDown checks the limit only when it adds a character, so a longer initial text has to be
    // cut here.
    if (field->text.size() > limit)
        field->text.resize(limit);
    frame->addView(field);
    frame->setFocusView(field);
}

void KitDialogs::run(Session& session, const char* kind)
{
    session.frame->idle();
    // The driver replaces the event loop and gets the frame and the kind of dialog. run returns as
    // soon as it does, whether or not done is set.
    if (headlessDriver)
    {
        headlessDriver(*session.frame, kind);
        return;
    }
    CFrame* ownerFrame = owner ? owner->getFrame() : nullptr;
    session.frame->focusKeyboard();
    // A frame that closes without an answer also ends the loop, and accepted then keeps its value,
    // false unless OK went through.
    while (!session.done && session.frame->isOpen())
    {
        session.frame->pumpEvents();
        session.frame->idle();
        if (ownerFrame)
        {
            // The editor keeps painting behind the dialog; its presses are not taken.
            ownerFrame->pumpEventsModal();
            ownerFrame->idle();
        }
        // The pause keeps the loop from using a whole processor core while it waits, at the price
        // of up to about 10 ms more delay per pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
} // namespace gui
