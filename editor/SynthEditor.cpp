#include "editor/SynthEditor.h"

#include "plugin/SynthPlugin.h"

SynthEditor::SynthEditor(SynthPlugin* plugin) : AEffEditor(plugin), plugin(plugin) {}

SynthEditor::~SynthEditor() = default;

bool SynthEditor::getRect(ERect** out)
{
    *out = &rect;
    return true;
}

void SynthEditor::idle()
{
    applyNotices(plugin->editorNotices);
}

void SynthEditor::applyNotices(EditorNotices& notices)
{
    if (notices.takeRefreshAll())
        refreshAllControls();
    if (notices.takeProgramMenu())
        rebuildProgramMenu();
    if (notices.takePageRedraw())
        redrawPageArea();
    notices.drainParameters([this](int index) { setParameter(index, plugin->getParameter(index)); });
}

void SynthEditor::setParameter(int index, float value)
{
    (void)index, (void)value;
}

void SynthEditor::refreshAllControls() {}

CControl* SynthEditor::findBoundControl(int index) const
{
    (void)index;
    return nullptr;
}

void SynthEditor::rebuildProgramMenu() {}

void SynthEditor::redrawPageArea() {}
