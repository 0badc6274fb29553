/*
 * Parses character values into the thirteen C interval kinds and checks the resulting structure
 * byte by byte. A table pairs each kind with its narrow and wide converter functions, and the main
 * test sends the same text through both, expecting equal results. The support function PointAt
 * prepares the buffer before a conversion, so failed conversions can be recognised by the 0xAB
 * bytes still in place. The second test takes the same table through NULL, a character above
 * Latin-1 and a missing buffer.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterIntervalConverters.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "tests/Support/TypedDataWrapper/Conversions/CharacterConversionTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::CharacterConversionTest;

namespace {

using RunFunction = ConversionResult* (*)(CharacterSource&, CDataWrapper&);

// One row per C interval kind: its table id, its ODBC code, the number expected in the structure's
// type field, and the converters from narrow and wide text.
struct IntervalClasses
{
    TDWType m_target;
    int16_t m_cType;
    int32_t m_kind;
    RunFunction m_narrow;
    RunFunction m_wide;
};

// Instantiates both converters for one target, so that a row cannot pair a narrow function with
// the wide function of another kind.
template <TDWType TARGET> constexpr IntervalClasses Classes(int16_t cType, int32_t kind)
{
    return {TARGET, cType, kind, &RunConverter<TDW_SQL_CHAR, TARGET>, &RunConverter<TDW_SQL_WCHAR, TARGET>};
}

const IntervalClasses TARGETS[] = {
    Classes<TDW_C_INTERVAL_YEAR>(SQL_C_INTERVAL_YEAR, C_IS_YEAR),
    Classes<TDW_C_INTERVAL_MONTH>(SQL_C_INTERVAL_MONTH, C_IS_MONTH),
    Classes<TDW_C_INTERVAL_YEAR_TO_MONTH>(SQL_C_INTERVAL_YEAR_TO_MONTH, C_IS_YEAR_TO_MONTH),
    Classes<TDW_C_INTERVAL_DAY>(SQL_C_INTERVAL_DAY, C_IS_DAY),
    Classes<TDW_C_INTERVAL_HOUR>(SQL_C_INTERVAL_HOUR, C_IS_HOUR),
    Classes<TDW_C_INTERVAL_MINUTE>(SQL_C_INTERVAL_MINUTE, C_IS_MINUTE),
    Classes<TDW_C_INTERVAL_SECOND>(SQL_C_INTERVAL_SECOND, C_IS_SECOND),
    Classes<TDW_C_INTERVAL_DAY_TO_HOUR>(SQL_C_INTERVAL_DAY_TO_HOUR, C_IS_DAY_TO_HOUR),
    Classes<TDW_C_INTERVAL_DAY_TO_MINUTE>(SQL_C_INTERVAL_DAY_TO_MINUTE, C_IS_DAY_TO_MINUTE),
    Classes<TDW_C_INTERVAL_DAY_TO_SECOND>(SQL_C_INTERVAL_DAY_TO_SECOND, C_IS_DAY_TO_SECOND),
    Classes<TDW_C_INTERVAL_HOUR_TO_MINUTE>(SQL_C_INTERVAL_HOUR_TO_MINUTE, C_IS_HOUR_TO_MINUTE),
    Classes<TDW_C_INTERVAL_HOUR_TO_SECOND>(SQL_C_INTERVAL_HOUR_TO_SECOND, C_IS_HOUR_TO_SECOND),
    Classes<TDW_C_INTERVAL_MINUTE_TO_SECOND>(SQL_C_INTERVAL_MINUTE_TO_SECOND, C_IS_MINUTE_TO_SECOND),
};

const IntervalClasses& ClassesOf(TDWType target)
{
    for (const IntervalClasses& classes : TARGETS)
    {
        if (classes.m_target == target)
        {
            return classes;
        }
    }
    // A non-fatal failure is recorded and the first row returned, because the function has to
    // return a reference to a real entry. The test goes on but is already marked as failed.
    ADD_FAILURE() << "no classes for " << target;
    return TARGETS[0];
}

// Four marker bytes read as one field. It stands in rows where nothing is written; those rows are
// checked through the raw buffer, not through these values.
constexpr uint32_t U = 0xABABABABu;

// The application's SQL_INTERVAL_STRUCT, read from the bytes the converter wrote.
CIntervalStruct ReadInterval(const char* bytes)
{
    CIntervalStruct interval;
    // Copied out because a plain char array need not be aligned for the structure.
    std::memcpy(&interval, bytes, sizeof(interval));
    return interval;
}

} // namespace

// The precisions come from the C type description, as the application sets them.
TEST(SqlToCCharacterIntervalConvertersTest, NarrowAndWideTextIntoEveryKind)
{
    // Fields above or below the target's range are folded in: "1 12" as hours is 24+12=36, and
    // "1-11" as months is 12+11=23. "1:30:00" as seconds is 5400, which fits leading precision 9
    // but overflows 2. In "1 25:61:61" the carry runs upwards: 61 seconds give 1 minute 1, 62
    // minutes give 1 hour 2, 26 hours give 1 day 2, hence {2, 2, 2, 1}. Trailing blanks are
    // accepted, a leading blank is not.
    const struct
    {
        TDWType m_target;
        std::string m_text;
        int64_t m_leadingPrecision;
        // Digits kept of the fraction, which also sets its unit: with 3, "1.5" gives 500 and
        // "1.12345" gives 123. "1.00012" gives 0 and is still reported as truncated, since
        // non-zero digits were lost.
        int16_t m_fractionalPrecision;
        Expected m_expected;
        int16_t m_sign; // -1 when nothing is written
        // Slots in structure order: day or year, hour or month, minute, second, fraction. A month
        // count therefore sits in slot 1 with slot 0 at zero.
        uint32_t m_fields[5];
    } cases[] = {
        {TDW_C_INTERVAL_DAY, "5", 2, 6, CLEAN, 0, {5, 0, 0, 0, 0}},
        {TDW_C_INTERVAL_DAY, "-5  ", 2, 6, CLEAN, 1, {5, 0, 0, 0, 0}},
        {TDW_C_INTERVAL_DAY, " 5", 2, 6, INVALID, -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_DAY, "", 2, 6, INVALID, -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_DAY, "36:00", 2, 6, INVALID, -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_DAY, "123", 2, 6, FieldOverflow(0), -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_DAY, "-123", 2, 6, FieldOverflow(1), -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_DAY, "123 05", 2, 6, FractionalTrunc(1), 0, {123, 0, 0, 0, 0}},
        {TDW_C_INTERVAL_HOUR, "1 12", 2, 6, CLEAN, 0, {0, 36, 0, 0, 0}},
        {TDW_C_INTERVAL_HOUR, "5:", 2, 6, INVALID, -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_MINUTE, "-1:30:30", 3, 6, FractionalTrunc(0), 1, {0, 0, 90, 0, 0}},
        {TDW_C_INTERVAL_SECOND, "1:30", 9, 6, CLEAN, 0, {0, 0, 0, 90, 0}},
        {TDW_C_INTERVAL_SECOND, "1:30:00", 9, 6, CLEAN, 0, {0, 0, 0, 5400, 0}},
        {TDW_C_INTERVAL_SECOND, "1:30:00", 2, 6, FieldOverflow(0), -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_SECOND, "1.5", 2, 3, CLEAN, 0, {0, 0, 0, 1, 500}},
        {TDW_C_INTERVAL_SECOND, "1.12345", 2, 3, FractionalTrunc(1), 0, {0, 0, 0, 1, 123}},
        {TDW_C_INTERVAL_SECOND, "1.00012", 2, 3, FractionalTrunc(1), 0, {0, 0, 0, 1, 0}},
        {TDW_C_INTERVAL_SECOND, "1.1234567890", 2, 3, FieldOverflow(2), -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_SECOND, ".5", 2, 3, INVALID, -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_MINUTE_TO_SECOND, "1:30", 2, 6, CLEAN, 0, {0, 0, 1, 30, 0}},
        {TDW_C_INTERVAL_HOUR_TO_SECOND, "-2", 2, 6, CLEAN, 1, {0, 2, 0, 0, 0}},
        {TDW_C_INTERVAL_DAY_TO_SECOND, "1 25:61:61", 2, 6, CLEAN, 0, {2, 2, 2, 1, 0}},
        {TDW_C_INTERVAL_DAY_TO_SECOND,
         "1 02:03:04.1234567",
         2,
         6,
         FractionalTrunc(1),
         0,
         {1, 2, 3, 4, 123456}},
        {TDW_C_INTERVAL_DAY_TO_SECOND, "1 123:00:00", 2, 6, INVALID, -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_DAY_TO_HOUR, "1 23", 2, 6, CLEAN, 0, {1, 23, 0, 0, 0}},
        {TDW_C_INTERVAL_DAY_TO_MINUTE, "1 23:59", 2, 6, CLEAN, 0, {1, 23, 59, 0, 0}},
        {TDW_C_INTERVAL_HOUR_TO_MINUTE, "90", 2, 6, CLEAN, 0, {0, 90, 0, 0, 0}},
        {TDW_C_INTERVAL_MONTH, "1-11", 2, 6, CLEAN, 0, {0, 23, 0, 0, 0}},
        {TDW_C_INTERVAL_MONTH, "1-12", 2, 6, INVALID, -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_YEAR, "2-6", 2, 6, FractionalTrunc(1), 0, {2, 0, 0, 0, 0}},
        {TDW_C_INTERVAL_YEAR, "1234567890", 9, 6, FieldOverflow(0), -1, {U, U, U, U, U}},
        {TDW_C_INTERVAL_YEAR_TO_MONTH, "7", 2, 6, CLEAN, 0, {7, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        for (bool wide : {false, true})
        {
            const IntervalClasses& classes = ClassesOf(c.m_target);
            const std::string context = std::string(wide ? "wide" : "narrow") + " kind " +
                                        std::to_string(classes.m_kind) + " '" + c.m_text + "'";
            CharacterSource source(wide);
            // The texts are ASCII, so widening char by char gives correct UTF-16 units.
            source.SetBytes(wide ? Utf16Le(std::u16string(c.m_text.begin(), c.m_text.end())) : c.m_text);
            CDataWrapper target(classes.m_cType);
            // The leading precision travels in m_length and the fractional one in m_precision;
            // both must be set before the conversion reads them.
            target.Metadata->m_length = c.m_leadingPrecision;
            target.Metadata->m_precision = c.m_fractionalPrecision;
            // The structure takes 28 bytes; the 4 bytes behind it keep the marker and reveal a
            // write past its end.
            char buffer[32];
            PointAt(target, buffer, sizeof(buffer));
            ExpectResult((wide ? classes.m_wide : classes.m_narrow)(source, target), c.m_expected, context);
            EXPECT_FALSE(target.IsNull) << context;
            // The size of the structure is reported for failing text too, so it cannot be used to
            // tell success from failure.
            EXPECT_EQ(28, target.OutputLength) << context;
            const CIntervalStruct written = ReadInterval(buffer);
            // Rejected text must leave the buffer as it was, with no half-filled structure, so all
            // 32 bytes are compared and the field checks are skipped.
            if (c.m_sign < 0)
            {
                EXPECT_EQ(std::string(sizeof(buffer), '\xAB'), std::string(buffer, sizeof(buffer)))
                    << context;
                continue;
            }
            // The type takes bytes 0 to 3 and the sign bytes 4 and 5; two padding bytes follow,
            // and the five 4-byte fields start at offset 8, which adds up to 28.
            EXPECT_EQ(classes.m_kind, written.IntervalType) << context;
            EXPECT_EQ(c.m_sign, written.IntervalSign) << context;
            // The whole structure is written: the other kinds' fields and the
            // padding are 0.
            EXPECT_EQ(std::string(2, '\0'), std::string(buffer + 6, 2)) << context << ": padding";
            for (int i = 0; i < 5; ++i)
            {
                EXPECT_EQ(c.m_fields[i], written.Value.Fields[i]) << context << " slot " << i;
            }
            EXPECT_EQ(std::string(4, '\xAB'), std::string(buffer + 28, 4))
                << context << ": past the structure";
        }
    }
}

// Repeats three outcomes that do not depend on the kind for each row of the table, using one
// target per kind for the three conversions in turn.
TEST(SqlToCCharacterIntervalConvertersTest, NullNoBufferAndWideTextAboveLatin1)
{
    for (const IntervalClasses& classes : TARGETS)
    {
        const std::string context = "kind " + std::to_string(classes.m_kind);
        char buffer[28];

        CharacterSource nullSource(false);
        nullSource.SetNull();
        CDataWrapper target(classes.m_cType);
        PointAt(target, buffer, sizeof(buffer));
        ExpectResult(classes.m_narrow(nullSource, target), CLEAN, context + " NULL");
        EXPECT_TRUE(target.IsNull) << context;
        // A NULL value sets the flag and leaves the length alone, so the placeholder from before
        // the conversion is still there.
        EXPECT_EQ(-99, target.OutputLength) << context;

        CharacterSource wideSource(true);
        // U+00FF is the last code point of Latin-1 and U+0100 the first beyond it, so the text
        // crosses that border within one value.
        wideSource.SetBytes(Utf16Le(u"1\u00ff\u0100"));
        // Prepared again, so the comparison with the marker below applies to this conversion and
        // not to the one before.
        PointAt(target, buffer, sizeof(buffer));
        ExpectResult(classes.m_wide(wideSource, target), INVALID, context + " U+0100");
        EXPECT_EQ(28, target.OutputLength) << context;
        EXPECT_EQ(std::string(sizeof(buffer), '\xAB'), std::string(buffer, sizeof(buffer))) << context;

        CharacterSource bad(false);
        bad.SetBytes("x");
        // Both the flag and the pointer are cleared. The text is still parsed, so "x" is reported
        // as invalid although there is nowhere to write a result.
        target.HasBuffer = false;
        target.Data = nullptr;
        ExpectResult(classes.m_narrow(bad, target), INVALID, context + " no buffer");
        EXPECT_EQ(28, target.OutputLength) << context;
    }
}
