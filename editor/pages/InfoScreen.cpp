// The info screen: a click on the panel's logo area shows the full-window info picture with the
// version label; a click anywhere on it returns to the panel. Window coordinates.

#include "editor/SynthEditor.h"

#include "controls/ControlStyle.h"
#include "controls/TextControls.h"
#include "gui/Bitmap.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>

namespace
{
// The platform the label names.
#if defined(__linux__)
constexpr const char kPlatformWord[] = "linux";
#elif defined(__APPLE__)
constexpr const char kPlatformWord[] = "mac";
#else
constexpr const char kPlatformWord[] = "win";
#endif
} // namespace

void SynthEditor::buildInfoScreen()
{
    infoButton = own(new CKickButton(CRect(660, 578, 814, 613), this, controls::kUnboundTag, 35, nullptr));
    const long infoHeight = infoBitmap->isLoaded() ? infoBitmap->getHeight() : kEditorHeight;
    const long infoWidth = infoBitmap->isLoaded() ? infoBitmap->getWidth() : kEditorWidth;
    infoCloseButton =
        own(new CKickButton(CRect(0, 0, infoWidth, infoHeight), this, controls::kUnboundTag, infoHeight, nullptr));

    const VstInt32 version = plugin ? plugin->getVendorVersion() : kMirnVendorVersion;
    char text[64];
    std::snprintf(text, sizeof text, "Mirn %s version %d.%d.%d", kPlatformWord, (version >> 16) & 0xFF,
                  (version >> 8) & 0xFF, version & 0xFF);
    versionLabel = own(new CStaticText(CRect(285, 321, 565, 339), text));
    versionLabel->setFont(kNormalFont);
    versionLabel->setFontColor(kBlackCColor);
    versionLabel->setHoriAlign(kCenterText);
    versionLabel->setBackground(infoBitmap);
    versionLabel->setBackOffset(CPoint(285, 321));
}
