/*
 * Checks how the arguments of ODBC catalog calls are captured from the caller's buffers and packed
 * into the list passed on. Captured names, narrow or wide, must come out as the same text and keep
 * a null pointer distinct from an empty name. Packing needs a statement, so that part runs on a
 * fixture, and each list is flattened to tagged strings to compare order, kind and value at once.
 */
#include "ODBC/CatalogArguments.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ODBC/StatementTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using Support::orvel_wstring;
using Support::Variant;

// Each argument as "tag:text", NULL texts as "tag:NULL".
std::vector<std::string> Describe(const std::vector<Variant>& arguments)
{
    std::vector<std::string> described;
    for (const Variant& argument : arguments)
    {
        // A number is compared through its text as well, so a value 1 with tag 2 reads "2:1". An
        // empty name gives "0:", which differs from "0:NULL".
        described.push_back(std::to_string(argument.m_variantType) + ":" +
                            (argument.m_text.IsNull() ? std::string("NULL") : argument.m_text.ToUtf8String()));
    }
    return described;
}

TEST(CatalogArgumentsCaptureTest, NamesKeepNullApartFromEmpty)
{
    struct Row
    {
        const char* m_ansi;
        const char16_t* m_wide;
        SQLSMALLINT m_length;
        const char* m_expected; // null: a NULL name
    };
    // A null pointer gives a NULL name whatever the length says, here 5. A length of 0 gives an
    // empty name, and 3 cuts "items" to "ite". The last row has five narrow bytes but four wide
    // units, and both must give the same UTF-8 text.
    const Row rows[] = {
        {nullptr, nullptr, 5, nullptr},
        {"items", u"items", SQL_NTS, "items"},
        {"items", u"items", 0, ""},
        {"items", u"items", 3, "ite"},
        {"caf\xc3\xa9", u"caf\u00e9", SQL_NTS, "caf\xc3\xa9"},
    };
    for (const Row& row : rows)
    {
        const orvel_wstring ansi =
            CatalogArguments::CaptureAnsi(reinterpret_cast<const SQLCHAR*>(row.m_ansi), row.m_length);
        const orvel_wstring wide =
            CatalogArguments::CaptureWide(reinterpret_cast<const SQLWCHAR*>(row.m_wide), row.m_length);
        EXPECT_EQ(nullptr == row.m_expected, ansi.IsNull());
        EXPECT_EQ(nullptr == row.m_expected, wide.IsNull());
        if (nullptr != row.m_expected)
        {
            EXPECT_EQ(row.m_expected, ansi.ToUtf8String());
            EXPECT_EQ(row.m_expected, wide.ToUtf8String());
        }
    }
}

class CatalogArgumentsTest : public StatementFixture
{};

// The lists as the connection receives them, in the functions' orders and
// kinds; the test data store has no current catalog, so a NULL catalog stays
// NULL.
TEST_F(CatalogArgumentsTest, ListsFollowEachFunctionsOrderAndKinds)
{
    // Default construction gives a NULL string, unlike the empty literal on the next line.
    const orvel_wstring null;
    const orvel_wstring empty(u"");
    struct Row
    {
        CatalogArguments m_arguments;
        int32_t m_functionId;
        std::vector<std::string> m_expected;
    };
    // Order and tags differ by function: SpecialColumns puts a number before its names, Statistics
    // puts its numbers last, and the type of GetTypeInfo carries tag 5 where the other numbers
    // carry 2.
    const Row rows[] = {
        {CatalogArguments::Tables(null, empty, empty, null), 0, {"0:NULL", "0:", "0:", "0:NULL"}},
        {CatalogArguments::Columns(orvel_wstring(u"c"), orvel_wstring(u"s"), orvel_wstring(u"t"), null), 5,
         {"0:c", "0:s", "0:t", "0:NULL"}},
        {CatalogArguments::SpecialColumns(1, null, orvel_wstring(u"s"), orvel_wstring(u"t"), 0, 1), 9,
         {"2:1", "0:NULL", "0:s", "0:t", "2:0", "2:1"}},
        {CatalogArguments::Statistics(null, null, orvel_wstring(u"t"), 0, 1), 10,
         {"0:NULL", "0:NULL", "0:t", "2:0", "2:1"}},
        {CatalogArguments::ForeignKeys(null, null, orvel_wstring(u"p"), null, null, orvel_wstring(u"f")), 7,
         {"0:NULL", "0:NULL", "0:p", "0:NULL", "0:NULL", "0:f"}},
        {CatalogArguments::GetTypeInfo(SQL_WLONGVARCHAR), 13, {"5:-10"}},
        {CatalogArguments::GetTypeInfo(SQL_ALL_TYPES), 13, {"5:0"}},
        {CatalogArguments::ProcedureColumns(null, null, orvel_wstring(u"p"), orvel_wstring(u"c")), 12,
         {"0:NULL", "0:NULL", "0:p", "0:c"}},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.m_functionId, row.m_arguments.GetFunctionId());
        EXPECT_EQ(row.m_expected, Describe(row.m_arguments.Pack(Stmt())));
    }
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
