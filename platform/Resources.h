#pragma once
// Data linked into the module and found by (type, id), as a Windows module's resources are.
// Entries are registered at load time by generated code (see the cmake function mirn_add_resource).

#include <cstddef>
#include <cstdint>

namespace platform
{
struct ResourceView
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Finds a resource; returns false (and an empty view) when no resource of that type and id is linked.
// The view points into the module's read-only data and stays valid for the life of the module.
bool findResource(const char* type, int id, ResourceView& out);

// Called by generated code before main/at module load; type must be a string literal.
void registerResource(const char* type, int id, const uint8_t* data, size_t size);
} // namespace platform
