#include "controls/PlayViewSupport.h"

#include "controls/ControlStyle.h"
#include "gui/Control.h"
#include "gui/Controls.h"
#include "gui/Editor.h"
#include "gui/Frame.h"
#include "gui/OptionMenu.h"
#include "plugin/SynthPlugin.h"

namespace controls
{
namespace
{
constexpr long kPopupHalfSize = 10; // the popup's anchor: 20 x 20 pixels centred on the mouse
} // namespace

SynthPlugin* pluginBehindView(const CView& view)
{
    void* editor = view.getEditor();
    if (!editor)
        return nullptr;
    return dynamic_cast<SynthPlugin*>(static_cast<AEffGUIEditor*>(editor)->getEffect());
}

long runContextMenu(CView& view, CDrawContext* context, const char* const* texts, int count)
{
    CFrame* frame = view.getFrame();
    if (!frame)
        return -1;
    CPoint at;
    frame->getCurrentLocation(at);
    auto* menu = new COptionMenu(
        CRect(at.h - kPopupHalfSize, at.v - kPopupHalfSize, at.h + kPopupHalfSize, at.v + kPopupHalfSize),
        nullptr, kUnboundTag, nullptr, nullptr, kPopupStyle | kNoDrawStyle);
    for (int i = 0; i < count; ++i)
        menu->addEntry(texts[i]);
    frame->addView(menu);
    CPoint where = at;
    menu->mouse(context, where, -1);
    frame->looseFocus(context);
    const long choice = menu->getCurrent(nullptr, false);
    frame->removeView(menu, true);
    return choice;
}

void reportKickPress(CControl& control, CDrawContext* context)
{
    CControlListener* listener = control.getListener();
    control.setValue(1);
    control.setDirty(true);
    if (listener)
        listener->valueChanged(context, &control);
    while (context && context->getMouseButtons() == kLButton)
        control.doIdleStuff();
    control.setValue(0);
    control.setDirty(true);
    if (listener)
        listener->valueChanged(context, &control);
}
} // namespace controls
