/*
 * Keeps a fixed table of linked data, filled by registerResource and searched from the start by
 * findResource, so the first of two entries with the same type and id wins.
 */
#include "Resources.h"

#include <cstring>

namespace platform
{
namespace
{
struct Entry
{
    const char* type;
    int id;
    ResourceView view;
};

constexpr int kMaxResources = 256;

// Filled by static initialisers of this module, read afterwards: no locking needed.
struct Table
{
    Entry entries[kMaxResources];
    int count = 0;
};

Table& table()
{
    // Built on the first call, so static initialisers in other source files can register whatever
    // order they run in.
    static Table instance;
    return instance;
}
} // namespace

void registerResource(const char* type, int id, const uint8_t* data, size_t size)
{
    Table& t = table();
    if (t.count < kMaxResources)
        t.entries[t.count++] = Entry{type, id, ResourceView{data, size}};
}

bool findResource(const char* type, int id, ResourceView& out)
{
    out = {};
    if (!type)
        return false;
    const Table& t = table();
    for (int i = 0; i < t.count; ++i)
    {
        if (t.entries[i].id == id && std::strcmp(t.entries[i].type, type) == 0)
        {
            out = t.entries[i].view;
            return true;
        }
    }
    return false;
}
} // namespace platform
