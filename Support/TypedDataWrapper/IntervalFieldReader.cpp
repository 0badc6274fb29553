/*
 * Cuts an interval text at separator positions found beforehand and parses each piece into the
 * caller's fields. The public readers differ only in how many fields they take: each puts the
 * addresses in a table, in text order, and hands it to one shared loop.
 */
#include "Support/TypedDataWrapper/IntervalFieldReader.h"

#include <cassert>

#include "Support/NumberConverter.h"

namespace Orvel {
namespace Support {

// Positions must ascend, or the piece length would wrap around. With "3 04:05", separators {1, 4}
// and four fields, the results are 3, 4, 5 and 0. If a piece raises, the fields before it have
// already been overwritten.
void IntervalFieldReader::ReadFields(const char* text, size_t length, const size_t* separators,
                                     size_t separatorCount, uint32_t* const* fields, size_t fieldCount)
{
    // The caller finds at most fieldCount - 1 separators, each inside the text.
    assert(separatorCount < fieldCount);
    size_t start = 0;
    for (size_t i = 0; i < fieldCount; ++i)
    {
        if (i > separatorCount)
        {
            *fields[i] = 0;
            continue;
        }
        // The piece after the last separator runs to the end of the text.
        const size_t end = (i < separatorCount) ? separators[i] : length;
        *fields[i] = NumberConverter::ParseUInt32(text + start, end - start, true);
        start = end + 1;
    }
}

void IntervalFieldReader::ReadTwoFields(const char* text, size_t length, const size_t* separators,
                                        size_t separatorCount, uint32_t& field1, uint32_t& field2)
{
    // The table's order decides which piece each field receives, and its size must match the count
    // passed on.
    uint32_t* const fields[] = {&field1, &field2};
    ReadFields(text, length, separators, separatorCount, fields, 2);
}

void IntervalFieldReader::ReadThreeFields(const char* text, size_t length, const size_t* separators,
                                          size_t separatorCount, uint32_t& field1, uint32_t& field2,
                                          uint32_t& field3)
{
    uint32_t* const fields[] = {&field1, &field2, &field3};
    ReadFields(text, length, separators, separatorCount, fields, 3);
}

void IntervalFieldReader::ReadFourFields(const char* text, size_t length, const size_t* separators,
                                         size_t separatorCount, uint32_t& field1, uint32_t& field2,
                                         uint32_t& field3, uint32_t& field4)
{
    uint32_t* const fields[] = {&field1, &field2, &field3, &field4};
    ReadFields(text, length, separators, separatorCount, fields, 4);
}

// The last piece is read as a plain integer too: "1 2:3:4.05" and "1 2:3:4.5" both give 5, so
// scaling a fraction needs the digit count from the caller.
void IntervalFieldReader::ReadFiveFields(const char* text, size_t length, const size_t* separators,
                                         size_t separatorCount, uint32_t& field1, uint32_t& field2,
                                         uint32_t& field3, uint32_t& field4, uint32_t& field5)
{
    uint32_t* const fields[] = {&field1, &field2, &field3, &field4, &field5};
    ReadFields(text, length, separators, separatorCount, fields, 5);
}

} // namespace Support
} // namespace Orvel
