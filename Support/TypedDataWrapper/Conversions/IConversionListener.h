#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {

class ConversionResult;

// Where conversion routines post the warnings and errors they find.
class IConversionListener
{
public:
    virtual ~IConversionListener() {}

    virtual void PostResult(const ConversionResult& result) = 0;
};

// The listener of the block converters, which also count the row they convert.
class IBulkConversionListener : public IConversionListener
{
public:
    virtual uint64_t& GetRowCounter() = 0;
    virtual void SetRowCounter(const uint64_t& rowCounter) = 0;
};

} // namespace Support
} // namespace Orvel
