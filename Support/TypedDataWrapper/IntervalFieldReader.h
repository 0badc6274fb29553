#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvel {
namespace Support {

// Reads the numeric fields of an interval text whose separator positions are
// known. With no separator the whole text goes to the first field; otherwise
// the text before the first separator is field 1, the text between
// separators i - 1 and i is field i, and the rest after the last separator is
// field count + 1; the remaining fields are set to 0.
//
// Each piece must be an optional "+" and decimal digits of at most 4294967295
// (NumberConverter's strict unsigned 32-bit form); anything else, an empty
// piece included, raises that routine's number-conversion exception, which the
// records turn into their own errors. separatorCount is below the number of
// fields.
class IntervalFieldReader
{
public:
    static void ReadTwoFields(const char* text, size_t length, const size_t* separators,
                              size_t separatorCount, uint32_t& field1, uint32_t& field2);
    static void ReadThreeFields(const char* text, size_t length, const size_t* separators,
                                size_t separatorCount, uint32_t& field1, uint32_t& field2, uint32_t& field3);
    static void ReadFourFields(const char* text, size_t length, const size_t* separators,
                               size_t separatorCount, uint32_t& field1, uint32_t& field2, uint32_t& field3,
                               uint32_t& field4);
    static void ReadFiveFields(const char* text, size_t length, const size_t* separators,
                               size_t separatorCount, uint32_t& field1, uint32_t& field2, uint32_t& field3,
                               uint32_t& field4, uint32_t& field5);

private:
    static void ReadFields(const char* text, size_t length, const size_t* separators, size_t separatorCount,
                           uint32_t* const* fields, size_t fieldCount);
};

} // namespace Support
} // namespace Orvel
