/*
 * Checks the converters that take an application's interval structure into SQL interval records,
 * interval text and numbers. The table tests build a source from a list of fields, run the
 * converter made by the row's creator through Convert, and compare an outcome word, the null flag,
 * the length tag and the stored bytes. Struct and Record turn field lists into the input structure
 * and the expected record, so a row reads as fields in and fields out. Target buffers are
 * prefilled with 0xEE and tags with -5 where a test has to tell an untouched target from a written
 * one. The text tests also change a process-wide padding setting, which their fixture resets.
 */
#include "Support/TypedDataWrapper/Conversions/CToSqlIntervalConverters.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/IntervalValueLayout.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterCreators.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "tests/Support/TypedDataWrapper/Conversions/IntervalConvertersTestSupport.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlDatesBinaryTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::ConversionTesting;
// The short names of the interval type ids (C_DAY, S_DAY_TO_SECOND as S_DS ...).
using namespace Orvel::Support::IntervalConvertersTest;

namespace {

using CCreator = AutoPtr<ICToSqlConverter> (*)(const SqlCTypeMetadata&, const SqlTypeMetadata&);

// Instantiates the converter class for one pair of type ids and yields the address of its Create,
// so that a table row can hold a class as a plain function pointer. The same pair gives the same
// address on every call, which lets CreatorPicksTheClassByTargetEncoding compare creators for
// equality.
template <TDWType C, TDWType S> CCreator Class()
{
    return &CToSqlConverter<C, S>::Create;
}

// What a conversion returned, in one word: "clean", or the key and, where
// the key carries one, its information.
std::string Outcome(const ConversionResult* result)
{
    // A null result is how a converter reports success without a warning. Copying a NULL parameter
    // ends here too, so "clean" alone does not say that a value was stored.
    if (nullptr == result)
    {
        return "clean";
    }
    const std::string key = result->MessageKey.ToUtf8String();
    switch (result->ConversionResultCode)
    {
    case CONV_FRACTIONAL_TRUNCATION:
        // The expected numbers depend on the sign of the value: 123456 cut to 123 gives
        // "FractionalTrunc/1" when positive and "FractionalTrunc/0" when negative.
        return key + "/" + std::to_string(result->FractionalTruncationInfo);
    case CONV_NUMERIC_VALUE_OUT_OF_RANGE:
    case CONV_INTERVAL_FIELD_OVERFLOW:
        // The rows expect 0 for a value too large on the positive side, 1 on the negative side and
        // 2 for other causes, such as a dropped remainder or a lower field beyond its unit.
        // InvalidLeadingPrecision is returned bare, because the rows that expect it compare the
        // key without a number.
        return ("InvalidLeadingPrecision" == key) ? key : key + "/" + std::to_string(result->OverflowInfo);
    default:
        return key;
    }
}

// The application's interval structure: the fields in the slots of the C
// type (year or day, month or hour, minute, second, fraction).
CIntervalStruct Struct(TDWType cType, std::vector<uint32_t> fields, int16_t sign)
{
    CIntervalStruct value;
    std::memset(&value, 0x5A, sizeof(value)); // unused slots hold junk
    value.IntervalType = 0x5A5A;              // never read
    value.IntervalSign = sign;
    // The offsets depend on the C type, so the first entry of the list does not land in the same
    // slot for all kinds: for C_HOUR it goes to the month or hour slot, for C_DAY to the year or
    // day slot.
    const IntervalLayout& layout = IntervalLayout::OfTypeId(cType);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
    for (uint32_t i = 0; i < layout.WholeFieldCount; ++i)
    {
        // A list shorter than the kind needs makes at() throw, while surplus entries are ignored.
        // This is why some tests can pass {1, 2, 3, 4, 5} for single-field and multi-field kinds
        // alike.
        std::memcpy(bytes + layout.Offsets[i], &fields.at(i), sizeof(uint32_t));
    }
    if (layout.HasFraction)
    {
        // The fraction comes right after the whole fields in the list but has one fixed offset in
        // the structure. For C_SECOND it is the second entry, for C_DS the fifth.
        std::memcpy(bytes + IntervalLayout::FRACTION_OFFSET, &fields.at(layout.WholeFieldCount),
                    sizeof(uint32_t));
    }
    return value;
}

// A bound interval parameter with its leading and fractional precision.
struct IntervalParameter
{
    // Value is declared before Source, so it is filled before its address is handed on. Source is
    // given the address of this object's own Value, so build the parameter as a local and leave it
    // in place; a copy would still refer to the first object. The defaults are two leading and six
    // fractional digits.
    IntervalParameter(TDWType cType, std::vector<uint32_t> fields, int16_t sign, int64_t leadingPrecision = 2,
                      int16_t fractionalPrecision = 6)
        : Value(Struct(cType, std::move(fields), sign)), Source(OdbcCType(cType), &Value, sizeof(Value))
    {
        // On the C side the leading precision is carried in m_length and the fractional one in
        // m_precision. The SQL side keeps its leading precision in another field, see
        // IntervalTarget.
        Source.Wrapper.Metadata->m_length = leadingPrecision;
        Source.Wrapper.Metadata->m_precision = fractionalPrecision;
    }

    CIntervalStruct Value;
    CSource Source;
};

// Holds what one run left behind, copied out so that it outlives the converter and its result.
// DataLength is the target's tag, which some tests preset to see whether the conversion changed
// it.
struct Converted
{
    std::string Outcome;
    bool IsNull;
    int64_t DataLength;
};

// Creates the converter from the metadata of both sides and then passes it the bound data.
// Precision, scale and encoding therefore have to be set on the metadata before this call.
Converted Convert(CCreator create, CSource& source, TargetValue& target)
{
    AutoPtr<ICToSqlConverter> converter = create(*source.Wrapper.Metadata, *target.Metadata);
    EXPECT_FALSE(converter.IsNull());
    // EXPECT_FALSE records the failure but does not leave the function, so this return is what
    // keeps a null converter from being called. No row expects the tag -1.
    if (converter.IsNull())
    {
        return {"no converter", false, -1};
    }
    // The AutoPtr takes ownership of the result and releases it on return, after Outcome has
    // copied what it needs. The pointer may be null.
    AutoPtr<ConversionResult> result(converter->ConvertFromC(source.Wrapper, *target.Data));
    return {Outcome(result.Get()), target.Data->IsNull(), target.Data->GetTag()};
}

Converted Convert(CCreator create, IntervalParameter& parameter, TargetValue& target)
{
    return Convert(create, parameter.Source, target);
}

// The bytes of an interval record of the SQL type: fields (the fraction
// last for the kinds with seconds), the sign and zero filler.
std::vector<unsigned char> Record(TDWType sqlType, std::vector<uint32_t> fields, bool isNegative)
{
    std::vector<unsigned char> bytes;
    for (const uint32_t field : fields)
    {
        const std::vector<unsigned char> part = BytesOf(field);
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    // The sign is one byte directly after the last field. A negative S_DAY record of 3 is thus the
    // four bytes of 3, a byte 1, and zeros up to the record size.
    bytes.push_back(isNegative ? 1 : 0);
    // The filler is part of the comparison, so a converter that left old bytes behind the sign
    // would fail in the tests that prefill the target.
    bytes.resize(IntervalLayout::OfTypeId(sqlType).RecordSize(), 0);
    return bytes;
}

// The target's limits decide the outcome: with a leading precision of 2 a result of 100 days is
// reported as overflow, with 3 it is clean. The fractional precision sets how many fraction digits
// the record holds.
TargetValue IntervalTarget(TDWType sqlType, int64_t leadingPrecision, int16_t fractionalPrecision)
{
    TargetValue target(OdbcSqlType(sqlType));
    target.Metadata->m_lengthOrIntervalPrecision = leadingPrecision;
    target.Metadata->m_precision = fractionalPrecision;
    return target;
}

// Takes the size from the layout and not from the length tag, so the record can be compared even
// when the tag is what went wrong.
std::vector<unsigned char> RecordBytes(const TargetValue& target, TDWType sqlType)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(target.Data->GetBuffer());
    return std::vector<unsigned char>(bytes, bytes + IntervalLayout::OfTypeId(sqlType).RecordSize());
}

// ---- Into SQL intervals --------------------------------------------------------

struct Cell
{
    // CType and SqlType name the conversion under test, while Create may come from a class made
    // for another pair, as C_YEAR to S_YEAR runs through Class<C_DAY, S_DAY>.
    TDWType CType;
    TDWType SqlType;
    CCreator Create;
};

// The fold over the comma operator appends one cell per target type, from left to right, each with
// the class made for exactly that pair.
template <TDWType C, TDWType... S> void AddCells(std::vector<Cell>& cells)
{
    (cells.push_back({C, S, Class<C, S>()}), ...);
}

template <TDWType C> void AddDayTimeRow(std::vector<Cell>& cells)
{
    AddCells<C, S_DAY, S_HOUR, S_MINUTE, S_SECOND, S_DH, S_DM, S_DS, S_HM, S_HS, S_MS>(cells);
}

// The 109 cells and the class each one gets.
std::vector<Cell> IntervalCells()
{
    // Ten day-time sources with ten targets each make 100 cells, and the nine year-month cells
    // below bring the sum to the 109 that the test asserts.
    std::vector<Cell> cells;
    AddDayTimeRow<C_DAY>(cells);
    AddDayTimeRow<C_HOUR>(cells);
    AddDayTimeRow<C_MINUTE>(cells);
    AddDayTimeRow<C_SECOND>(cells);
    AddDayTimeRow<C_DH>(cells);
    AddDayTimeRow<C_DM>(cells);
    AddDayTimeRow<C_DS>(cells);
    AddDayTimeRow<C_HM>(cells);
    AddDayTimeRow<C_HS>(cells);
    AddDayTimeRow<C_MS>(cells);
    // The year-month cells whose structure and record share a day-time layout.
    cells.push_back({C_YEAR, S_YEAR, Class<C_DAY, S_DAY>()});
    cells.push_back({C_YEAR, S_YM, Class<C_DAY, S_DH>()});
    cells.push_back({C_MONTH, S_MONTH, Class<C_HOUR, S_HOUR>()});
    cells.push_back({C_YM, S_YEAR, Class<C_DH, S_DAY>()});
    cells.push_back({C_YM, S_YM, Class<C_DH, S_DH>()});
    // The last four pairs carry between years and months, such as 3 years to 36 months or 25
    // months to 2 years and 1 month, and use classes instantiated for the year-month types
    // themselves.
    cells.push_back({C_YEAR, S_MONTH, Class<C_YEAR, S_MONTH>()});
    cells.push_back({C_MONTH, S_YEAR, Class<C_MONTH, S_YEAR>()});
    cells.push_back({C_MONTH, S_YM, Class<C_MONTH, S_YM>()});
    cells.push_back({C_YM, S_MONTH, Class<C_YM, S_MONTH>()});
    return cells;
}

// Three days and an hour less (71 hours), or 26 months, in the fields of a kind.
std::vector<uint32_t> SameValueIn(TDWType type)
{
    // The day-time kinds all hold 72 hours, as 3 days, 4320 minutes or 259200 seconds, and the
    // year-month kinds hold 24 months. Both amounts are whole in their largest unit, so the lower
    // fields are zero and no target kind has a remainder to drop.
    switch (IntervalLayout::CIntervalTypeOf(type))
    {
    case C_IS_DAY:
        return {3};
    case C_IS_HOUR:
        return {72};
    case C_IS_MINUTE:
        return {4320};
    case C_IS_SECOND:
        return {259200, 0};
    case C_IS_DAY_TO_HOUR:
        return {3, 0};
    case C_IS_DAY_TO_MINUTE:
        return {3, 0, 0};
    case C_IS_DAY_TO_SECOND:
        return {3, 0, 0, 0, 0};
    case C_IS_HOUR_TO_MINUTE:
        return {72, 0};
    case C_IS_HOUR_TO_SECOND:
        return {72, 0, 0, 0};
    case C_IS_MINUTE_TO_SECOND:
        return {4320, 0, 0};
    case C_IS_YEAR:
        return {2};
    case C_IS_MONTH:
        return {24};
    default: // YEAR TO MONTH
        return {2, 0};
    }
}

// A value that every cell holds exactly (three days, two years), negative,
// through each cell's class: the unit factors of all 109 cells.
TEST(CToSqlIntervalConvertersTest, EveryIntervalCellMovesTheValueOntoTheTargetFields)
{
    const std::vector<Cell> cells = IntervalCells();
    // An assertion that ends the test, since a missing or doubled cell would otherwise go
    // unnoticed in the loop.
    ASSERT_EQ(109u, cells.size());
    for (const Cell& cell : cells)
    {
        const std::string context = std::to_string(cell.CType) + " -> " + std::to_string(cell.SqlType);
        // The source keeps its default leading precision of 2 although it holds values up to
        // 259200. A clean outcome therefore needs the check to go by the target's precision and
        // not by the source's.
        IntervalParameter source(cell.CType, SameValueIn(cell.CType), 1);
        // Nine leading digits leave room for the largest value, 259200 seconds, so that a failure
        // here points to a wrong unit factor and not to a precision limit.
        TargetValue target = IntervalTarget(cell.SqlType, 9, 6);
        const Converted run = Convert(cell.Create, source, target);
        EXPECT_EQ("clean", run.Outcome) << context;
        EXPECT_EQ(static_cast<int64_t>(IntervalLayout::OfTypeId(cell.SqlType).RecordSize()), run.DataLength)
            << context;
        EXPECT_EQ(Record(cell.SqlType, SameValueIn(cell.SqlType), true), RecordBytes(target, cell.SqlType))
            << context;
    }
}

// One conversion into an interval record. A row can expect both stored fields and an overflow
// outcome, because a dropped remainder or a too-wide leading field is reported while the record is
// still written.
struct IntervalCase
{
    const char* Name;
    CCreator Create;
    TDWType CType;
    std::vector<uint32_t> Fields;
    int16_t Sign;
    TDWType SqlType;
    int64_t LeadingPrecision;
    std::vector<uint32_t> Expected; // the record's fields; empty when not written
    // The sign expected in the record, kept apart from Sign because the two can differ: day 0 with
    // sign 1 is stored as positive, and the source signs 2 and -1 count as positive too.
    bool IsNegative;
    const char* Outcome;
};

// Worked example: 90061 seconds are 86400 + 3600 + 60 + 1, so DAY TO MINUTE stores 1, 1, 1 and
// reports the lost second as IntervalFieldOverflow/2. Of two problems the leading field wins:
// 144001 minutes are 100 days and a minute, and at precision 2 the outcome is /0 for the width,
// not /2 for the remainder.
TEST(CToSqlIntervalConvertersTest, FieldsRemaindersAndLeadingPrecision)
{
    // clang-format off
    const IntervalCase cases[] = {
        {"minute 2880 to day", Class<C_MINUTE, S_DAY>(), C_MINUTE, {2880}, 0, S_DAY, 2, {2}, false, "clean"},
        {"minute 2881 to day: remainder dropped", Class<C_MINUTE, S_DAY>(), C_MINUTE, {2881}, 0, S_DAY, 2, {2}, false, "IntervalFieldOverflow/2"},
        {"minute 144000 to day, precision 3", Class<C_MINUTE, S_DAY>(), C_MINUTE, {144000}, 0, S_DAY, 3, {100}, false, "clean"},
        {"minute 144000 to day, precision 2: the too-wide value stays", Class<C_MINUTE, S_DAY>(), C_MINUTE, {144000}, 0, S_DAY, 2, {100}, false, "IntervalFieldOverflow/0"},
        {"negative minute 144000, precision 2", Class<C_MINUTE, S_DAY>(), C_MINUTE, {144000}, 1, S_DAY, 2, {100}, true, "IntervalFieldOverflow/1"},
        {"leading precision replaces the dropped remainder", Class<C_MINUTE, S_DAY>(), C_MINUTE, {144001}, 0, S_DAY, 2, {100}, false, "IntervalFieldOverflow/0"},
        {"sign 2 is positive", Class<C_DAY, S_DAY>(), C_DAY, {5}, 2, S_DAY, 2, {5}, false, "clean"},
        {"sign -1 is positive", Class<C_DAY, S_DAY>(), C_DAY, {5}, -1, S_DAY, 2, {5}, false, "clean"},
        {"leading precision 0 refuses zero", Class<C_DAY, S_DAY>(), C_DAY, {0}, 0, S_DAY, 0, {0}, false, "IntervalFieldOverflow/0"},
        {"negative zero is stored positive", Class<C_DAY, S_DAY>(), C_DAY, {0}, 1, S_DAY, 2, {0}, false, "clean"},
        {"minute to day to minute", Class<C_MINUTE, S_DM>(), C_MINUTE, {1501}, 0, S_DM, 2, {1, 1, 1}, false, "clean"},
        {"minute to second", Class<C_MINUTE, S_SECOND>(), C_MINUTE, {7}, 0, S_SECOND, 3, {420, 0}, false, "clean"},
        {"second to day to minute drops seconds and fraction", Class<C_SECOND, S_DM>(), C_SECOND, {90061, 0}, 0, S_DM, 2, {1, 1, 1}, false, "IntervalFieldOverflow/2"},
        {"second to day to minute drops a fraction alone", Class<C_SECOND, S_DM>(), C_SECOND, {90060, 5}, 0, S_DM, 2, {1, 1, 1}, false, "IntervalFieldOverflow/2"},
        {"second to day to second", Class<C_SECOND, S_DS>(), C_SECOND, {90061, 250000}, 1, S_DS, 2, {1, 1, 1, 1, 250000}, true, "clean"},
        {"day to second to hour", Class<C_DS, S_HOUR>(), C_DS, {1, 2, 3, 4, 0}, 0, S_HOUR, 2, {26}, false, "IntervalFieldOverflow/2"},
        {"day to second to second", Class<C_DS, S_SECOND>(), C_DS, {1, 2, 3, 4, 5}, 0, S_SECOND, 6, {93784, 5}, false, "clean"},
        {"hour to second to day to hour", Class<C_HS, S_DH>(), C_HS, {25, 0, 0, 1}, 0, S_DH, 2, {1, 1}, false, "IntervalFieldOverflow/2"},
        {"minute to second to hour to second", Class<C_MS, S_HS>(), C_MS, {61, 2, 3}, 0, S_HS, 2, {1, 1, 2, 3}, false, "clean"},
        {"day to hour to day", Class<C_DH, S_DAY>(), C_DH, {2, 5}, 0, S_DAY, 2, {2}, false, "IntervalFieldOverflow/2"},
        {"hour to minute 25:30 to day", Class<C_HM, S_DAY>(), C_HM, {25, 30}, 0, S_DAY, 2, {1}, false, "IntervalFieldOverflow/2"},
        {"hour to minute to day to minute", Class<C_HM, S_DM>(), C_HM, {49, 7}, 0, S_DM, 2, {2, 1, 7}, false, "clean"},
        {"month to year", Class<C_MONTH, S_YEAR>(), C_MONTH, {25}, 0, S_YEAR, 2, {2}, false, "IntervalFieldOverflow/2"},
        {"month to year to month", Class<C_MONTH, S_YM>(), C_MONTH, {25}, 0, S_YM, 2, {2, 1}, false, "clean"},
        {"year 3 to month", Class<C_YEAR, S_MONTH>(), C_YEAR, {3}, 0, S_MONTH, 2, {36}, false, "clean"},
        {"year to month to month", Class<C_YM, S_MONTH>(), C_YM, {2, 11}, 1, S_MONTH, 2, {35}, true, "clean"},
        // The shared day-time classes read year-month values with year-month units.
        {"year to month through the day to hour class", Class<C_DH, S_DH>(), C_YM, {1, 11}, 0, S_YM, 2, {1, 11}, false, "clean"},
        {"year to month to year through the day to hour to day class", Class<C_DH, S_DAY>(), C_YM, {4, 11}, 0, S_YEAR, 2, {4}, false, "IntervalFieldOverflow/2"},
        // Lower fields beyond their units are refused, nothing written.
        {"hour 24 in day to hour", Class<C_DH, S_DH>(), C_DH, {1, 24}, 0, S_DH, 2, {}, false, "IntervalFieldOverflow/2"},
        {"minute 60 in hour to minute", Class<C_HM, S_DM>(), C_HM, {1, 60}, 0, S_DM, 2, {}, false, "IntervalFieldOverflow/2"},
        {"second 60 in day to second", Class<C_DS, S_DS>(), C_DS, {1, 2, 3, 60, 0}, 0, S_DS, 2, {}, false, "IntervalFieldOverflow/2"},
        {"month 12 in year to month", Class<C_DH, S_DH>(), C_YM, {1, 12}, 0, S_YM, 2, {}, false, "IntervalFieldOverflow/2"},
        // 64-bit arithmetic: past 999999999 the leading field is refused, never wrapped.
        {"day 50000 to second", Class<C_DAY, S_SECOND>(), C_DAY, {50000}, 0, S_SECOND, 9, {}, false, "IntervalFieldOverflow/0"},
        {"negative day 4294967295 to second", Class<C_DAY, S_SECOND>(), C_DAY, {4294967295u}, 1, S_SECOND, 9, {}, false, "IntervalFieldOverflow/1"},
        {"year 4294967295 to month", Class<C_YEAR, S_MONTH>(), C_YEAR, {4294967295u}, 0, S_MONTH, 9, {}, false, "IntervalFieldOverflow/0"},
        {"minute 4294967295 to day", Class<C_MINUTE, S_DAY>(), C_MINUTE, {4294967295u}, 0, S_DAY, 9, {2982616}, false, "IntervalFieldOverflow/2"},
    };
    // clang-format on
    for (const IntervalCase& row : cases)
    {
        // The rows near the 32-bit limit catch narrow arithmetic. 50000 days are 4320000000
        // seconds, which is refused; cut to 32 bits the product would be 25032704 and would pass
        // as nine digits. 4294967295 minutes are 2982616 days and 255 minutes, so that row stores
        // the days and reports the remainder.
        IntervalParameter source(row.CType, row.Fields, row.Sign);
        TargetValue target = IntervalTarget(row.SqlType, row.LeadingPrecision, 6);
        // 0xEE differs from the zero filler and from both sign bytes, so the comparison shows
        // whether the whole record was written or none of it.
        std::memset(target.Data->GetBuffer(), 0xEE, IntervalLayout::OfTypeId(row.SqlType).RecordSize());
        const Converted run = Convert(row.Create, source, target);
        EXPECT_EQ(row.Outcome, run.Outcome) << row.Name;
        EXPECT_FALSE(run.IsNull) << row.Name;
        // The tag is the record size in all rows, also in those where nothing is written, so it
        // cannot be taken as a sign of success.
        EXPECT_EQ(static_cast<int64_t>(IntervalLayout::OfTypeId(row.SqlType).RecordSize()), run.DataLength)
            << row.Name;
        const std::vector<unsigned char> untouched(IntervalLayout::OfTypeId(row.SqlType).RecordSize(), 0xEE);
        // An empty Expected means that the conversion must leave the buffer exactly as it was
        // filled, not that it writes zeros.
        const std::vector<unsigned char> expected =
            row.Expected.empty() ? untouched : Record(row.SqlType, row.Expected, row.IsNegative);
        EXPECT_EQ(expected, RecordBytes(target, row.SqlType)) << row.Name;
    }
}

// A fraction counts units of ten to the minus precision: 5 at precision 1 is half a second and
// becomes 500000 at precision 6 or 500 at precision 3. Lost digits are cut, not rounded:
// 4294967295 at precision 9 is stored as 429496729 with a warning.
struct FractionCase
{
    const char* Name;
    uint32_t Fraction;
    // The source precision is used beyond nine as well: at 12, the value 123456789 loses three
    // digits on the way to 9 and becomes 123456. At 10, the value 1234567890 becomes 123456789 and
    // stays clean, as the digit lost is a zero.
    int16_t SourcePrecision;
    // A target precision above 9 works as 9, so half a second becomes 500000000 for a target of
    // 12. A result scaled past nine digits is cut back: 1234567 from precision 6 to 9 would be
    // 1234567000 and is stored as 123456700 with a warning.
    int16_t TargetPrecision;
    int16_t Sign;
    uint32_t Expected;
    const char* Outcome;
};

// C DAY TO SECOND 1 02:03:04.f into SQL DAY TO SECOND.
TEST(CToSqlIntervalConvertersTest, FractionIsRescaledBetweenPrecisions)
{
    // clang-format off
    const FractionCase cases[] = {
        {"precision 1 to 6", 5, 1, 6, 0, 500000, "clean"},
        {"precision 1 to 3", 5, 1, 3, 0, 500, "clean"},
        {"equal precisions", 123456, 6, 6, 0, 123456, "clean"},
        {"precision 6 to 3, zeros cut", 500000, 6, 3, 0, 500, "clean"},
        {"precision 6 to 3, digits cut", 123456, 6, 3, 0, 123, "FractionalTrunc/1"},
        {"negative, digits cut", 123456, 6, 3, 1, 123, "FractionalTrunc/0"},
        {"target precision 0, zero fraction", 0, 6, 0, 0, 0, "clean"},
        {"target precision 0, fraction cut", 5, 6, 0, 0, 0, "FractionalTrunc/1"},
        {"more digits than the source precision", 1234567, 6, 6, 0, 123456, "FractionalTrunc/1"},
        {"more digits, scaled up past nine", 1234567, 6, 9, 0, 123456700, "FractionalTrunc/1"},
        {"largest fraction into precision 9", 4294967295u, 9, 9, 0, 429496729, "FractionalTrunc/1"},
        {"source precision 10 taken at 9", 1234567890, 10, 9, 0, 123456789, "clean"},
        {"source precision 12, digits lost", 123456789, 12, 9, 0, 123456, "FractionalTrunc/1"},
        {"negative source precision", 0, -3, 2, 0, 0, "clean"},
        {"target precision above 9", 5, 1, 12, 0, 500000000, "clean"},
    };
    // clang-format on
    for (const FractionCase& row : cases)
    {
        IntervalParameter source(C_DS, {1, 2, 3, 4, row.Fraction}, row.Sign, 2, row.SourcePrecision);
        TargetValue target = IntervalTarget(S_DS, 2, row.TargetPrecision);
        const Converted run = Convert(Class<C_DS, S_DS>(), source, target);
        EXPECT_EQ(row.Outcome, run.Outcome) << row.Name;
        // The record is compared in the warning rows as well, because a cut fraction still has to
        // leave the other fields and the sign intact.
        EXPECT_EQ(Record(S_DS, {1, 2, 3, 4, row.Expected}, 1 == row.Sign), RecordBytes(target, S_DS))
            << row.Name;
    }
}

TEST(CToSqlIntervalConvertersTest, LeadingPrecisionErrorReplacesTheFractionWarning)
{
    // Both problems are present at once: 100 needs three digits where the target allows two, and
    // 1234567 has seven digits at a precision of 6. The expected /1 is the leading field error for
    // a negative value.
    IntervalParameter source(C_SECOND, {100, 1234567}, 1);
    TargetValue target = IntervalTarget(S_SECOND, 2, 6);
    EXPECT_EQ("IntervalFieldOverflow/1", Convert(Class<C_SECOND, S_SECOND>(), source, target).Outcome);
}

// A parameter bound with the default C type has the target's own kind.
TEST(CToSqlIntervalConvertersTest, DefaultCTypeTakesTheTargetKind)
{
    struct DefaultCase
    {
        CCreator Create;
        TDWType Kind; // of the structure the application filled
        std::vector<uint32_t> Fields;
        TDWType SqlType;
        const char* Outcome;
    };
    // clang-format off
    const DefaultCase cases[] = {
        {Class<C_DAY, S_DAY>(), C_YEAR, {7}, S_YEAR, "clean"},
        {Class<C_DH, S_DH>(), C_YM, {1, 11}, S_YM, "clean"},
        {Class<C_DH, S_DH>(), C_YM, {1, 12}, S_YM, "IntervalFieldOverflow/2"},
        {Class<C_HS, S_HS>(), C_HS, {30, 59, 59, 0}, S_HS, "clean"},
    };
    // clang-format on
    for (const DefaultCase& row : cases)
    {
        // Only the fields tell the converter apart here, since Struct puts junk into IntervalType
        // and the binding names no kind. The rows with 11 and 12 months prove that the target's
        // units are applied: 12 would be a valid hour for the day to hour class but is refused as
        // a month.
        const CIntervalStruct value = Struct(row.Kind, row.Fields, 0);
        CSource source(SQL_C_DEFAULT, &value, sizeof(value));
        // Makes sure that the binding really reaches the converter as the default type; with a
        // concrete interval type the rows would pass without testing anything new.
        ASSERT_EQ(TDW_C_DEFAULT, source.Wrapper.Metadata->m_tdwType);
        TargetValue target = IntervalTarget(row.SqlType, 2, 6);
        std::memset(target.Data->GetBuffer(), 0xEE, IntervalLayout::OfTypeId(row.SqlType).RecordSize());
        EXPECT_EQ(row.Outcome, Convert(row.Create, source, target).Outcome) << row.SqlType;
        // The comparison goes through std::string because comparing two char pointers would
        // compare addresses. A refused row has no record to compare with its fields.
        if (std::string("clean") == row.Outcome)
        {
            EXPECT_EQ(Record(row.SqlType, row.Fields, false), RecordBytes(target, row.SqlType))
                << row.SqlType;
        }
    }
}

// An unaligned structure behind a binding offset is read where it lies.
TEST(CToSqlIntervalConvertersTest, ReadsAnUnalignedStructureAfterTheOffset)
{
    const CIntervalStruct value = Struct(C_HS, {5, 6, 7, 8}, 1);
    // Five extra bytes in front push the structure off the alignment of its 32-bit fields. They
    // are filled with 0x77, so a converter that ignored the offset would read wrong values.
    std::vector<unsigned char> bytes(sizeof(value) + 5, 0x77);
    std::memcpy(bytes.data() + 5, &value, sizeof(value));
    CSource source(SQL_C_INTERVAL_HOUR_TO_SECOND);
    // The wrapper is filled by hand: Data points to the start of the buffer, DataOffset leads to
    // the structure, and BufferLength covers the structure without the bytes in front of it.
    source.Wrapper.Data = bytes.data();
    source.Wrapper.DataOffset = 5;
    source.Wrapper.BufferLength = sizeof(value);
    TargetValue target = IntervalTarget(S_HS, 2, 6);
    EXPECT_EQ("clean", Convert(Class<C_HS, S_HS>(), source, target).Outcome);
    EXPECT_EQ(Record(S_HS, {5, 6, 7, 8}, true), RecordBytes(target, S_HS));
}

// A non-NULL parameter without a buffer is refused, never read.
TEST(CToSqlIntervalConvertersTest, ParameterWithoutBufferIsInvalidData)
{
    struct NoBufferCase
    {
        CCreator Create;
        TDWType CType;
        int16_t SqlType;
    };
    // One row for each family of targets, interval, character, integer and exact numeric, because
    // these are separate converter classes and each has to check for the missing buffer.
    const NoBufferCase cases[] = {
        {Class<C_DS, S_MINUTE>(), C_DS, SQL_INTERVAL_MINUTE},
        {Class<C_DAY, TDW_SQL_CHAR>(), C_DAY, SQL_CHAR},
        {Class<C_HOUR, TDW_SQL_SINTEGER>(), C_HOUR, SQL_INTEGER},
        {Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, SQL_NUMERIC},
    };
    for (const NoBufferCase& row : cases)
    {
        IntervalParameter source(row.CType, {1, 2, 3, 4, 5}, 0);
        // Clears the pointer after the parameter was bound and leaves IsNull alone, so the value
        // counts as present but has no address.
        source.Source.Wrapper.Data = nullptr;
        TargetValue target(row.SqlType);
        EXPECT_EQ("ConvInvalidData", Convert(row.Create, source, target).Outcome) << row.SqlType;
    }
}

// ---- NULL ------------------------------------------------------------------------

TEST(CToSqlIntervalConvertersTest, NullSourceSetsOnlyTheNullFlag)
{
    struct NullCase
    {
        CCreator Create;
        TDWType CType;
        int16_t SqlType;
    };
    // clang-format off
    const NullCase cases[] = {
        {Class<C_DS, S_MINUTE>(), C_DS, SQL_INTERVAL_MINUTE},
        {Class<C_DAY, TDW_SQL_CHAR>(), C_DAY, SQL_CHAR},
        {Class<C_DS, TDW_SQL_WCHAR>(), C_DS, SQL_WVARCHAR},
        {Class<C_HOUR, TDW_SQL_SINTEGER>(), C_HOUR, SQL_INTEGER},
        {Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, SQL_NUMERIC},
    };
    // clang-format on
    for (const NullCase& row : cases)
    {
        // The structure holds real values, so a converter that looked at the data before the null
        // flag would store something and change the tag.
        IntervalParameter source(row.CType, {1, 2, 3, 4, 5}, 0);
        source.Source.Wrapper.IsNull = true;
        TargetValue target(row.SqlType);
        // -5 is no valid length, so finding it again after the run shows that a NULL source leaves
        // the length tag alone and changes just the null flag.
        target.Data->SetTag(-5);
        const Converted run = Convert(row.Create, source, target);
        EXPECT_EQ("clean", run.Outcome) << row.SqlType;
        EXPECT_TRUE(run.IsNull) << row.SqlType;
        EXPECT_EQ(-5, run.DataLength) << row.SqlType;
    }
}

// ---- Into interval text ------------------------------------------------------------

class CIntervalTextTest : public ::testing::Test
{
protected:
    // The padding setting is static and outlives a test. Without the reset the last row's choice
    // would carry over into tests that run later in the same process.
    void TearDown() override { ConversionTextSettings::ResetToDefaults(); }
};

// The text depends on the source's precisions, unlike the interval targets, where the target's
// leading precision is checked. Hour 100 is thus refused as InvalidLeadingPrecision at precision 2
// and gives "100" at precision 3.
struct TextCase
{
    const char* Name;
    TDWType CType;
    std::vector<uint32_t> Fields;
    int16_t Sign;
    int64_t LeadingPrecision;
    int16_t FractionalPrecision;
    // Affects the leading field alone: day 3 at precision 2 is written "-3 04:05:06.25" without
    // padding and "-03 04:05:06.25" with it. The lower fields have two digits in both forms, and
    // padding stops at nine digits even for a precision of 12.
    bool Padding;
    const char* Text; // null when refused
    const char* Outcome;
};

// The fraction is treated as a number of nine digits at most and fitted to the precision: at 3
// digits, 5 becomes ".005" and 123456 becomes ".123" without a warning. A precision of 0 or below
// drops the point as well. Shared by the narrow and the wide test, so both encodings have to give
// the same text and the same refusals.
std::vector<TextCase> TextCases()
{
    // clang-format off
    return {
        {"day to second", C_DS, {3, 4, 5, 6, 25}, 1, 2, 2, false, "-3 04:05:06.25", "clean"},
        {"day to second padded", C_DS, {3, 4, 5, 6, 25}, 1, 2, 2, true, "-03 04:05:06.25", "clean"},
        {"no fraction digits", C_DS, {3, 4, 5, 6, 25}, 1, 2, 0, false, "-3 04:05:06", "clean"},
        {"fraction cut to its leading digits", C_SECOND, {1, 123456}, 0, 2, 3, false, "1.123", "clean"},
        {"fraction zero-filled", C_SECOND, {1, 5}, 0, 2, 3, false, "1.005", "clean"},
        {"whole second, precision 6", C_SECOND, {59, 0}, 0, 2, 6, false, "59.000000", "clean"},
        {"negative precision shows no fraction", C_SECOND, {59, 7}, 0, 2, -4, false, "59", "clean"},
        {"precision above 9 shows nine digits", C_SECOND, {1, 5}, 0, 2, 15, false, "1.000000005", "clean"},
        {"year to month", C_YM, {1, 11}, 0, 2, 0, false, "1-11", "clean"},
        {"month 12", C_YM, {1, 12}, 0, 2, 0, false, nullptr, "IntervalFieldOverflow/2"},
        {"day to hour", C_DH, {7, 23}, 0, 2, 0, false, "7 23", "clean"},
        {"hour 24", C_DH, {7, 24}, 0, 2, 0, false, nullptr, "IntervalFieldOverflow/2"},
        {"day to minute", C_DM, {7, 1, 2}, 1, 3, 0, true, "-007 01:02", "clean"},
        {"minute 60", C_DM, {7, 1, 60}, 0, 3, 0, false, nullptr, "IntervalFieldOverflow/2"},
        {"hour to minute", C_HM, {7, 5}, 0, 1, 0, false, "7:05", "clean"},
        {"hour to second", C_HS, {10, 0, 9, 1}, 0, 2, 1, false, "10:00:09.1", "clean"},
        {"minute to second", C_MS, {100, 59, 0}, 0, 3, 2, false, "100:59.00", "clean"},
        {"second 60 in minute to second", C_MS, {1, 60, 0}, 0, 3, 2, false, nullptr, "IntervalFieldOverflow/2"},
        {"fraction above 999999999", C_SECOND, {1, 1000000000}, 0, 2, 6, false, nullptr, "IntervalFieldOverflow/2"},
        {"hour 100, precision 2", C_HOUR, {100}, 0, 2, 0, false, nullptr, "InvalidLeadingPrecision"},
        {"hour 100, precision 3", C_HOUR, {100}, 0, 3, 0, false, "100", "clean"},
        {"month shares the hour class", C_MONTH, {14}, 1, 2, 0, false, "-14", "clean"},
        {"year shares the day class", C_YEAR, {5}, 0, 4, 0, true, "0005", "clean"},
        {"minute", C_MINUTE, {0}, 0, 2, 0, false, "0", "clean"},
        {"leading field above 999999999", C_DAY, {1000000000}, 0, 9, 0, false, nullptr, "IntervalFieldOverflow/2"},
        {"largest leading field, precision 12 padded to nine", C_DAY, {999999999}, 1, 12, 0, true, "-999999999", "clean"},
        {"leading precision 12 pads to nine digits", C_DAY, {5}, 0, 12, 0, true, "000000005", "clean"},
        {"negative leading precision", C_DAY, {5}, 0, -1, 0, false, nullptr, "InvalidLeadingPrecision"},
    };
    // clang-format on
}

// The class each C type gets through the character creator.
CCreator TextClass(TDWType cType, bool wide)
{
    // The target exists just to supply metadata. Its encoding has to be set before the creator is
    // chosen, because the encoding and not the SQL type decides between the narrow and the wide
    // class.
    TargetValue target(wide ? SQL_WCHAR : SQL_CHAR);
    target.Metadata->m_encoding = wide ? ENC_UTF16_LE : ENC_UTF8;
    const CSource probe(OdbcCType(cType));
    return ChooseCToSqlCharCreator(*probe.Wrapper.Metadata, *target.Metadata);
}

TEST_F(CIntervalTextTest, NarrowTextWithTerminator)
{
    for (const TextCase& row : TextCases())
    {
        // Set for each row before the conversion, since the setting stays in force until it is
        // changed again.
        ConversionTextSettings::SetIntervalLeadingFieldPadding(row.Padding);
        IntervalParameter source(row.CType, row.Fields, row.Sign, row.LeadingPrecision,
                                 row.FractionalPrecision);
        TargetValue target(SQL_VARCHAR);
        target.Metadata->m_encoding = ENC_UTF8;
        // A refused row must leave the tag at -5. This differs from interval and numeric targets,
        // whose tag is set to the target's size even when the value is refused.
        target.Data->SetTag(-5);
        const Converted run = Convert(TextClass(row.CType, false), source, target);
        EXPECT_EQ(row.Outcome, run.Outcome) << row.Name;
        EXPECT_FALSE(run.IsNull) << row.Name;
        if (nullptr == row.Text)
        {
            EXPECT_EQ(-5, run.DataLength) << row.Name;
            continue;
        }
        const std::string text(row.Text);
        EXPECT_EQ(static_cast<int64_t>(text.size()), run.DataLength) << row.Name;
        // The terminator is stored but not counted in the tag: "1-11" has the length 4 and five
        // stored bytes. It is added as std::string(1, '\0') because appending the literal "\0"
        // would add nothing.
        EXPECT_EQ(text + std::string(1, '\0'), target.Text()) << row.Name;
    }
}

// The same text as code units of the target's encoding and a zero unit.
TEST_F(CIntervalTextTest, WideTextInTheTargetEncoding)
{
    struct Encoding
    {
        EncodingType Id;
        size_t Width;
        bool BigEndian;
    };
    // The big-endian row fails if units are merely copied in the machine's order on a
    // little-endian host, and the four-byte row fails if the unit width is fixed at two.
    const Encoding encodings[] = {
        {ENC_UTF16_LE, 2, false}, {ENC_UTF16_BE, 2, true}, {ENC_UTF32_LE, 4, false}};
    for (const Encoding& encoding : encodings)
    {
        for (const TextCase& row : TextCases())
        {
            ConversionTextSettings::SetIntervalLeadingFieldPadding(row.Padding);
            IntervalParameter source(row.CType, row.Fields, row.Sign, row.LeadingPrecision,
                                     row.FractionalPrecision);
            TargetValue target(SQL_WVARCHAR);
            target.Metadata->m_encoding = encoding.Id;
            // TextClass chooses the class with UTF-16 LE metadata, while the converter is then
            // created with this target's own encoding. One wide class therefore has to serve all
            // three encodings.
            const Converted run = Convert(TextClass(row.CType, true), source, target);
            const std::string context = std::string(row.Name) + ", width " + std::to_string(encoding.Width);
            EXPECT_EQ(row.Outcome, run.Outcome) << context;
            if (nullptr == row.Text)
            {
                continue;
            }
            const std::string text = std::string(row.Text) + std::string(1, '\0');
            std::vector<unsigned char> expected(text.size() * encoding.Width, 0);
            for (size_t i = 0; i < text.size(); ++i)
            {
                // The texts are plain ASCII, so each unit has one non-zero byte, first for
                // little-endian and last for big-endian. The character '7' is 37 00 in UTF-16 LE
                // and 00 37 in UTF-16 BE, in hexadecimal.
                expected[i * encoding.Width + (encoding.BigEndian ? encoding.Width - 1 : 0)] =
                    static_cast<unsigned char>(text[i]);
            }
            // The tag counts bytes without the zero unit: "1-11" gives 8 at width 2 and 16 at
            // width 4, while the stored bytes are 10 and 20.
            EXPECT_EQ(static_cast<int64_t>((text.size() - 1) * encoding.Width), run.DataLength) << context;
            EXPECT_EQ(expected, target.Bytes()) << context;
        }
    }
}

TEST_F(CIntervalTextTest, CreatorPicksTheClassByTargetEncoding)
{
    const CSource year(SQL_C_INTERVAL_YEAR);
    const CSource month(SQL_C_INTERVAL_MONTH);
    TargetValue narrowWide(SQL_WCHAR);
    // The type and the encoding are set against each other on purpose, a wide type with UTF-8 and
    // a narrow type with UTF-16, so that the choice shows which of the two counts.
    narrowWide.Metadata->m_encoding = ENC_UTF8;
    TargetValue wideNarrow(SQL_CHAR);
    wideNarrow.Metadata->m_encoding = ENC_UTF16_LE;
    // The parentheses around the template call are needed, since the macro would otherwise split
    // its arguments at the comma between C_DAY and TDW_SQL_CHAR.
    EXPECT_EQ((Class<C_DAY, TDW_SQL_CHAR>()),
              ChooseCToSqlCharCreator(*year.Wrapper.Metadata, *narrowWide.Metadata));
    EXPECT_EQ((Class<C_HOUR, TDW_SQL_WCHAR>()),
              ChooseCToSqlCharCreator(*month.Wrapper.Metadata, *wideNarrow.Metadata));
}

// A target that cannot take the text and its terminator gets nothing.
TEST_F(CIntervalTextTest, TargetThatCannotGrowGetsNothing)
{
    // Without padding the value is written "-3 04:05:06.25", which is 14 characters, so with the
    // terminator it needs one more than the cap of 14 set below.
    IntervalParameter source(C_DS, {3, 4, 5, 6, 25}, 1, 2, 2);
    TargetValue metadataOnly(SQL_VARCHAR);
    metadataOnly.Metadata->m_encoding = ENC_UTF8;
    CappedSqlData target(metadataOnly.Metadata.Get(), 14);
    // The steps of Convert are repeated here because it takes a TargetValue, whereas this target
    // is a CappedSqlData that borrows its metadata from metadataOnly.
    AutoPtr<ICToSqlConverter> converter =
        Class<C_DS, TDW_SQL_CHAR>()(*source.Source.Wrapper.Metadata, *metadataOnly.Metadata);
    AutoPtr<ConversionResult> result(converter->ConvertFromC(source.Source.Wrapper, target));
    EXPECT_EQ("NumericValOutOfRange/2", Outcome(result.Get()));
    EXPECT_EQ(14, target.GetTag());
    EXPECT_TRUE(target.GuardIntact());
    // The first byte still holds the fill, so the text was not written in part before the lack of
    // room was noticed.
    EXPECT_EQ(0xEE, static_cast<unsigned char*>(target.GetBuffer())[0]);
}

// ---- Single-field intervals into numbers ----------------------------------------------

struct IntegerCase
{
    // Signed and unsigned rows share the same SQL type id, such as SQL_TINYINT, and differ by the
    // class in Create, which alone decides the range.
    const char* Name;
    CCreator Create;
    TDWType CType;
    int16_t SqlType;
    uint32_t Value;
    // For unsigned targets the sign is enough to refuse: a zero with sign 1 gives
    // NumericValOutOfRange/1. Signed targets accept one more on the negative side, so 128 with
    // sign 1 fits a tinyint as -128 while 128 with sign 0 does not.
    int16_t Sign;
    int64_t Expected; // the stored value when in range
    const char* Outcome;
};

TEST(CToSqlIntervalConvertersTest, SingleFieldIntoEveryIntegerWidth)
{
    // clang-format off
    const IntegerCase cases[] = {
        {"day -128 to tinyint", Class<C_DAY, TDW_SQL_STINYINT>(), C_DAY, SQL_TINYINT, 128, 1, -128, "clean"},
        {"day -129 to tinyint", Class<C_DAY, TDW_SQL_STINYINT>(), C_DAY, SQL_TINYINT, 129, 1, 0, "NumericValOutOfRange/1"},
        {"day 127 to tinyint", Class<C_DAY, TDW_SQL_STINYINT>(), C_DAY, SQL_TINYINT, 127, 0, 127, "clean"},
        {"day 128 to tinyint", Class<C_DAY, TDW_SQL_STINYINT>(), C_DAY, SQL_TINYINT, 128, 0, 0, "NumericValOutOfRange/0"},
        {"year -0 to unsigned tinyint", Class<C_DAY, TDW_SQL_UTINYINT>(), C_YEAR, SQL_TINYINT, 0, 1, 0, "NumericValOutOfRange/1"},
        {"year 255 to unsigned tinyint", Class<C_DAY, TDW_SQL_UTINYINT>(), C_YEAR, SQL_TINYINT, 255, 0, 255, "clean"},
        {"year 256 to unsigned tinyint", Class<C_DAY, TDW_SQL_UTINYINT>(), C_YEAR, SQL_TINYINT, 256, 0, 0, "NumericValOutOfRange/0"},
        {"hour -32768 to smallint", Class<C_HOUR, TDW_SQL_SSMALLINT>(), C_HOUR, SQL_SMALLINT, 32768, 1, -32768, "clean"},
        {"hour -32769 to smallint", Class<C_HOUR, TDW_SQL_SSMALLINT>(), C_HOUR, SQL_SMALLINT, 32769, 1, 0, "NumericValOutOfRange/1"},
        {"month 32768 to smallint", Class<C_HOUR, TDW_SQL_SSMALLINT>(), C_MONTH, SQL_SMALLINT, 32768, 0, 0, "NumericValOutOfRange/0"},
        {"month 65535 to unsigned smallint", Class<C_HOUR, TDW_SQL_USMALLINT>(), C_MONTH, SQL_SMALLINT, 65535, 0, 65535, "clean"},
        {"hour 65536 to unsigned smallint", Class<C_HOUR, TDW_SQL_USMALLINT>(), C_HOUR, SQL_SMALLINT, 65536, 0, 0, "NumericValOutOfRange/0"},
        {"hour -1 to unsigned smallint", Class<C_HOUR, TDW_SQL_USMALLINT>(), C_HOUR, SQL_SMALLINT, 1, 1, 0, "NumericValOutOfRange/1"},
        {"minute -2147483648 to integer", Class<C_MINUTE, TDW_SQL_SINTEGER>(), C_MINUTE, SQL_INTEGER, 2147483648u, 1, -2147483648LL, "clean"},
        {"minute -2147483649 to integer", Class<C_MINUTE, TDW_SQL_SINTEGER>(), C_MINUTE, SQL_INTEGER, 2147483649u, 1, 0, "NumericValOutOfRange/1"},
        {"minute 2147483648 to integer", Class<C_MINUTE, TDW_SQL_SINTEGER>(), C_MINUTE, SQL_INTEGER, 2147483648u, 0, 0, "NumericValOutOfRange/0"},
        {"minute 4294967295 to unsigned integer", Class<C_MINUTE, TDW_SQL_UINTEGER>(), C_MINUTE, SQL_INTEGER, 4294967295u, 0, 4294967295LL, "clean"},
        {"minute -1 to unsigned integer", Class<C_MINUTE, TDW_SQL_UINTEGER>(), C_MINUTE, SQL_INTEGER, 1, 1, 0, "NumericValOutOfRange/1"},
        {"minute 4294967295 to bigint", Class<C_MINUTE, TDW_SQL_SBIGINT>(), C_MINUTE, SQL_BIGINT, 4294967295u, 0, 4294967295LL, "clean"},
        {"minute -4294967295 to bigint", Class<C_MINUTE, TDW_SQL_SBIGINT>(), C_MINUTE, SQL_BIGINT, 4294967295u, 1, -4294967295LL, "clean"},
        {"second 7.999999 to integer: fraction ignored", Class<C_SECOND, TDW_SQL_SINTEGER>(), C_SECOND, SQL_INTEGER, 7, 0, 7, "clean"},
        {"second 9 to unsigned bigint", Class<C_SECOND, TDW_SQL_UBIGINT>(), C_SECOND, SQL_BIGINT, 9, 0, 9, "clean"},
        {"second -0 to unsigned bigint", Class<C_SECOND, TDW_SQL_UBIGINT>(), C_SECOND, SQL_BIGINT, 0, 1, 0, "NumericValOutOfRange/1"},
        {"second -300 to tinyint", Class<C_SECOND, TDW_SQL_STINYINT>(), C_SECOND, SQL_TINYINT, 300, 1, 0, "NumericValOutOfRange/1"},
    };
    // clang-format on
    for (const IntegerCase& row : cases)
    {
        // The second entry is a fraction of .999999, which just the C_SECOND rows pick up. Those
        // rows expect the whole seconds with no warning, so 7.999999 becomes 7.
        IntervalParameter source(row.CType, {row.Value, 999999}, row.Sign);
        TargetValue target(row.SqlType);
        // Read before the conversion, so the expected size does not depend on what the converter
        // does to the target.
        const size_t width = target.Data->GetLength();
        std::memset(target.Data->GetBuffer(), 0xEE, width);
        const Converted run = Convert(row.Create, source, target);
        EXPECT_EQ(row.Outcome, run.Outcome) << row.Name;
        EXPECT_EQ(static_cast<int64_t>(width), run.DataLength) << row.Name;
        // Starts from the fill pattern, so a refused row expects an untouched buffer although its
        // tag is still the full width.
        std::vector<unsigned char> expected(width, 0xEE);
        if (std::string("clean") == row.Outcome)
        {
            // Copies the first bytes of the 64-bit value, which are its low-order ones on a
            // little-endian host. For -128 into one byte this gives 0x80.
            std::memcpy(expected.data(), &row.Expected, width);
        }
        EXPECT_EQ(expected, target.Bytes()) << row.Name;
    }
}

// For seconds the target's precision and scale matter: 12.5 at scale 2 is stored as 1250, which
// fits a precision of 10 but not of 3. The other kinds are whole numbers and skip that check, so
// day -5 is stored even at precision 1 and scale 1.
struct NumericCase
{
    const char* Name;
    CCreator Create;
    TDWType CType;
    std::vector<uint32_t> Fields;
    int16_t Sign;
    int16_t SourcePrecision;
    int16_t Precision;
    // The scale may exceed the precision, as the precision counts the digits of the scaled number:
    // 0.005 at scale 4 is 50, and its two digits fit a precision of 2. At scale 30 the scaled
    // value no longer fits 64 bits, so that row needs wider arithmetic.
    int16_t Scale;
    const char* Expected; // the value's text; null when nothing is stored
    const char* Outcome;
};

TEST(CToSqlIntervalConvertersTest, SingleFieldIntoNumeric)
{
    // clang-format off
    const NumericCase cases[] = {
        {"hour 70000", Class<C_HOUR, TDW_SQL_NUMERIC>(), C_HOUR, {70000}, 0, 0, 5, 0, "70000", "clean"},
        {"day -5, no precision check", Class<C_DAY, TDW_SQL_NUMERIC>(), C_DAY, {5}, 1, 0, 1, 1, "-5", "clean"},
        {"minute 4294967295", Class<C_MINUTE, TDW_SQL_NUMERIC>(), C_MINUTE, {4294967295u}, 0, 0, 10, 0, "4294967295", "clean"},
        {"second 12.5 to (10,2)", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {12, 5}, 0, 1, 10, 2, "12.50", "clean"},
        {"second -12.5 to (10,2)", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {12, 5}, 1, 1, 10, 2, "-12.50", "clean"},
        {"second 12.5 to (3,2)", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {12, 5}, 0, 1, 3, 2, nullptr, "NumericValOutOfRange/0"},
        {"second -12.5 to (3,2)", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {12, 5}, 1, 1, 3, 2, nullptr, "NumericValOutOfRange/1"},
        {"six fraction digits to scale 2", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {1, 500000}, 0, 6, 10, 2, nullptr, "NumericValOutOfRange/2"},
        {"scale 0", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {5, 0}, 0, 6, 10, 0, nullptr, "NumericValOutOfRange/2"},
        {"low digits dropped", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {1, 5}, 0, 6, 10, 2, "1.00", "clean"},
        {"second above 999999999", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {1000000000, 0}, 0, 6, 38, 9, nullptr, "IntervalFieldOverflow/2"},
        {"fraction above 999999999", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {1, 1000000000}, 0, 6, 38, 12, nullptr, "IntervalFieldOverflow/2"},
        // Scales past the 64-bit powers stay exact.
        {"scale 30", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {999999999, 999999}, 0, 6, 40, 30, "999999999.999999000000000000000000000000", "clean"},
        {"scale beyond the record", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {1, 5}, 1, 6, 9000, 8500, nullptr, "NumericValOutOfRange/1"},
        {"scale above the precision", Class<C_SECOND, TDW_SQL_NUMERIC>(), C_SECOND, {0, 5}, 0, 3, 2, 4, "0.0050", "clean"},
    };
    // clang-format on
    for (const NumericCase& row : cases)
    {
        IntervalParameter source(row.CType, row.Fields, row.Sign, 2, row.SourcePrecision);
        TargetValue target(SQL_NUMERIC);
        target.Metadata->m_precision = row.Precision;
        target.Metadata->m_scale = row.Scale;
        std::memset(target.Data->GetBuffer(), 0xEE, sizeof(TDWExactNumericType));
        const Converted run = Convert(row.Create, source, target);
        EXPECT_EQ(row.Outcome, run.Outcome) << row.Name;
        // The tag is the size of the numeric record in refused rows too, while the bytes below
        // must then be unchanged.
        EXPECT_EQ(static_cast<int64_t>(sizeof(TDWExactNumericType)), run.DataLength) << row.Name;
        if (nullptr == row.Expected)
        {
            EXPECT_EQ(std::vector<unsigned char>(sizeof(TDWExactNumericType), 0xEE), target.Bytes())
                << row.Name;
            continue;
        }
        // The value is read back as a numeric and compared as text, which covers the exponent as
        // well: 12.5 at scale 2 has to show as "12.50".
        const TDWExactNumericType stored = target.Read<TDWExactNumericType>();
        std::string text;
        stored.ToString(text, true);
        EXPECT_EQ(row.Expected, text) << row.Name;
        // Minimal form: the top word a pure sign word, the one below it more than sign.
        ASSERT_GE(stored.WordCount, 2) << row.Name;
        const uint16_t top = stored.Words[stored.WordCount - 1];
        EXPECT_TRUE((0 == top) || (0xFFFF == top)) << row.Name;
        // An equal word below the top one would be redundant sign extension. 4294967295 takes the
        // words FFFF, FFFF and 0, where the 0 is needed to keep the value positive. Two words are
        // the least count, so a two-word number such as zero may repeat its sign word.
        EXPECT_TRUE((2 == stored.WordCount) || (top != stored.Words[stored.WordCount - 2])) << row.Name;
    }
}

// Pins the stored words, lowest first: 70000 is 1 * 65536 + 4464, followed by a zero word for the
// positive sign. A text comparison alone would not show the word order.
TEST(CToSqlIntervalConvertersTest, NumericWordsOfHour70000)
{
    IntervalParameter source(C_HOUR, {70000}, 0);
    TargetValue target(SQL_DECIMAL);
    EXPECT_EQ("clean", Convert(Class<C_HOUR, TDW_SQL_NUMERIC>(), source, target).Outcome);
    const TDWExactNumericType stored = target.Read<TDWExactNumericType>();
    EXPECT_EQ(0, stored.IsInvalid);
    EXPECT_EQ(0, stored.Exponent);
    ASSERT_EQ(3, stored.WordCount);
    EXPECT_EQ(4464, stored.Words[0]);
    EXPECT_EQ(1, stored.Words[1]);
    EXPECT_EQ(0, stored.Words[2]);
}

// ---- Multi-field intervals into numbers ------------------------------------------------

TEST(CToSqlIntervalConvertersTest, MultiFieldIntervalsAreRefusedAsNumbers)
{
    // One class made for S_DH serves all seven multi-field C types. Storing Create in a CCreator
    // takes the form with C type metadata for the source; the next test calls it with SQL metadata
    // on both sides.
    struct RefusalCase
    {
        CCreator Create;
        int16_t SqlType;
        int64_t DataLength;
    };
    // clang-format off
    const RefusalCase cases[] = {
        {&SqlToSqlConverter<S_DH, TDW_SQL_STINYINT>::Create, SQL_TINYINT, 1},
        {&SqlToSqlConverter<S_DH, TDW_SQL_SSMALLINT>::Create, SQL_SMALLINT, 2},
        {&SqlToSqlConverter<S_DH, TDW_SQL_SINTEGER>::Create, SQL_INTEGER, 4},
        {&SqlToSqlConverter<S_DH, TDW_SQL_SBIGINT>::Create, SQL_BIGINT, 8},
        {&SqlToSqlConverter<S_DH, TDW_SQL_NUMERIC>::Create, SQL_DECIMAL, 38},
    };
    // clang-format on
    const TDWType sources[] = {C_DH, C_DM, C_DS, C_HM, C_HS, C_MS, C_YM};
    for (const RefusalCase& row : cases)
    {
        for (const TDWType cType : sources)
        {
            // A NULL source is refused as well, unlike the other conversions, which report "clean"
            // and set the null flag.
            for (const bool isNull : {false, true})
            {
                IntervalParameter source(cType, {1, 2, 3, 4, 5}, 0);
                source.Source.Wrapper.IsNull = isNull;
                TargetValue target(row.SqlType);
                // Presets the target's flag to the opposite of the source's, so that a converter
                // that copied or cleared it would be noticed in one of the two runs.
                target.Data->SetNull(!isNull);
                std::memset(target.Data->GetBuffer(), 0xEE, target.Data->GetLength());
                // The snapshot is taken after the fill and compared after the run, so it proves
                // that a refusal writes no bytes although the length tag is set.
                const std::vector<unsigned char> before = target.Bytes();
                const Converted run = Convert(row.Create, source, target);
                EXPECT_EQ("InvalidMultiFieldIntervalConversion", run.Outcome) << row.SqlType;
                EXPECT_EQ(row.DataLength, run.DataLength) << row.SqlType;
                EXPECT_EQ(!isNull, run.IsNull) << row.SqlType; // the null flag is not touched
                EXPECT_EQ(before, target.Bytes()) << row.SqlType;
            }
        }
    }
}

TEST(CToSqlIntervalConvertersTest, MultiFieldRefusalAlsoServesSqlSources)
{
    TargetValue source(SQL_INTERVAL_DAY_TO_HOUR);
    TargetValue target(SQL_INTEGER);
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<S_DH, TDW_SQL_SINTEGER>::Create(*source.Metadata, *target.Metadata);
    ASSERT_FALSE(converter.IsNull());
    // The source is NULL and still gets the refusal, so the kind of the conversion counts before
    // the value. A converter that returned early on NULL would report "clean" here.
    source.Data->SetNull(true);
    AutoPtr<ConversionResult> result(converter->Convert(*source.Data, *target.Data));
    EXPECT_EQ("InvalidMultiFieldIntervalConversion", Outcome(result.Get()));
    // The tag takes the four bytes of an SQL_INTEGER even though the conversion is refused, in
    // line with the refusals for C sources.
    EXPECT_EQ(4, target.Data->GetTag());
}

} // namespace
