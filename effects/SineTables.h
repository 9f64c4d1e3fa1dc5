#pragma once
// The effects' LFO sine tables, computed once per instance.

constexpr int kSineTableSize = 8192;

struct SineTables
{
    float sineTable[kSineTableSize]{};         // sin(2 pi i / 8191)
    float unipolarSineTable[kSineTableSize]{}; // 0.5 sin(2 pi i / 8191) + 0.5
};

// Fills both sine tables.
void buildSineTables(SineTables& tables);
