// The plug-in module's instance factory: the instrument with its editor attached.

#include "editor/SynthEditor.h"
#include "plugin/SynthPlugin.h"

#include <new>

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    try
    {
        auto* plugin = new (std::nothrow) SynthPlugin(audioMaster);
        // Without an editor the plug-in still works; the host is then told there is none.
        if (plugin)
            plugin->setEditor(new (std::nothrow) SynthEditor(plugin));
        return plugin;
    }
    catch (...)
    {
        return nullptr;
    }
}
