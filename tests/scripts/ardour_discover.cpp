// Runs Ardour's own plug-in discovery once, as Ardour does on its first start and on the Plugin
// Manager's "Discover New/Updated": libardour's plug-in manager walks Ardour's Linux VST folders
// ("plugin-path-lxvst", filled with Ardour's default list on first use) and runs
// ardour-vst-scanner on every module it finds. What it found is left in Ardour's files under the
// XDG folders: the scan log (plugin_metadata/scan_log) and one cache file per module (vst/*.v2i).
//
// Built by hosts_install.sh against the installed libardour. Ardour ships no headers, so the
// three entry points used are declared here as libardour exports them.

#include <cstdio>

namespace ARDOUR
{
bool init(bool tryOptimization, const char* localeDir, bool withGui);
void cleanup();

class PluginManager
{
  public:
    static PluginManager& instance();
    void refresh(bool cacheOnly);
};
} // namespace ARDOUR

// Ardour's programs supply these for Linux VST editor windows; discovery opens none.
struct _VSTState;
int vstfx_init(void*)
{
    return 0;
}
void vstfx_exit() {}
void vstfx_destroy_editor(_VSTState*) {}

int main()
{
    if (!ARDOUR::init(false, "", false))
    {
        std::fprintf(stderr, "ardour_discover: libardour did not initialise\n");
        return 1;
    }
    // false: scan new and changed modules, not only read the cache.
    ARDOUR::PluginManager::instance().refresh(false);
    ARDOUR::cleanup();
    return 0;
}
