#pragma once
// The kit's public header: everything a plug-in editor builds its window from.
#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "gui/Controls.h"
#include "gui/DrawContext.h"
#include "gui/Editor.h"
#include "gui/Frame.h"
#include "gui/Geometry.h"
#include "gui/OptionMenu.h"
#include "gui/View.h"
