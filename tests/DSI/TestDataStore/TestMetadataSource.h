#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "DSI/Client/DSIMetadataRowCursor.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
namespace Test {

// One cell of a test catalog row: NULL, text or an integer.
struct TestMetadataValue
{
    static TestMetadataValue Null() { return TestMetadataValue(); }
    static TestMetadataValue Text(const char16_t* text)
    {
        TestMetadataValue value;
        value.m_isNull = (nullptr == text);
        value.m_text = Support::orvel_wstring(text);
        return value;
    }
    static TestMetadataValue Integer(int64_t integer)
    {
        TestMetadataValue value;
        value.m_isNull = false;
        value.m_isInteger = true;
        value.m_integer = integer;
        return value;
    }

    bool m_isNull = true;
    bool m_isInteger = false;
    Support::orvel_wstring m_text;
    int64_t m_integer = 0;
};

// A catalog row by column tag; a tag the row lacks reads as NULL.
typedef std::map<int32_t, TestMetadataValue> TestMetadataRow;

// A metadata source over a vector of rows. Past the last row it keeps
// answering "no more rows"; a read off a row fails instead of reading past
// the vector.
class TestMetadataSource : public DSIMetadataSource
{
public:
    TestMetadataSource(const DSIMetadataRestrictions& restrictions, std::vector<TestMetadataRow> rows)
        : DSIMetadataSource(restrictions), m_rows(std::move(rows))
    {}

    void CloseCursor() override { m_cursor.Reset(); }
    bool GetMetadata(DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    bool Move(int32_t direction, int64_t offset) override;

    const DSIMetadataRestrictions& GetRestrictions() const noexcept { return m_restrictions; }
    // The number of GetMetadata calls so far.
    size_t GetReadCount() const noexcept { return m_readCount; }

private:
    std::vector<TestMetadataRow> m_rows;
    DSIMetadataRowCursor m_cursor;
    size_t m_readCount = 0;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
