#pragma once
// The check that a bank image is one this plug-in wrote: the factory bank resource is read only when
// it passes.

#include <cstddef>
#include <cstdint>

// True when image holds exactly one fxBank image (321948 bytes) with "CcnK", "FxBk", the plug-in's
// ID "VazI" and 32 programs, and each of its 32 program images carries "CcnK", "FxCk", "VazI" and
// 2500 parameters. byteSize, the versions and the values are not looked at (values are clamped when
// they are applied). A null image is not a bank.
bool isFactoryBankImage(const uint8_t* image, size_t size);
