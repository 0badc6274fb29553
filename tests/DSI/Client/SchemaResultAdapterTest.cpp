/*
 * Checks how catalog results are reshaped for an OLE DB client. Test rows, given as pairs of
 * column tag and value, go into a DSIMetadataResult, which MakeSchemaResultAdapter then wraps. The
 * tests read column descriptions and cells from the wrapper by zero-based column position, so tags
 * appear on the input side and positions on the output side. Type info gets further treatment: its
 * rows are sorted, ranked by best match and selected by the arguments.
 */
#include "DSI/Client/SchemaResultAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/Client/DSIMetadataColumnFactory.h"
#include "DSI/Client/DSIMetadataResult.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/DSIDataEngine.h"
#include "DSI/DSIException.h"
#include "DSI/IColumns.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "tests/DSI/DSITestStatement.h"
#include "tests/DSI/TestDataStore/TestMetadataSource.h"
#include "tests/DSI/TestDataStore/TestResultRows.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AutoPtr;
using Support::AutoVector;
using Support::orvel_wstring;
using Support::SqlData;
using Support::Variant;

namespace {

TestMetadataValue T(const char16_t* text)
{
    return TestMetadataValue::Text(text);
}
TestMetadataValue I(int64_t value)
{
    return TestMetadataValue::Integer(value);
}
const TestMetadataValue NUL = TestMetadataValue::Null();

// Builds "name type signedness nullability", for example "UPDATE_RULE -9 unsigned 1", so one
// comparison covers the whole description of a column.
std::string Described(IResult& result, uint16_t column)
{
    IColumn* described = result.GetSelectColumns()->GetColumn(column);
    orvel_wstring name;
    described->GetName(name);
    return name.ToUtf8String() + " " + std::to_string(described->GetMetadata()->GetSqlType()) +
           (described->GetMetadata()->m_isUnsigned ? " unsigned " : " signed ") +
           std::to_string(described->IsNullable());
}

} // namespace

// Adapt gives the inner result an empty filter list and passes the arguments to the adapter alone.
// Any row selection seen in the tests is thus the adapter's work.
class SchemaResultAdapterTest : public DSITestStatement
{
protected:
    // The table's OLE DB result over the rows, adapted for a client of kind 3.
    AutoPtr<IResult> Adapt(int32_t tableId, std::vector<TestMetadataRow> rows,
                           std::vector<Variant> arguments = {})
    {
        AutoVector<DSIMetadataColumn> columns;
        DSIMetadataColumnFactory::MakeColumns(m_statement.Get(), tableId, true, columns);
        AutoVector<IMetadataFilter> filters;
        AutoPtr<IResult> result(new DSIMetadataResult(
            tableId, AutoPtr<DSIMetadataSource>(new TestMetadataSource({}, std::move(rows))), columns,
            filters, nullptr, true));
        return MakeSchemaResultAdapter(CLIENT_KIND_OLE_DB, tableId, arguments, std::move(result));
    }
};

TEST_F(SchemaResultAdapterTest, OnlyAnOleDbClientGetsAdaptersAndOnlyForItsTables)
{
    // 3 is the OLE DB client kind, and 0 stands in for a client that must get its result back
    // untouched.
    for (int32_t kind : {0, 3})
    {
        for (int32_t tableId : {0, 1, 2, 3, 9, 10, 14, 4})
        {
            AutoVector<DSIMetadataColumn> columns;
            DSIMetadataColumnFactory::MakeColumns(m_statement.Get(), tableId, true, columns);
            AutoVector<IMetadataFilter> filters;
            // The raw pointer is kept only for comparing identity. Ownership moves into the
            // AutoPtr handed to the call below, so this pointer must not be deleted here.
            IResult* plain =
                new DSIMetadataResult(tableId, AutoPtr<DSIMetadataSource>(new TestMetadataSource({}, {})),
                                      columns, filters, nullptr, true);
            AutoPtr<IResult> result = MakeSchemaResultAdapter(kind, tableId, {}, AutoPtr<IResult>(plain));
            // The same pointer coming back means no adapter was added. Of the sixteen
            // combinations, only kind 3 with table 4 may return a different object.
            EXPECT_EQ((3 == kind) && (4 == tableId), plain != result.Get()) << kind << "/" << tableId;
        }
    }
}

TEST_F(SchemaResultAdapterTest, ForeignKeyRulesBecomeTexts)
{
    // Tag 39 feeds UPDATE_RULE in column 13 and tag 40 feeds column 14. The rows cover each rule:
    // 0 gives CASCADE, 2 SET NULL, 3 NO ACTION and 4 SET DEFAULT, while 1 and NULL both read as
    // NULL.
    AutoPtr<IResult> result =
        Adapt(METADATA_FOREIGN_KEYS, {
                                         {{31, T(u"p")}, {38, I(1)}, {39, I(1)}, {40, I(0)}},
                                         {{31, T(u"q")}, {38, I(2)}, {39, I(3)}, {40, NUL}},
                                         {{31, T(u"r")}, {38, I(3)}, {39, I(2)}, {40, I(4)}},
                                     });
    EXPECT_EQ("ORDINAL 4 unsigned 0", Described(*result, 12));
    EXPECT_EQ("UPDATE_RULE -9 unsigned 1", Described(*result, 13));
    EXPECT_EQ("PK_TABLE_NAME -9 unsigned 0", Described(*result, 2));
    std::vector<IBlockColumnConverter*> converters;
    // The adapter refuses block fetches even with no converters, so its rows have to be read
    // through Move and RetrieveData.
    EXPECT_THROW(result->BulkFetch(1, converters), Support::ErrorException);
    // The cursor starts before the first row, so cells can be read only after this step, and the
    // test stops if it fails.
    ASSERT_TRUE(result->Move(DIRECTION_NEXT, 0));
    EXPECT_EQ("p|1|NULL|CASCADE", ReadCellText(*result, 2) + "|" + ReadCellText(*result, 12) + "|" +
                                      ReadCellText(*result, 13) + "|" + ReadCellText(*result, 14));
    // The text a piece at a time.
    AutoPtr<SqlData> holder = MakeHolderForColumn(*result, 14);
    // Offset and size count bytes, and CASCADE takes 14 bytes in UTF-16. Bytes 0 to 3 give "CA"
    // and the result is true because more follows. From offset 12 only "E" is left, so the last
    // call returns false.
    EXPECT_TRUE(result->RetrieveData(14, holder.Get(), 0, 4));
    EXPECT_EQ(orvel_wstring(u"CA"), orvel_wstring::FromCharData(*holder));
    EXPECT_TRUE(result->RetrieveData(14, holder.Get(), 4, 4));
    EXPECT_FALSE(result->RetrieveData(14, holder.Get(), 12, 4));
    EXPECT_EQ(orvel_wstring(u"E"), orvel_wstring::FromCharData(*holder));
    // The first row was already consumed by Move, so FetchRows delivers just the remaining two.
    EXPECT_EQ((std::vector<std::string>{"2|NO ACTION|NULL", "3|SET NULL|SET DEFAULT"}),
              FetchRows(*result, {12, 13, 14}));
}

TEST_F(SchemaResultAdapterTest, YesTextsBecomeBitsAndProcedureTypesCountFromOne)
{
    // Only the exact text "YES" becomes 1. The lower-case "yes" gives 0, and NULL stays NULL
    // although the column is described as not nullable.
    AutoPtr<IResult> privileges =
        Adapt(METADATA_TABLE_PRIVILEGES, {{{14, T(u"YES")}}, {{14, T(u"yes")}}, {{14, NUL}}});
    EXPECT_EQ("IS_GRANTABLE -7 unsigned 0", Described(*privileges, 6));
    EXPECT_EQ((std::vector<std::string>{"1", "0", "NULL"}), FetchRows(*privileges, {6}));

    AutoPtr<IResult> columnPrivileges = Adapt(METADATA_COLUMN_PRIVILEGES, {{{14, T(u"NO")}}});
    EXPECT_EQ((std::vector<std::string>{"0"}), FetchRows(*columnPrivileges, {9}));

    // The procedure type is shifted by one, so 0 becomes 1 and 2 becomes 3.
    AutoPtr<IResult> procedures =
        Adapt(METADATA_PROCEDURES, {{{5, T(u"p")}, {9, I(0)}}, {{5, T(u"q")}, {9, I(2)}}});
    EXPECT_EQ("PROCEDURE_TYPE 5 signed 1", Described(*procedures, 3));
    EXPECT_EQ((std::vector<std::string>{"p|1", "q|3"}), FetchRows(*procedures, {2, 3}));
}

TEST_F(SchemaResultAdapterTest, DataTypesBecomeOleDbIndicators)
{
    // DATA_TYPE, UNSIGNED_ATTRIBUTE, IS_NULLABLE, ORDINAL_POSITION.
    AutoPtr<IResult> columns =
        Adapt(METADATA_COLUMNS, {
                                    {{15, I(4)}, {58, I(0)}, {27, T(u"YES")}, {26, I(1)}},
                                    {{15, I(4)}, {58, NUL}, {27, T(u"NO")}, {26, I(2)}},
                                    {{15, I(4)}, {58, I(1)}, {27, T(u"")}, {26, I(3)}},
                                    {{15, I(-9)}, {58, I(1)}, {27, NUL}, {26, I(4)}},
                                });
    // The indicator depends on tags 15 and 58 together: type 4 becomes 3 when the unsigned flag is
    // 0 or NULL, and 19 when it is 1. Type -9 becomes 130 even with the flag set.
    EXPECT_EQ("DATA_TYPE 5 unsigned 0", Described(*columns, 11));
    EXPECT_EQ("ORDINAL_POSITION 4 unsigned 1", Described(*columns, 6));
    EXPECT_EQ("NUMERIC_PRECISION 5 unsigned 1", Described(*columns, 15));
    // Asking for column 11 alone must mark column 28 as needed too, since the indicator is worked
    // out from more than one source value.
    columns->SetDataNeeded(11, true);
    EXPECT_TRUE(columns->IsDataNeeded(28));
    // In the middle value "YES" gives 1, "NO" and the empty text both give 0, and NULL stays NULL.
    EXPECT_EQ((std::vector<std::string>{"3|1|1", "3|0|2", "19|0|3", "130|NULL|4"}),
              FetchRows(*columns, {11, 10, 6}));

    // Here nullability comes from the number under tag 110 and not from a text as for table
    // columns.
    AutoPtr<IResult> procedureColumns =
        Adapt(METADATA_PROCEDURE_COLUMNS,
              {{{15, I(4)}, {58, I(1)}, {110, I(1)}}, {{15, I(5)}, {58, NUL}, {110, NUL}}});
    EXPECT_EQ("IS_NULLABLE -7 unsigned 0", Described(*procedureColumns, 8));
    procedureColumns->SetDataNeeded(9, true);
    EXPECT_TRUE(procedureColumns->IsDataNeeded(16));
    EXPECT_EQ((std::vector<std::string>{"19|1", "2|NULL"}), FetchRows(*procedureColumns, {9, 8}));

    AutoPtr<IResult> primaryKeys = Adapt(METADATA_PRIMARY_KEYS, {{{31, T(u"t")}, {38, I(2)}}});
    EXPECT_EQ("ORDINAL 4 unsigned 0", Described(*primaryKeys, 6));
    // The row supplies nothing for column 4, which therefore reads as NULL instead of failing.
    EXPECT_EQ((std::vector<std::string>{"t|NULL|2"}), FetchRows(*primaryKeys, {2, 4, 6}));
}

class TypeInfoSchemaResultAdapterTest : public SchemaResultAdapterTest
{
protected:
    // TYPE_NAME, DATA_TYPE, NULLABLE, CASE_SENSITIVE, SEARCHABLE,
    // UNSIGNED_ATTRIBUTE, BEST_MATCH.
    static TestMetadataRow Type(const char16_t* name, int16_t sqlType, TestMetadataValue bestMatch,
                                TestMetadataValue isUnsigned = I(0), int64_t nullable = 1,
                                int64_t searchable = 3)
    {
        // The defaults describe a signed, nullable type with searchable value 3, so a row spells
        // out only what sets it apart. CASE_SENSITIVE is 0 throughout.
        return {{16, T(name)},       {15, I(sqlType)}, {21, I(nullable)}, {56, I(0)},
                {57, I(searchable)}, {58, isUnsigned}, {94, bestMatch}};
    }

    AutoPtr<IResult> Types(std::vector<Variant> arguments)
    {
        // The order of these rows matters: "int" comes before "int2" with the same claim to best
        // match, and the character types are deliberately not in their expected output order.
        return Adapt(METADATA_TYPE_INFO,
                     {
                         Type(u"long varchar", -1, I(1)),
                         Type(u"char", 1, NUL),
                         Type(u"varchar", 12, I(1)),
                         Type(u"int", 4, I(1)),
                         Type(u"int2", 4, I(1)),
                         Type(u"uint", 4, I(1), I(1)),
                         Type(u"interval", 103, I(1), I(0), 2, 7),
                         Type(u"nvarchar", -9, I(1)),
                         Type(u"nchar", -8, I(1)),
                     },
                     std::move(arguments));
    }
};

TEST_F(TypeInfoSchemaResultAdapterTest, RowsAreSortedByOleDbTypeWithTheBestMatchFirst)
{
    AutoPtr<IResult> types = Types({});
    EXPECT_EQ("DATA_TYPE 5 unsigned 0", Described(*types, 1));
    EXPECT_EQ("SEARCHABLE 4 unsigned 0", Described(*types, 8));
    // The count is available before the first Move and includes all nine source rows.
    EXPECT_EQ(9, types->GetRowCount());
    // TYPE_NAME, DATA_TYPE, IS_NULLABLE, SEARCHABLE, UNSIGNED_ATTRIBUTE, BEST_MATCH.
    // The interval (OLE DB type 3, like INTEGER) keeps the best match its
    // source gave but is never the best; VARCHAR beats CHAR and LONGVARCHAR.
    const std::vector<std::string> expected = {
        "int|3|1|4|0|1",    "int2|3|1|4|0|0",       "interval|3|NULL|NULL|0|1",
        "uint|19|1|4|1|1",  "varchar|129|1|4|0|1",  "long varchar|129|1|4|0|0",
        "char|129|1|4|0|0", "nvarchar|130|1|4|0|1", "nchar|130|1|4|0|0",
    };
    // Within one indicator the best match leads and the others keep their source order, so
    // "varchar" moves ahead of "long varchar" and "char". "int2" claimed 1 but ends with 0 because
    // "int" came first. For the interval, nullable 2 and searchable 7 read as NULL, while
    // searchable 3 becomes 4 elsewhere.
    EXPECT_EQ(expected, FetchRows(*types, {0, 1, 6, 8, 9, 19}));
    EXPECT_FALSE(types->Move(DIRECTION_NEXT, 0));
    // Setting the cursor type makes the used-up result readable from its start again, whereas
    // closing the cursor ends reading.
    types->SetCursorType(0);
    EXPECT_TRUE(types->Move(DIRECTION_NEXT, 0));
    types->CloseCursor();
    EXPECT_FALSE(types->Move(DIRECTION_NEXT, 0));
}

TEST_F(TypeInfoSchemaResultAdapterTest, RestrictionsSelectTypesAndBestMatches)
{
    // The first argument selects the OLE DB indicator and the second the best match flag; a NULL
    // or absent one selects nothing out. With best match 1 alone the interval is left out,
    // although its BEST_MATCH cell reads 1.
    const struct
    {
        std::vector<Variant> m_arguments;
        std::vector<std::string> m_names;
    } cases[] = {
        {{Variant(u"129")}, {"varchar", "long varchar", "char"}},
        {{Variant(u"129"), Variant(u"1")}, {"varchar"}},
        {{Variant(u"129"), Variant(u"0")}, {"long varchar", "char"}},
        {{Variant(), Variant(u"1")}, {"int", "uint", "varchar", "nvarchar"}},
        {{Variant(u"130"), Variant()}, {"nvarchar", "nchar"}},
        {{Variant(u"7")}, {}},
    };
    for (const auto& row : cases)
    {
        AutoPtr<IResult> types = Types(row.m_arguments);
        EXPECT_EQ(row.m_names, FetchRows(*types, {0})) << row.m_names.size();
    }
}

TEST_F(TypeInfoSchemaResultAdapterTest, CellsArriveInPieces)
{
    // Both restrictions together leave "nvarchar" as the only row, which the offsets below rely
    // on.
    AutoPtr<IResult> types = Types({Variant(u"130"), Variant(u"1")});
    ASSERT_TRUE(types->Move(DIRECTION_NEXT, 0));
    AutoPtr<SqlData> name = MakeHolderForColumn(*types, 0);
    // "nvarchar" is 16 bytes of UTF-16.
    EXPECT_TRUE(types->RetrieveData(0, name.Get(), 2, 2));
    EXPECT_EQ(orvel_wstring(u"v"), orvel_wstring::FromCharData(*name));
    // Two bytes remain at offset 14, fewer than the four allowed, so the call returns the last
    // letter and false.
    EXPECT_FALSE(types->RetrieveData(0, name.Get(), 14, 4));
    EXPECT_EQ(orvel_wstring(u"r"), orvel_wstring::FromCharData(*name));
    // An offset beyond the 16 bytes is no error: it gives an empty piece and reports that nothing
    // follows.
    EXPECT_FALSE(types->RetrieveData(0, name.Get(), 20, 4));
    EXPECT_EQ(0u, name->GetLength());
    EXPECT_THROW(types->RetrieveData(40, name.Get(), 0, -1), DSIException);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
