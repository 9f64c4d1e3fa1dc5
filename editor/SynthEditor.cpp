#include "SynthEditor.h"

SynthEditor::SynthEditor(AudioEffect* effect) : AEffEditor(effect) {}

SynthEditor::~SynthEditor() = default;

bool SynthEditor::getRect(ERect** out)
{
    *out = &rect;
    return true;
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
