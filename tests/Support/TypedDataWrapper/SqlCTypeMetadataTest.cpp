/*
 * Pins the metadata that the factory produces for C type codes, and the errors for codes it cannot
 * serve. A table holds the expected defaults; one test checks new metadata against it, and another
 * uses its codes to check that a wrapper retyped in place ends up equal to new metadata. Further
 * tests cover the effective length, custom codes, validation and field access. The results depend
 * on process-wide state, namely two encodings and the installed utilities object, so the fixture
 * saves and restores the encodings and the custom-code test puts the default utilities back
 * itself.
 */
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/BadTypeMetadataException.h"
#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

namespace Orvel {
namespace Support {
namespace {

// Goes through the shared factory, so a code it rejects throws out of this helper; the tests of
// unknown codes rely on that.
AutoPtr<SqlCTypeMetadata> Make(int16_t cType)
{
    return SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(cType);
}

// Defaults expected right after creation, before a caller sets anything. Flags not listed in
// m_flags are expected to be false.
struct ExpectedCType
{
    int16_t m_code;
    // Several codes can share one id: SQL_C_LONG and SQL_C_SLONG both give TDW_C_SLONG, and
    // SQL_C_DATE gives TDW_C_TYPE_DATE.
    TDWType m_id;
    // Size of the C value in bytes, or 0 where the caller's buffer decides. A timestamp takes six
    // 2-byte fields and a 4-byte fraction, 6 * 2 + 4 = 16.
    int64_t m_fixedOctetLength;
    bool m_isFixedLength;
    int64_t m_length;
    int16_t m_precision;
    // Fractional second digits: 6 for timestamps and for intervals that end in seconds, 0 in the
    // other rows.
    int16_t m_scale;
    // Base in which the precision counts: 10 for SQL_C_NUMERIC with its 38 digits, 2 for the
    // floating types with 24 and 53 bits, 0 where it has no meaning.
    int32_t m_radix;
    const char* m_flags; // A approx, B binary, C character, D datetime, E exact, I integer, V interval,
                         // T time or timestamp, W wide
};

// clang-format off
const ExpectedCType EXPECTED_C_TYPES[] = {
    { SQL_C_CHAR, TDW_C_CHAR, 0, false, 1, 1, 0, 0, "C" },
    { SQL_C_WCHAR, TDW_C_WCHAR, 0, false, 0, 0, 0, 0, "W" },
    { SQL_C_BINARY, TDW_C_BINARY, 0, false, 1, 1, 0, 0, "B" },
    { SQL_C_BIT, TDW_C_BIT, 1, true, 0, 0, 0, 0, "" },
    { SQL_C_NUMERIC, TDW_C_NUMERIC, 19, true, 38, 38, 0, 10, "E" },
    { SQL_C_TINYINT, TDW_C_STINYINT, 1, true, 0, 0, 0, 0, "I" },
    { SQL_C_STINYINT, TDW_C_STINYINT, 1, true, 0, 0, 0, 0, "I" },
    { SQL_C_UTINYINT, TDW_C_UTINYINT, 1, true, 0, 0, 0, 0, "I" },
    { SQL_C_SHORT, TDW_C_SSHORT, 2, true, 0, 0, 0, 0, "I" },
    { SQL_C_SSHORT, TDW_C_SSHORT, 2, true, 0, 0, 0, 0, "I" },
    { SQL_C_USHORT, TDW_C_USHORT, 2, true, 0, 0, 0, 0, "I" },
    { SQL_C_LONG, TDW_C_SLONG, 4, true, 0, 0, 0, 0, "I" },
    { SQL_C_SLONG, TDW_C_SLONG, 4, true, 0, 0, 0, 0, "I" },
    { SQL_C_ULONG, TDW_C_ULONG, 4, true, 0, 0, 0, 0, "I" },
    { SQL_C_SBIGINT, TDW_C_SBIGINT, 8, true, 0, 0, 0, 0, "I" },
    { SQL_C_UBIGINT, TDW_C_UBIGINT, 8, true, 0, 0, 0, 0, "I" },
    { SQL_C_FLOAT, TDW_C_FLOAT, 4, true, 24, 24, 0, 2, "A" },
    { SQL_C_DOUBLE, TDW_C_DOUBLE, 8, true, 53, 53, 0, 2, "A" },
    { SQL_C_DATE, TDW_C_TYPE_DATE, 6, true, 0, 0, 0, 0, "D" },
    { SQL_C_TYPE_DATE, TDW_C_TYPE_DATE, 6, true, 0, 0, 0, 0, "D" },
    { SQL_C_TIME, TDW_C_TYPE_TIME, 6, true, 0, 0, 0, 0, "DT" },
    { SQL_C_TYPE_TIME, TDW_C_TYPE_TIME, 6, true, 0, 0, 0, 0, "DT" },
    { SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, 16, true, 0, 6, 6, 0, "DT" },
    { SQL_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, 16, true, 0, 6, 6, 0, "DT" },
    { SQL_C_GUID, TDW_C_GUID, 16, true, 16, 16, 0, 0, "" },
    { SQL_C_DEFAULT, TDW_C_DEFAULT, 0, false, 0, 0, 0, 0, "" },
    { SQL_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR, 28, true, 2, 0, 0, 0, "V" },
    { SQL_C_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH, 28, true, 2, 0, 0, 0, "V" },
    { SQL_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY, 28, true, 2, 0, 0, 0, "V" },
    { SQL_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR, 28, true, 2, 0, 0, 0, "V" },
    { SQL_C_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE, 28, true, 2, 0, 0, 0, "V" },
    { SQL_C_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND, 28, true, 2, 6, 6, 0, "V" },
    { SQL_C_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH, 28, true, 2, 0, 0, 0, "V" },
    { SQL_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR, 28, true, 2, 0, 0, 0, "V" },
    { SQL_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_MINUTE, 28, true, 2, 0, 0, 0, "V" },
    { SQL_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND, 28, true, 2, 6, 6, 0, "V" },
    { SQL_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE, 28, true, 2, 0, 0, 0, "V" },
    { SQL_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_SECOND, 28, true, 2, 6, 6, 0, "V" },
    { SQL_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND, 28, true, 2, 6, 6, 0, "V" },
};
// clang-format on

bool Has(const char* flags, char c)
{
    // Some rows have an empty flag string, which gives false for all letters looked up here.
    return nullptr != std::strchr(flags, c);
}

// Fixes the two class-wide encodings apart so that the test sees which one was taken.
class SqlCTypeMetadataTest : public ::testing::Test
{
protected:
    // The old values must be read before they are overwritten, or TearDown would restore the
    // test's own settings.
    void SetUp() override
    {
        m_ansi = orvel_wstring::GetAnsiEncoding();
        m_driverManager = orvel_wstring::GetDriverManagerEncoding();
        orvel_wstring::InitializeAnsiEncoding(ENC_LATIN1);
        orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    }

    // Both encodings are shared by the whole process. GoogleTest runs this after a failed
    // assertion too, so a failing test does not leak its settings into the next one.
    void TearDown() override
    {
        orvel_wstring::InitializeAnsiEncoding(m_ansi);
        orvel_wstring::SetDriverManagerEncoding(m_driverManager);
    }

    // Placeholders until SetUp stores the real values.
    EncodingType m_ansi = ENC_UTF8;
    EncodingType m_driverManager = ENC_UTF8;
};

TEST_F(SqlCTypeMetadataTest, DefaultsOfEveryType)
{
    for (const ExpectedCType& e : EXPECTED_C_TYPES)
    {
        SCOPED_TRACE(::testing::Message() << "code " << e.m_code);
        AutoPtr<SqlCTypeMetadata> m = Make(e.m_code);
        // The metadata keeps the code that was asked for, even where the id below is shared:
        // SQL_C_TINYINT stays itself while its id is TDW_C_STINYINT.
        EXPECT_EQ(e.m_code, m->m_cType);
        EXPECT_EQ(e.m_id, m->GetTDWType());
        EXPECT_EQ(e.m_fixedOctetLength, m->m_fixedOctetLength);
        EXPECT_EQ(e.m_isFixedLength, m->m_isFixedLength);
        EXPECT_EQ(e.m_length, m->m_length);
        EXPECT_EQ(e.m_precision, m->m_precision);
        EXPECT_EQ(e.m_scale, m->m_scale);
        EXPECT_EQ(e.m_radix, m->m_numPrecRadix);
        EXPECT_EQ(0, m->m_octetLength);
        // SQL_C_CHAR alone takes the ANSI encoding. The other types, numbers and binary included,
        // carry the driver manager's encoding.
        EXPECT_EQ((SQL_C_CHAR == e.m_code) ? ENC_LATIN1 : ENC_UTF16_LE, m->m_encoding);
        EXPECT_TRUE(m->m_useSourceLength);
        EXPECT_TRUE(m->m_useSourcePrecisionScale);
        EXPECT_EQ(Has(e.m_flags, 'A'), m->m_isApproximateNumeric);
        EXPECT_EQ(Has(e.m_flags, 'B'), m->m_isBinary);
        // Character and wide character exclude each other: SQL_C_WCHAR has W but not C.
        EXPECT_EQ(Has(e.m_flags, 'C'), m->m_isCharacter);
        EXPECT_EQ(Has(e.m_flags, 'D'), m->m_isDatetime);
        EXPECT_EQ(Has(e.m_flags, 'E'), m->m_isExactNumeric);
        EXPECT_EQ(Has(e.m_flags, 'I'), m->m_isInteger);
        EXPECT_EQ(Has(e.m_flags, 'V'), m->m_isInterval);
        EXPECT_EQ(Has(e.m_flags, 'T'), m->m_isTimeOrTimestamp);
        EXPECT_EQ(Has(e.m_flags, 'W'), m->m_isWideCharacter);
        EXPECT_FALSE(m->m_isLong);
        // Untouched defaults must pass validation, including those with a precision of 0.
        EXPECT_NO_THROW(m->Validate());
    }
    // The table has no letter for the special flag, so one code of either kind is checked here.
    EXPECT_FALSE(Make(SQL_C_CHAR)->m_isSpecialCType);
    EXPECT_TRUE(Make(SQL_C_GUID)->m_isSpecialCType);
}

// A fixed-length type ignores the buffer length: a GUID stays at 16 bytes although 100 is set. A
// variable-length type reports the 100 it was given.
TEST_F(SqlCTypeMetadataTest, EffectiveOctetLength)
{
    AutoPtr<SqlCTypeMetadata> guid = Make(SQL_C_GUID);
    guid->m_octetLength = 100;
    EXPECT_EQ(16, guid->GetEffectiveOctetLength());

    AutoPtr<SqlCTypeMetadata> text = Make(SQL_C_CHAR);
    text->m_octetLength = 100;
    EXPECT_EQ(100, text->GetEffectiveOctetLength());

    // A reset keeps the buffer length and the creation flags.
    text->m_length = 55;
    // Differs from the creation default of true, so the check after the reset can tell "kept" from
    // "set again".
    text->m_useSourceLength = false;
    SqlCTypeMetadataFactory::GetInstance()->ResetTypeDefaults(*text);
    EXPECT_EQ(100, text->m_octetLength);
    // The length, by contrast, is a type default and goes from 55 back to 1.
    EXPECT_EQ(1, text->m_length);
    EXPECT_FALSE(text->m_useSourceLength);
}

// Two kinds of refusal: codes such as 12, which is SQL_VARCHAR and no C type, raise an invalid
// argument, while 0x4001 reaches the custom-type hook and raises an invalid operation.
TEST_F(SqlCTypeMetadataTest, UnknownCodesRaise)
{
    for (const int16_t code : {0, 12, -1, 100, 0x3FFF})
    {
        try
        {
            Make(code);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test by itself.
            ADD_FAILURE() << code;
        }
        catch (const InvalidArgumentException& e)
        {
            EXPECT_EQ(u"InvalidArgumentParam", e.GetMessageKey().ToStdWString());
            // Stops the test on a wrong count, since the lines below index into the parameters.
            ASSERT_EQ(3u, e.GetMessageParameters().size());
            EXPECT_EQ(u"io_typeMetadata", e.GetMessageParameters()[0].ToStdWString());
            EXPECT_EQ(u"TypedDataWrapper/SqlCTypeMetadataFactory",
                      e.GetMessageParameters()[1].ToStdWString());
        }
    }
    try
    {
        // The default utilities do not claim this code, so the error names the reset hook. Once
        // they do claim it, the creation hook is named instead, as the custom-code test shows.
        Make(0x4001);
        ADD_FAILURE();
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ(u"InvalidOperation", e.GetMessageKey().ToStdWString());
        ASSERT_EQ(3u, e.GetMessageParameters().size());
        EXPECT_EQ(u"SqlCTypeMetadataFactory::ResetCustomTypeDefaults",
                  e.GetMessageParameters()[0].ToStdWString());
    }
}

// A C-data wrapper that changes its C type keeps its metadata object and
// makes it exactly what new metadata of the type would be (nothing of the
// old type, buffer length or creation flags stays); a code the factory does
// not serve leaves it as it was.
TEST_F(SqlCTypeMetadataTest, RetypingAWrapperInPlaceMatchesNewMetadata)
{
    // Compares field by field, so that a mismatch names the field; the trace in the loop below
    // adds the code.
    const auto expectSame = [](const SqlCTypeMetadata& actual, const SqlCTypeMetadata& expected) {
        EXPECT_EQ(expected.m_cType, actual.m_cType);
        EXPECT_EQ(expected.GetTDWType(), actual.GetTDWType());
        EXPECT_EQ(expected.m_fixedOctetLength, actual.m_fixedOctetLength);
        EXPECT_EQ(expected.m_isFixedLength, actual.m_isFixedLength);
        EXPECT_EQ(expected.m_length, actual.m_length);
        EXPECT_EQ(expected.m_precision, actual.m_precision);
        EXPECT_EQ(expected.m_scale, actual.m_scale);
        EXPECT_EQ(expected.m_numPrecRadix, actual.m_numPrecRadix);
        EXPECT_EQ(expected.m_octetLength, actual.m_octetLength);
        EXPECT_EQ(expected.m_encoding, actual.m_encoding);
        EXPECT_EQ(expected.m_isSpecialCType, actual.m_isSpecialCType);
        EXPECT_EQ(expected.m_useSourceLength, actual.m_useSourceLength);
        EXPECT_EQ(expected.m_useSourcePrecisionScale, actual.m_useSourcePrecisionScale);
        EXPECT_EQ(expected.IsCharacterOrWide(), actual.IsCharacterOrWide());
        EXPECT_EQ(expected.m_isBinary, actual.m_isBinary);
        EXPECT_EQ(expected.m_isInteger, actual.m_isInteger);
        EXPECT_EQ(expected.m_isInterval, actual.m_isInterval);
        EXPECT_EQ(expected.m_isTimeOrTimestamp, actual.m_isTimeOrTimestamp);
        EXPECT_EQ(expected.m_isApproximateNumeric, actual.m_isApproximateNumeric);
        EXPECT_EQ(expected.m_isExactNumeric, actual.m_isExactNumeric);
        EXPECT_EQ(expected.m_isDatetime, actual.m_isDatetime);
    };
    for (const ExpectedCType& e : EXPECTED_C_TYPES)
    {
        SCOPED_TRACE(::testing::Message() << "code " << e.m_code);
        // The starting type must differ from the target, or the reset would have no old type to
        // replace. SQL_C_CHAR therefore starts from a GUID and the others start from SQL_C_CHAR.
        CDataWrapper wrapper((SQL_C_CHAR == e.m_code) ? SQL_C_GUID : SQL_C_CHAR);
        // None of these three values is a default of any row, so a leftover shows up in the
        // comparison.
        wrapper.Metadata->m_octetLength = 100;
        wrapper.Metadata->m_length = 55;
        wrapper.Metadata->m_useSourceLength = false;
        // The address proves that the object was reused; code holding a pointer to the metadata
        // keeps a valid one across the reset.
        const SqlCTypeMetadata* before = wrapper.Metadata.Get();
        wrapper.Reset(e.m_code);
        EXPECT_EQ(before, wrapper.Metadata.Get());
        // The buffer length must be 0 again here, unlike with ResetTypeDefaults, which keeps it.
        expectSame(*wrapper.Metadata, *Make(e.m_code));
    }

    CDataWrapper wrapper(SQL_C_DOUBLE);
    // The refusal has to come before any field changes: after the throw the wrapper must still
    // equal new SQL_C_DOUBLE metadata.
    EXPECT_THROW(wrapper.Reset(12), InvalidArgumentException);
    expectSame(*wrapper.Metadata, *Make(SQL_C_DOUBLE));
    // Custom codes still go to the hooks.
    EXPECT_THROW(wrapper.Reset(0x4001), InvalidOperationException);
}

// Creating a custom type takes two parts: utilities that recognise the code and a factory that
// overrides the creation hook. With the first part alone, creation throws.
TEST_F(SqlCTypeMetadataTest, CustomCodesGoToTheHooks)
{
    class CustomUtilities : public SqlCDataTypeUtilities
    {
    public:
        bool IsCustomCType(int16_t cType) const override { return 0x4001 == cType; }
    };
    class CustomFactory : public SqlCTypeMetadataFactory
    {
    public:
        AutoPtr<SqlCTypeMetadata> CreateNewCustomSqlCTypeMetadata(int16_t cType) override
        {
            // Starts from binary defaults and then overwrites code and id. The nested call does
            // not come back to this hook, because CustomUtilities does not claim SQL_C_BINARY.
            AutoPtr<SqlCTypeMetadata> metadata = MakeNewSqlCTypeMetadata(SQL_C_BINARY);
            metadata->m_cType = cType;
            metadata->m_tdwType = TDW_C_CUSTOM;
            return metadata;
        }
    };
    // Must come before the factory is used, since the installed utilities decide whether 0x4001
    // counts as custom.
    SqlCDataTypeUtilities::SetInstance(AutoPtr<SqlCDataTypeUtilities>(new CustomUtilities()));
    CustomFactory factory;
    AutoPtr<SqlCTypeMetadata> custom = factory.MakeNewSqlCTypeMetadata(0x4001);
    EXPECT_EQ(TDW_C_CUSTOM, custom->GetTDWType());

    // Recognised by the utilities, but the default factory cannot make it.
    try
    {
        SqlCTypeMetadataFactory().MakeNewSqlCTypeMetadata(0x4001);
        ADD_FAILURE();
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ(u"SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata",
                  e.GetMessageParameters().at(0).ToStdWString());
    }
    // TearDown restores just the encodings, so the default utilities have to be put back here.
    SqlCDataTypeUtilities::SetInstance(AutoPtr<SqlCDataTypeUtilities>());
}

TEST_F(SqlCTypeMetadataTest, ValidateAndFields)
{
    AutoPtr<SqlCTypeMetadata> numeric = Make(SQL_C_NUMERIC);
    // A negative precision is an error for an exact numeric but is accepted for SQL_C_DOUBLE
    // below.
    numeric->m_precision = -1;
    try
    {
        numeric->Validate();
        ADD_FAILURE();
    }
    catch (const BadPrecisionException& e)
    {
        EXPECT_EQ(u"PrecLessThanZero", e.GetMessageKey().ToStdWString());
    }
    AutoPtr<SqlCTypeMetadata> real = Make(SQL_C_DOUBLE);
    real->m_precision = -1;
    EXPECT_NO_THROW(real->Validate());

    try
    {
        // Metadata of a built-in type has no custom fields, so both setting and getting one must
        // throw, and the first parameter names the method that refused.
        numeric->SetField(1, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"released")));
        ADD_FAILURE();
    }
    catch (const InvalidOperationException& e)
    {
        // at() throws on a missing parameter, which fails the test instead of reading past the
        // end.
        EXPECT_EQ(u"SqlCTypeMetadata::SetField", e.GetMessageParameters().at(0).ToStdWString());
        EXPECT_EQ(u"TypedDataWrapper/SqlCTypeMetadata", e.GetMessageParameters().at(1).ToStdWString());
    }
    try
    {
        numeric->GetField(1);
        ADD_FAILURE();
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ(u"SqlCTypeMetadata::GetField", e.GetMessageParameters().at(0).ToStdWString());
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
