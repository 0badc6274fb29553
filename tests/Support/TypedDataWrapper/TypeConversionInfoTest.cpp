/*
 * Checks the tables that translate between ODBC type codes, internal type ids and type names. SQL
 * codes and C codes each have their own lookup to an id; from an id the tests go on to a default C
 * type, back to an ODBC code, or to a name through a metadata object. The directions are not exact
 * inverses, since several codes share one id and some ids have no code. A last test uses the
 * shared instances from several threads at once.
 */
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/InvalidArgumentException.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace Support {
namespace {

// The code lookups and the default C type need this shared instance. GetOdbcTypeCode, GetTypeName
// and GetSqlTypeNameConstant are static and are called on the class.
const TypeConversionInfo& Info()
{
    return TypeConversionInfo::GetInstance();
}

TEST(TypeConversionInfoTest, SqlCodesMapToSqlIds)
{
    // Date, time and timestamp each have an older and a newer ODBC code, and both must land on the
    // same id: SQL_DATE and SQL_TYPE_DATE give TDW_SQL_TYPE_DATE. SQL integer codes carry no sign,
    // so the unsigned ids other than TDW_SQL_UTINYINT cannot be reached from here.
    const struct
    {
        int16_t m_code;
        TDWType m_type;
    } cases[] = {
        {SQL_CHAR, TDW_SQL_CHAR},
        {SQL_VARCHAR, TDW_SQL_VARCHAR},
        {SQL_LONGVARCHAR, TDW_SQL_LONGVARCHAR},
        {SQL_WCHAR, TDW_SQL_WCHAR},
        {SQL_WVARCHAR, TDW_SQL_WVARCHAR},
        {SQL_WLONGVARCHAR, TDW_SQL_WLONGVARCHAR},
        {SQL_BIT, TDW_SQL_BIT},
        {SQL_BINARY, TDW_SQL_BINARY},
        {SQL_VARBINARY, TDW_SQL_VARBINARY},
        {SQL_LONGVARBINARY, TDW_SQL_LONGVARBINARY},
        {SQL_NUMERIC, TDW_SQL_NUMERIC},
        {SQL_DECIMAL, TDW_SQL_DECIMAL},
        {SQL_TINYINT, TDW_SQL_UTINYINT}, // the one integer code that maps to the unsigned id
        {SQL_SMALLINT, TDW_SQL_SSMALLINT},
        {SQL_INTEGER, TDW_SQL_SINTEGER},
        {SQL_BIGINT, TDW_SQL_SBIGINT},
        {SQL_REAL, TDW_SQL_REAL},
        {SQL_FLOAT, TDW_SQL_FLOAT},
        {SQL_DOUBLE, TDW_SQL_DOUBLE},
        {SQL_DATE, TDW_SQL_TYPE_DATE},
        {SQL_TYPE_DATE, TDW_SQL_TYPE_DATE},
        {SQL_TIME, TDW_SQL_TYPE_TIME},
        {SQL_TYPE_TIME, TDW_SQL_TYPE_TIME},
        {SQL_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP},
        {SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP},
        {SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR},
        {SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH},
        {SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY},
        {SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR},
        {SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE},
        {SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND},
        {SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH},
        {SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR},
        {SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE},
        {SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND},
        {SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE},
        {SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND},
        {SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND},
        {SQL_GUID, TDW_SQL_GUID},
        // Neighbours and gaps: no type.
        {-12, TDW_SQL_NOTYPE},
        {-13, TDW_SQL_NOTYPE},
        {0, TDW_SQL_NOTYPE},
        {14, TDW_SQL_NOTYPE},
        {90, TDW_SQL_NOTYPE},
        {100, TDW_SQL_NOTYPE},
        // The table's edges and beyond.
        {-28, TDW_SQL_NOTYPE},
        {113, TDW_SQL_INTERVAL_MINUTE_TO_SECOND},
        {-29, TDW_SQL_NOTYPE},
        {114, TDW_SQL_NOTYPE},
        {INT16_MIN, TDW_SQL_NOTYPE},
        {INT16_MAX, TDW_SQL_NOTYPE},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_type, Info().GetTDWTypeForSqlType(c.m_code)) << c.m_code;
    }
    // Sweeps the whole gap below SQL_TYPE_DATE, which is 91, so a stray entry anywhere in it is
    // found, not just at the points sampled above.
    for (int16_t code = 14; code <= 90; ++code)
    {
        EXPECT_EQ(TDW_SQL_NOTYPE, Info().GetTDWTypeForSqlType(code)) << code;
    }
}

TEST(TypeConversionInfoTest, CCodesMapToCIds)
{
    // C codes do carry a sign: SQL_C_SLONG and SQL_C_ULONG are distinct, and the plain SQL_C_LONG
    // counts as signed. An unknown C code gives TDW_SQL_NOTYPE, the same answer as an unknown SQL
    // code. The rows -28 - 1 and 113 + 1 lie just outside the lowest code, SQL_C_UTINYINT, and the
    // highest, SQL_C_INTERVAL_MINUTE_TO_SECOND.
    const struct
    {
        int16_t m_code;
        TDWType m_type;
    } cases[] = {
        {SQL_C_CHAR, TDW_C_CHAR},
        {SQL_C_WCHAR, TDW_C_WCHAR},
        {SQL_C_BIT, TDW_C_BIT},
        {SQL_C_BINARY, TDW_C_BINARY},
        {SQL_C_NUMERIC, TDW_C_NUMERIC},
        {SQL_C_STINYINT, TDW_C_STINYINT},
        {SQL_C_UTINYINT, TDW_C_UTINYINT},
        {SQL_C_TINYINT, TDW_C_UTINYINT}, // differs from the C metadata factory
        {SQL_C_SSHORT, TDW_C_SSHORT},
        {SQL_C_USHORT, TDW_C_USHORT},
        {SQL_C_SHORT, TDW_C_SSHORT},
        {SQL_C_SLONG, TDW_C_SLONG},
        {SQL_C_ULONG, TDW_C_ULONG},
        {SQL_C_LONG, TDW_C_SLONG},
        {SQL_C_SBIGINT, TDW_C_SBIGINT},
        {SQL_C_UBIGINT, TDW_C_UBIGINT},
        {SQL_C_FLOAT, TDW_C_FLOAT},
        {SQL_C_DOUBLE, TDW_C_DOUBLE},
        {SQL_C_DATE, TDW_C_TYPE_DATE},
        {SQL_C_TYPE_DATE, TDW_C_TYPE_DATE},
        {SQL_C_TIME, TDW_C_TYPE_TIME},
        {SQL_C_TYPE_TIME, TDW_C_TYPE_TIME},
        {SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP},
        {SQL_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP},
        {SQL_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR},
        {SQL_C_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH},
        {SQL_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY},
        {SQL_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR},
        {SQL_C_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE},
        {SQL_C_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND},
        {SQL_C_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH},
        {SQL_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR},
        {SQL_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_MINUTE},
        {SQL_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND},
        {SQL_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE},
        {SQL_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_SECOND},
        {SQL_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND},
        {SQL_C_GUID, TDW_C_GUID},
        {SQL_C_DEFAULT, TDW_C_DEFAULT},
        {SQL_VARCHAR, TDW_SQL_NOTYPE}, // not a C code
        {-28 - 1, TDW_SQL_NOTYPE},
        {113 + 1, TDW_SQL_NOTYPE},
        {0x4000, TDW_SQL_NOTYPE},
        {INT16_MIN, TDW_SQL_NOTYPE},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_type, Info().GetTDWTypeForCType(c.m_code)) << c.m_code;
    }
}

TEST(TypeConversionInfoTest, NoCCodeMapsToTheOdbc2Ids)
{
    // The counter must be wider than int16_t: a 16-bit one could not go past INT16_MAX, and the
    // loop would not end.
    for (int32_t code = INT16_MIN; code <= INT16_MAX; ++code)
    {
        const TDWType type = Info().GetTDWTypeForCType(static_cast<int16_t>(code));
        // ASSERT stops at the first bad code, so a broken table does not print thousands of
        // failures.
        ASSERT_NE(TDW_C_TINYINT, type) << code;
        ASSERT_NE(TDW_C_SHORT, type) << code;
        ASSERT_NE(TDW_C_LONG, type) << code;
    }
}

TEST(TypeConversionInfoTest, DefaultCTypeOfEverySqlId)
{
    // Exact numerics default to character data, not to a numeric struct. SQL_FLOAT is double
    // precision in ODBC, so it pairs with TDW_C_DOUBLE, and only TDW_SQL_REAL pairs with
    // TDW_C_FLOAT. Signed and unsigned integer ids keep their sign in the C type.
    const struct
    {
        TDWType m_sql;
        TDWType m_c;
    } cases[] = {
        {TDW_SQL_CHAR, TDW_C_CHAR},
        {TDW_SQL_VARCHAR, TDW_C_CHAR},
        {TDW_SQL_LONGVARCHAR, TDW_C_CHAR},
        {TDW_SQL_WCHAR, TDW_C_WCHAR},
        {TDW_SQL_WVARCHAR, TDW_C_WCHAR},
        {TDW_SQL_WLONGVARCHAR, TDW_C_WCHAR},
        {TDW_SQL_BIT, TDW_C_BIT},
        {TDW_SQL_BINARY, TDW_C_BINARY},
        {TDW_SQL_VARBINARY, TDW_C_BINARY},
        {TDW_SQL_LONGVARBINARY, TDW_C_BINARY},
        {TDW_SQL_NUMERIC, TDW_C_CHAR},
        {TDW_SQL_DECIMAL, TDW_C_CHAR},
        {TDW_SQL_STINYINT, TDW_C_STINYINT},
        {TDW_SQL_UTINYINT, TDW_C_UTINYINT},
        {TDW_SQL_SSMALLINT, TDW_C_SSHORT},
        {TDW_SQL_USMALLINT, TDW_C_USHORT},
        {TDW_SQL_SINTEGER, TDW_C_SLONG},
        {TDW_SQL_UINTEGER, TDW_C_ULONG},
        {TDW_SQL_SBIGINT, TDW_C_SBIGINT},
        {TDW_SQL_UBIGINT, TDW_C_UBIGINT},
        {TDW_SQL_REAL, TDW_C_FLOAT},
        {TDW_SQL_FLOAT, TDW_C_DOUBLE},
        {TDW_SQL_DOUBLE, TDW_C_DOUBLE},
        {TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE},
        {TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME},
        {TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP},
        {TDW_SQL_GUID, TDW_C_GUID},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_c, Info().GetDefaultCType(c.m_sql)) << c.m_sql;
    }
    // Every SQL interval defaults to its C twin, 44 ids below.
    for (int32_t id = TDW_SQL_INTERVAL_DAY; id <= TDW_SQL_INTERVAL_YEAR_TO_MONTH; ++id)
    {
        // This needs the SQL and C interval ids to stand in the same order without gaps. Adding or
        // moving an id in just one of the two blocks breaks the fixed distance.
        EXPECT_EQ(id - 44, Info().GetDefaultCType(static_cast<TDWType>(id))) << id;
    }
    // Chains two lookups: TDW_SQL_UINTEGER gives TDW_C_ULONG, whose ODBC code is SQL_C_ULONG. The
    // sign survives both steps.
    EXPECT_EQ(SQL_C_ULONG, TypeConversionInfo::GetOdbcTypeCode(Info().GetDefaultCType(TDW_SQL_UINTEGER)));
}

TEST(TypeConversionInfoTest, DefaultCTypeOfANonSqlIdThrows)
{
    // An id outside the SQL range is an error here, whereas the code lookups answer an unknown
    // code with TDW_SQL_NOTYPE.
    for (const int32_t id : {0, 35, 37, 38, 79, 80, -1})
    {
        try
        {
            Info().GetDefaultCType(static_cast<TDWType>(id));
            // Reached only if nothing was thrown. It records the failure and lets the loop go on
            // to the remaining ids.
            ADD_FAILURE() << id;
        }
        catch (const InvalidArgumentException& e)
        {
            EXPECT_EQ(u"InvalidArgumentParam", e.GetMessageKey().ToStdWString());
            // Must be an ASSERT, because the next lines index into the list and a shorter one
            // would be read past its end.
            ASSERT_EQ(3u, e.GetMessageParameters().size());
            EXPECT_EQ(u"in_srcTDWType", e.GetMessageParameters()[0].ToStdWString());
            EXPECT_EQ(u"TypedDataWrapper/TypeConversionInfo", e.GetMessageParameters()[1].ToStdWString());
        }
    }
}

TEST(TypeConversionInfoTest, OdbcCodeOfIds)
{
    // The ids are kept as int32_t so that rows can hold numbers outside the id range, such as -1
    // and INT32_MAX. A result of 0 means the id has no ODBC code. That holds for the SQL interval
    // ids too, although their C twins do have codes. Signed and unsigned SQL ids share a code, so
    // TDW_SQL_UBIGINT gives SQL_BIGINT, which maps back to TDW_SQL_SBIGINT.
    const struct
    {
        int32_t m_id;
        int16_t m_code;
    } cases[] = {
        {TDW_C_CHAR, SQL_C_CHAR},
        {TDW_C_TINYINT, SQL_C_TINYINT},
        {TDW_C_SHORT, SQL_C_SHORT},
        {TDW_C_LONG, SQL_C_LONG},
        {TDW_C_SLONG, SQL_C_SLONG},
        {TDW_C_INTERVAL_DAY, SQL_C_INTERVAL_DAY},
        {TDW_C_INTERVAL_YEAR_TO_MONTH, SQL_C_INTERVAL_YEAR_TO_MONTH},
        {TDW_C_GUID, SQL_C_GUID},
        {TDW_C_DEFAULT, SQL_C_DEFAULT},
        {TDW_C_XML, 0},
        {TDW_C_CUSTOM, 0},
        {38, 0},
        {TDW_SQL_CHAR, SQL_CHAR},
        {TDW_SQL_UTINYINT, SQL_TINYINT},
        {TDW_SQL_UBIGINT, SQL_BIGINT},
        {TDW_SQL_FLOAT, SQL_FLOAT},
        {TDW_SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
        {TDW_SQL_INTERVAL_DAY, 0},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, 0},
        {TDW_SQL_GUID, SQL_GUID},
        {TDW_SQL_NOTYPE, 0},
        {80, 0},
        {-1, 0},
        {INT32_MAX, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_code, TypeConversionInfo::GetOdbcTypeCode(static_cast<TDWType>(c.m_id))) << c.m_id;
    }
}

// Round trip: every code of the C table names an id whose ODBC code maps back to it.
TEST(TypeConversionInfoTest, CIdsRoundTripThroughTheirCodes)
{
    // Walks the ids by number, so it relies on those from TDW_C_CHAR to TDW_C_DEFAULT having no
    // gaps. An id added in between is tested without further changes and needs a code that leads
    // back to it.
    for (int32_t id = TDW_C_CHAR; id <= TDW_C_DEFAULT; ++id)
    {
        // These three have codes, but the codes lead to other ids: TDW_C_SHORT gives SQL_C_SHORT,
        // which maps to TDW_C_SSHORT. They cannot make the round trip.
        if ((TDW_C_TINYINT == id) || (TDW_C_SHORT == id) || (TDW_C_LONG == id))
        {
            continue;
        }
        const int16_t code = TypeConversionInfo::GetOdbcTypeCode(static_cast<TDWType>(id));
        EXPECT_EQ(id, Info().GetTDWTypeForCType(code)) << id;
    }
}

TEST(TypeConversionInfoTest, TypeNames)
{
    AutoPtr<SqlTypeMetadata> utinyint =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_TINYINT, true, 0);
    EXPECT_EQ(u"SQL_TINYINT", TypeConversionInfo::GetTypeName(*utinyint).ToStdWString());

    AutoPtr<SqlTypeMetadata> interval =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTERVAL_DAY_TO_SECOND, false, 0);
    EXPECT_EQ(u"SQL_INTERVAL_DAY_TO_SECOND", TypeConversionInfo::GetTypeName(*interval).ToStdWString());

    // Code 0 yields metadata without a type id. The same object is then changed step by step
    // below, so the order of these checks matters.
    AutoPtr<SqlTypeMetadata> noType =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(0, false, 0);
    EXPECT_EQ(u"SQL_NOTYPE", TypeConversionInfo::GetTypeName(*noType).ToStdWString());

    // A custom SQL type of no id is named by its own type name.
    noType->SetCustomTypeCode(7);
    noType->SetTypeName(orvel_wstring(u"MAP<INT,TEXT>"));
    EXPECT_EQ(u"MAP<INT,TEXT>", TypeConversionInfo::GetTypeName(*noType).ToStdWString());

    // The custom type code and name are still set, yet the result is UNKNOWN. The custom name
    // counts only while the id is TDW_SQL_NOTYPE.
    noType->m_tdwType = static_cast<TDWType>(38);
    EXPECT_EQ(u"UNKNOWN", TypeConversionInfo::GetTypeName(*noType).ToStdWString());
    noType->m_tdwType = static_cast<TDWType>(80);
    EXPECT_EQ(u"UNKNOWN", TypeConversionInfo::GetTypeName(*noType).ToStdWString());

    AutoPtr<SqlCTypeMetadata> cDefault =
        SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(SQL_C_DEFAULT);
    EXPECT_EQ(u"SQL_C_DEFAULT", TypeConversionInfo::GetTypeName(*cDefault).ToStdWString());
    // The factory reads the plain SQL_C_TINYINT as signed, while GetTDWTypeForCType turns the same
    // code into TDW_C_UTINYINT. Aligning one with the other would break one of these tests.
    AutoPtr<SqlCTypeMetadata> cTinyint =
        SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(SQL_C_TINYINT);
    EXPECT_EQ(u"SQL_C_STINYINT", TypeConversionInfo::GetTypeName(*cTinyint).ToStdWString());

    // A custom C type is named by its code.
    cDefault->m_tdwType = TDW_C_CUSTOM;
    // The name is the code in decimal: 0x4001 is 16384 + 1, so "16385". Both fields have to be
    // set, since the id selects this path and the code supplies the text.
    cDefault->m_cType = 0x4001;
    EXPECT_EQ(u"16385", TypeConversionInfo::GetTypeName(*cDefault).ToStdWString());
}

TEST(TypeConversionInfoTest, SqlTypeNameConstants)
{
    // This lookup goes by ODBC code, not by id, so SQL_DATE and SQL_TYPE_DATE keep separate names
    // although both map to TDW_SQL_TYPE_DATE.
    EXPECT_EQ(u"SQL_DATE", TypeConversionInfo::GetSqlTypeNameConstant(SQL_DATE).ToStdWString());
    EXPECT_EQ(u"SQL_TYPE_DATE", TypeConversionInfo::GetSqlTypeNameConstant(SQL_TYPE_DATE).ToStdWString());
    EXPECT_EQ(u"SQL_GUID", TypeConversionInfo::GetSqlTypeNameConstant(SQL_GUID).ToStdWString());
    // Covers codes in the table's gaps as well as -29 and 114, which lie one step beyond its two
    // ends.
    for (const int16_t code : {0, 14, -12, -29, 114, 100})
    {
        EXPECT_EQ(u"UNKNOWN", TypeConversionInfo::GetSqlTypeNameConstant(code).ToStdWString()) << code;
    }
    // The string type tells null from empty, and the shared empty string must be the latter.
    EXPECT_FALSE(TypeStrings::Empty().IsNull());
    EXPECT_TRUE(TypeStrings::Empty().IsEmpty());
}

} // namespace
} // namespace Support
} // namespace Orvel

namespace Orvel {
namespace Support {
namespace {

// Run alone (as ctest does), this is the first use of the process-wide tables
// and default services: several threads build and read them at once.
TEST(TypeConversionInfoConcurrentTest, FirstUseFromManyThreads)
{
    // The threads only count failures, and the one assertion runs on the main thread after they
    // have finished. The counter is atomic because all eight may raise it at once.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // The counter is captured by reference, so the threads must be joined before this function
        // returns.
        threads.emplace_back([&failures] {
            for (int i = 0; i < 200; ++i)
            {
                // The checks are chained through ok, so a pass adds at most one failure however
                // many checks go wrong, and the total cannot exceed 8 * 200 = 1600.
                bool ok = (TDW_C_DOUBLE == TypeConversionInfo::GetInstance().GetDefaultCType(TDW_SQL_FLOAT));
                ok = ok && (TDW_SQL_UTINYINT ==
                            TypeConversionInfo::GetInstance().GetTDWTypeForSqlType(SQL_TINYINT));
                ok = ok &&
                     (u"SQL_GUID" == TypeConversionInfo::GetSqlTypeNameConstant(SQL_GUID).ToStdWString());
                ok = ok && TypeStrings::Empty().IsEmpty() && !TypeStrings::Empty().IsNull();
                // Each pass makes its own metadata object, so the threads share the factory and
                // the name tables but not the object being named.
                AutoPtr<SqlTypeMetadata> metadata =
                    SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, true, 0);
                ok = ok && (u"SQL_INTEGER" == TypeConversionInfo::GetTypeName(*metadata).ToStdWString());
                if (!ok)
                {
                    ++failures;
                }
            }
        });
    }
    // Joining is required before the vector goes away, as destroying a std::thread that is still
    // joinable ends the program. It also makes the count final before it is read.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
}

} // namespace
} // namespace Support
} // namespace Orvel
