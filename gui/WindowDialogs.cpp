#include "gui/WindowDialogs.h"

namespace gui
{
void installWindowDialogs(AEffGUIEditor*)
{
}

void removeWindowDialogs(AEffGUIEditor*)
{
}
} // namespace gui
