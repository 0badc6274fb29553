#pragma once

#include "SQLEngine/DSIExt/DSIExtIndex.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// The base of index fakes that only take seek conditions: nothing is read.
class SeekOnlyIndex : public DSIExtIndex
{
public:
    void Open() override {}
    void Close() override {}
    DSIExtIndexMetadata* GetMetadata() override { return nullptr; }
    bool MoveNext() override { return false; }
    void Rewind() override {}
    bool RetrieveData(uint16_t, Support::SqlData*, int64_t, int64_t) override { return false; }
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
