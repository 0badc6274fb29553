// The character scalar functions count and cut whole characters: a
// character beyond U+FFFF (a surrogate pair in UTF-16, four bytes in UTF-8)
// is one character, like any other. Each function runs through unixODBC
// over literals and over text read from the plain test node, on the ANSI
// road (UTF-8 text) and on the wide one (UTF-16 text), and is held against
// SQLite on the same rows.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "orvel_e2e_string_characters";

// Texts with supplementary characters at the start, inside and at the end,
// beside BMP letters beyond ASCII; keyed 1 to n in their order.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> s_texts = {
        "\U0001F600",
        "\U0001F600a",
        "a\U0001F600",
        "a\U0001F600b\U0001F600c",
        "\u00E9\U0001F600\u00FC\U0001D11Ex",
        "  \U0001F600\u00E9 a  ",
        "plain ascii a",
        "\U0001F600\U0001F600\U0001F600a\U0001F600",
        "\u65E5\u672C\U0001F600\u8A9E",
        "",
    };
    return s_texts;
}

// Texts that case mapping lengthens (one character may map to up to three:
// ICU's full mappings), and ASCII texts that REPEAT and REPLACE lengthen;
// stored from key GROWING_FIRST_KEY on, beside the texts above.
const std::vector<std::string>& GrowingTexts()
{
    static const std::vector<std::string> s_texts = {
        "\u00DF\U0001F600", "\u00DF\u00DF\u00DF", "\u0149", "\u0390", "\u0130", "\uFB03x", "abc", "a b a",
    };
    return s_texts;
}

constexpr int GROWING_FIRST_KEY = 101;

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return 0 == (c & 0x80); });
}

// One function applied to the text "$": as the driver's SQL writes it and
// as SQLite does.
struct Case
{
    const char* m_engine;
    const char* m_sqlite;
};

const Case CASES[] = {
    // LENGTH leaves out trailing blanks.
    {"{fn LENGTH($)}", "length(rtrim($, ' '))"},
    {"{fn LEFT($, 1)}", "substr($, 1, 1)"},
    {"{fn LEFT($, 2)}", "substr($, 1, 2)"},
    {"{fn LEFT($, 4)}", "substr($, 1, 4)"},
    {"{fn RIGHT($, 1)}", "substr($, max(length($) - 1, 0) + 1)"},
    {"{fn RIGHT($, 3)}", "substr($, max(length($) - 3, 0) + 1)"},
    {"SUBSTRING($, 2, 1)", "substr($, 2, 1)"},
    {"SUBSTRING($, 2, 3)", "substr($, 2, 3)"},
    {"{fn SUBSTRING($, 3)}", "substr($, 3)"},
    {"{fn LOCATE('a', $)}", "instr($, 'a')"},
    {"{fn LOCATE('\U0001F600', $)}", "instr($, '\U0001F600')"},
    {"{fn LOCATE('\u00FC', $)}", "instr($, '\u00FC')"},
    {"{fn LOCATE('a', $, 3)}",
     "CASE WHEN instr(substr($, 3), 'a') > 0 THEN instr(substr($, 3), 'a') + 2 ELSE 0 END"},
    {"{fn LOCATE('\U0001F600', $, 2)}",
     "CASE WHEN instr(substr($, 2), '\U0001F600') > 0 THEN instr(substr($, 2), '\U0001F600') + 1 ELSE 0 END"},
    {"{fn INSERT($, 2, 1, 'X')}", "substr($, 1, 1) || 'X' || substr($, 3)"},
    {"{fn INSERT($, 3, 0, '\U0001F600')}", "substr($, 1, 2) || '\U0001F600' || substr($, 3)"},
    {"{fn REPLACE($, '\U0001F600', 'Z')}", "replace($, '\U0001F600', 'Z')"},
    {"{fn LTRIM($)}", "ltrim($, ' ')"},
    {"{fn RTRIM($)}", "rtrim($, ' ')"},
    {"{fn LENGTH({fn UCASE($)})}", "length(rtrim($, ' '))"},
    {"{fn CONCAT($, '\U0001F600')}", "$ || '\U0001F600'"},
    {"{fn LENGTH({fn CONCAT($, '\U0001F600b')})}", "length($ || '\U0001F600b')"},
    {"{fn LENGTH({fn REPEAT($, 2)})}", "length(rtrim($ || $, ' '))"},
    {"{fn RIGHT({fn REPEAT($, 2)}, 2)}", "substr($ || $, max(length($ || $) - 2, 0) + 1)"},
    // A cut to a length in characters; CHAR pads to it.
    {"CAST($ AS VARCHAR(2))", "substr($, 1, 2)"},
    {"CAST($ AS VARCHAR(5))", "substr($, 1, 5)"},
    {"CAST($ AS CHAR(6))", "substr($ || '      ', 1, 6)"},
};

// Functions whose value can be longer than their argument, or that carry
// such a value on, over the text "$" (k is the row's key); SQLite's form
// answers for ASCII texts (its upper() and lower() map ASCII only).
const Case GROWING_CASES[] = {
    {"{fn UCASE($)}", "upper($)"},
    {"{fn LCASE($)}", "lower($)"},
    {"UPPER($)", "upper($)"},
    {"LOWER({fn UCASE($)})", "lower(upper($))"},
    {"{fn UCASE(CAST($ AS VARCHAR(5)))}", "upper(substr($, 1, 5))"},
    {"CAST({fn UCASE($)} AS VARCHAR(20))", "upper($)"},
    {"{fn CONCAT({fn UCASE($)}, $)}", "upper($) || $"},
    {"{fn INSERT($, 1, 0, {fn UCASE($)})}", "upper($) || $"},
    {"CASE WHEN k > 0 THEN {fn UCASE($)} ELSE 'x' END", "upper($)"},
    {"COALESCE({fn LCASE($)}, 'x')", "lower($)"},
    {"{fn IFNULL({fn UCASE($)}, 'x')}", "upper($)"},
    {"{fn REPEAT($, 1500)}", "replace(hex(zeroblob(1500)), '00', $)"},
    {"{fn REPEAT($, k * 15)}", "replace(hex(zeroblob(k * 15)), '00', $)"},
    {"{fn REPLACE({fn REPEAT($, 700)}, 'a', 'xyzw')}",
     "replace(replace(hex(zeroblob(700)), '00', $), 'a', 'xyzw')"},
};

// What ICU's full case mapping makes of texts, as the engine answers
// without a temporary table.
struct Mapping
{
    const char* m_expression;
    const char* m_expected;
};

const Mapping CASE_MAPPINGS[] = {
    {"{fn UCASE('\u00DF\U0001F600')}", "SS\U0001F600"},
    {"{fn UCASE('\u00DF\u00DF\u00DF')}", "SSSSSS"},
    {"{fn UCASE('\u0149')}", "\u02BCN"},
    {"{fn UCASE('\u0390')}", "\u0399\u0308\u0301"},
    {"{fn LCASE('\u0130')}", "i\u0307"},
    {"UPPER('\uFB03x')", "FFIX"},
};

// The forms of one query "SELECT k, <value> FROM <table> <filter>" that
// pass the value through a temporary table: a sort, DISTINCT, grouping,
// UNION and the inner side of a join. "@" stands for the value, "#" for
// the table and "%" for the filter.
const char* const TEMPORARY_TABLE_FORMS[] = {
    "SELECT k, @ FROM # % ORDER BY k",
    "SELECT DISTINCT k, @ FROM # %",
    "SELECT k, MAX(@) FROM # % GROUP BY k",
    "SELECT k, @ FROM # % UNION SELECT k, @ FROM # %",
    "SELECT a.k, b.v FROM # a INNER JOIN (SELECT k, @ AS v FROM # %) b ON a.k = b.k",
};

std::string Substitute(const std::string& pattern, const std::string& operand)
{
    std::string out;
    for (const char c : pattern)
    {
        if ('$' == c)
        {
            out += operand;
        }
        else
        {
            out += c;
        }
    }
    return out;
}

std::string Fill(const std::string& form, const std::string& value, const std::string& table,
                 const std::string& filter)
{
    std::string out;
    for (const char c : form)
    {
        out += ('@' == c) ? value : ('#' == c) ? table : ('%' == c) ? filter : std::string(1, c);
    }
    return out;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

class StringFunctionCharactersEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    StringFunctionCharactersEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    void SetUp() override
    {
        KeyspaceEndToEndTest::SetUp();
        m_table = TestTableName();
        ASSERT_NO_FATAL_FAILURE(CreateTable(m_table, "(k int PRIMARY KEY, t text)"));
        m_sqlite.Execute("CREATE TABLE texts (k INTEGER PRIMARY KEY, t TEXT)");
        for (size_t i = 0; i < Texts().size(); ++i)
        {
            ASSERT_NO_FATAL_FAILURE(StoreRow(static_cast<int>(i + 1), Texts()[i]));
        }
    }

    // Stores the text under the key in both tables.
    void StoreRow(int key, const std::string& text)
    {
        const std::string row = std::to_string(key) + ", " + Quoted(text);
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table(m_table) + " (k, t) VALUES (" + row + ")"));
        m_sqlite.Execute("INSERT INTO texts (k, t) VALUES (" + row + ")");
    }

    void ConnectAnsi() { ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;")); }

    // Connects through SQLDriverConnectW, so that unixODBC calls the driver's
    // wide entry points with the wide text.
    void ConnectWide()
    {
        Disconnect();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        std::string text = Utf16Bytes(std::string("DSN=") + SQL_DSN + ";QueryMode=0;");
        text.append(2, '\0');
        const SQLRETURN result = SQLDriverConnectW(m_connection, nullptr, reinterpret_cast<SQLWCHAR*>(&text[0]),
                                                   SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << Diagnostics(SQL_HANDLE_DBC, m_connection);
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // The rows of a query run as wide text and read as SQL_C_WCHAR, in UTF-8.
    TextRows QueryWide(const std::string& sql)
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        std::string text = Utf16Bytes(sql);
        text.append(2, '\0');
        const SQLRETURN executed =
            SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR*>(&text[0]), SQL_NTS);
        EXPECT_TRUE(SQL_SUCCEEDED(executed)) << sql << "\n" << StatementDiagnostics();
        TextRows rows;
        if (!SQL_SUCCEEDED(executed))
        {
            return rows;
        }
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        SQLRETURN fetched;
        while (SQL_SUCCEEDED(fetched = SQLFetch(m_statement)))
        {
            std::vector<std::string> row;
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
            {
                char buffer[512];
                SQLLEN indicator = 0;
                const SQLRETURN read =
                    SQLGetData(m_statement, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
                // A cast that cuts its text warns; the buffer holds every value whole.
                EXPECT_TRUE(SQL_SUCCEEDED(read)) << sql << "\n" << StatementDiagnostics();
                EXPECT_LT(indicator, static_cast<SQLLEN>(sizeof(buffer))) << sql;
                row.push_back((SQL_NULL_DATA == indicator)
                                  ? std::string("NULL")
                                  : Utf8OfUtf16Bytes(std::string(buffer, static_cast<size_t>(indicator))));
            }
            rows.push_back(row);
        }
        EXPECT_EQ(SQL_NO_DATA, fetched) << StatementDiagnostics();
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return rows;
    }

    // Every case over the column, on both roads, against SQLite's rows.
    void CheckColumn(bool wide)
    {
        for (const Case& c : CASES)
        {
            const std::string sql = "SELECT k, " + Substitute(c.m_engine, "t") + " FROM " + Table(m_table) +
                                    " ORDER BY k";
            const TextRows expected =
                m_sqlite.Query("SELECT k, " + Substitute(c.m_sqlite, "t") + " FROM texts ORDER BY k");
            EXPECT_EQ(expected, wide ? QueryWide(sql) : Query(sql)) << (wide ? "wide: " : "ANSI: ") << sql;
        }
    }

    // Every case over each text as a literal, on both roads.
    void CheckLiterals(bool wide)
    {
        for (const std::string& text : Texts())
        {
            for (const Case& c : CASES)
            {
                const std::string sql = "SELECT " + Substitute(c.m_engine, Quoted(text)) + " FROM " +
                                        Table(m_table) + " WHERE k = 1";
                const TextRows expected = m_sqlite.Query("SELECT " + Substitute(c.m_sqlite, Quoted(text)));
                EXPECT_EQ(expected, wide ? QueryWide(sql) : Query(sql))
                    << (wide ? "wide: " : "ANSI: ") << sql;
            }
        }
    }

    // Stores the growing texts in both tables.
    void StoreGrowingTexts()
    {
        for (size_t i = 0; i < GrowingTexts().size(); ++i)
        {
            ASSERT_NO_FATAL_FAILURE(StoreRow(GROWING_FIRST_KEY + static_cast<int>(i), GrowingTexts()[i]));
        }
    }

    // Stores count copies of piece under the key; the text stored.
    std::string StoreRepeated(int key, const std::string& piece, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
        {
            text += piece;
        }
        Run("INSERT INTO " + Table(m_table) + " (k, t) VALUES (" + std::to_string(key) + ", " + Quoted(text) +
            ")");
        return text;
    }

    // The rows of "SELECT k, <value>" without a temporary table, checked to
    // come back the same through each temporary-table form.
    TextRows CheckForms(const std::string& value, const std::string& filter, bool wide = false)
    {
        const std::string table = Table(m_table);
        const auto run = [this, wide](const std::string& sql) {
            return Sorted(wide ? QueryWide(sql) : Query(sql));
        };
        const TextRows plain = run(Fill("SELECT k, @ FROM # %", value, table, filter));
        EXPECT_FALSE(plain.empty()) << value;
        for (const char* form : TEMPORARY_TABLE_FORMS)
        {
            const std::string sql = Fill(form, value, table, filter);
            EXPECT_EQ(plain, run(sql)) << (wide ? "wide: " : "ANSI: ") << sql;
        }
        // UNION ALL converts each side's values into the union's type.
        TextRows twice = plain;
        twice.insert(twice.end(), plain.begin(), plain.end());
        const std::string all =
            Fill("SELECT k, @ FROM # % UNION ALL SELECT k, @ FROM # %", value, table, filter);
        EXPECT_EQ(Sorted(twice), run(all)) << (wide ? "wide: " : "ANSI: ") << all;
        return plain;
    }

    // The rows of a query, binary columns read as bytes (in full pieces) and
    // shown as upper-case hex, the others as text.
    TextRows QueryHex(const std::string& sql)
    {
        TextRows rows;
        const SQLRETURN executed = ExecDirect(sql);
        EXPECT_TRUE(SQL_SUCCEEDED(executed)) << sql << "\n" << StatementDiagnostics();
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(executed) || !SQL_SUCCEEDED(SQLNumResultCols(m_statement, &columns)))
        {
            return rows;
        }
        std::vector<bool> isBinary;
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
        {
            SQLLEN type = 0;
            SQLColAttribute(m_statement, column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
            isBinary.push_back((SQL_BINARY == type) || (SQL_VARBINARY == type) || (SQL_LONGVARBINARY == type));
        }
        while (SQL_SUCCEEDED(SQLFetch(m_statement)))
        {
            std::vector<std::string> row;
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
            {
                if (!isBinary[column - 1])
                {
                    row.push_back(GetText(column));
                    continue;
                }
                std::string hex;
                unsigned char buffer[255];
                SQLLEN indicator = 0;
                SQLRETURN result;
                while (SQL_SUCCEEDED(result = SQLGetData(m_statement, column, SQL_C_BINARY, buffer,
                                                         sizeof(buffer), &indicator)))
                {
                    const size_t piece = ((SQL_NO_TOTAL == indicator) || (indicator > (SQLLEN)sizeof(buffer)))
                                             ? sizeof(buffer)
                                             : static_cast<size_t>(indicator);
                    for (size_t i = 0; i < piece; ++i)
                    {
                        hex += "0123456789ABCDEF"[buffer[i] >> 4];
                        hex += "0123456789ABCDEF"[buffer[i] & 15];
                    }
                    if (SQL_SUCCESS == result)
                    {
                        break;
                    }
                }
                row.push_back(hex);
            }
            rows.push_back(row);
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return rows;
    }

    std::string m_table;
    SQLEngine::Test::SqliteOracle m_sqlite;
};

TEST_F(StringFunctionCharactersEndToEndTest, FunctionsOfLiteralsCountWholeCharacters)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAnsi());
    // The values that first showed the fault.
    const TextRows one = {{"1"}};
    EXPECT_EQ(one, Query("SELECT {fn LENGTH('\U0001F600')} FROM " + Table(m_table) + " WHERE k = 1"));
    EXPECT_EQ(TextRows({{"\U0001F600"}}),
              Query("SELECT {fn LEFT('\U0001F600a', 1)} FROM " + Table(m_table) + " WHERE k = 1"));
    EXPECT_EQ(TextRows({{"a"}}),
              Query("SELECT SUBSTRING('\U0001F600a', 2, 1) FROM " + Table(m_table) + " WHERE k = 1"));
    EXPECT_EQ(TextRows({{"2"}}),
              Query("SELECT {fn LOCATE('a', '\U0001F600a')} FROM " + Table(m_table) + " WHERE k = 1"));
    EXPECT_EQ(TextRows({{"\U0001F600"}}),
              Query("SELECT {fn RIGHT('a\U0001F600', 1)} FROM " + Table(m_table) + " WHERE k = 1"));

    CheckLiterals(false);
    ASSERT_NO_FATAL_FAILURE(ConnectWide());
    CheckLiterals(true);
}

TEST_F(StringFunctionCharactersEndToEndTest, FunctionsOfStoredTextCountWholeCharacters)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAnsi());
    CheckColumn(false);
    ASSERT_NO_FATAL_FAILURE(ConnectWide());
    CheckColumn(true);
}

// A value never changes on its way through a sort, DISTINCT, grouping, UNION
// or a join's inner side, however much longer than its argument a function
// made it.
TEST_F(StringFunctionCharactersEndToEndTest, LongerValuesPassTemporaryTablesWhole)
{
    ASSERT_NO_FATAL_FAILURE(StoreGrowingTexts());
    ASSERT_NO_FATAL_FAILURE(ConnectAnsi());
    const std::string firstKey = std::to_string(GROWING_FIRST_KEY);
    const std::string one = "WHERE k = " + firstKey;
    const std::string all = "WHERE k >= " + firstKey;
    for (const Mapping& mapping : CASE_MAPPINGS)
    {
        EXPECT_EQ(TextRows({{firstKey, mapping.m_expected}}), CheckForms(mapping.m_expression, one))
            << mapping.m_expression;
    }
    std::set<std::string> asciiKeys;
    std::string asciiKeyList;
    for (size_t i = 0; i < GrowingTexts().size(); ++i)
    {
        if (IsAscii(GrowingTexts()[i]))
        {
            const std::string key = std::to_string(GROWING_FIRST_KEY + static_cast<int>(i));
            asciiKeys.insert(key);
            asciiKeyList += (asciiKeyList.empty() ? "" : ", ") + key;
        }
    }
    for (const Case& c : GROWING_CASES)
    {
        for (const std::string& text : GrowingTexts())
        {
            const TextRows plain = CheckForms(Substitute(c.m_engine, Quoted(text)), one);
            if (IsAscii(text))
            {
                EXPECT_EQ(m_sqlite.Query("SELECT k, " + Substitute(c.m_sqlite, Quoted(text)) +
                                         " FROM texts " + one),
                          plain)
                    << c.m_engine << " of " << text;
            }
        }
        TextRows plainAscii;
        for (const std::vector<std::string>& row : CheckForms(Substitute(c.m_engine, "t"), all))
        {
            if (asciiKeys.count(row[0]))
            {
                plainAscii.push_back(row);
            }
        }
        EXPECT_EQ(m_sqlite.QuerySorted("SELECT k, " + Substitute(c.m_sqlite, "t") + " FROM texts " + all +
                                       " AND k IN (" + asciiKeyList + ")"),
                  plainAscii)
            << c.m_engine << " of the column";
    }

    // Values of different widths in one column take the widest.
    const char* const mixedWidths[] = {
        "SELECT k, 'ab' FROM # % UNION SELECT k, t FROM # %",
        "SELECT k, t FROM # % UNION SELECT k, 'ab' FROM # %",
        "SELECT k, 'a' FROM # % UNION SELECT k, t || t || t FROM # %",
        "SELECT k, CASE WHEN k > 104 THEN 'x' ELSE t || t || t END FROM # % ORDER BY k",
        "SELECT DISTINCT k, COALESCE(t || t, 'x') FROM # %",
    };
    for (const char* query : mixedWidths)
    {
        const std::string sql = Fill(query, "", Table(m_table), all);
        EXPECT_EQ(m_sqlite.QuerySorted(Fill(query, "", "texts", all)), Sorted(Query(sql))) << sql;
    }

    // The wide road: the values come back as UTF-16 and the literals go in
    // as UTF-16.
    ASSERT_NO_FATAL_FAILURE(ConnectWide());
    for (const Mapping& mapping : CASE_MAPPINGS)
    {
        EXPECT_EQ(TextRows({{firstKey, mapping.m_expected}}), CheckForms(mapping.m_expression, one, true))
            << "wide: " << mapping.m_expression;
    }
}

// Stored text joined with || and read in pieces: each piece once, then the
// end (the pieces are bounded, so a reader that never ends fails instead of
// hanging).
TEST_F(StringFunctionCharactersEndToEndTest, ConcatenatedTextReadInPiecesEnds)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAnsi());
    const std::string text = StoreRepeated(400, "abc\u00E9", 300);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT t || t FROM " + Table(m_table) + " WHERE k = 400")))
        << StatementDiagnostics();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement))) << StatementDiagnostics();
    std::string value;
    CellRead read;
    for (int pieces = 0; pieces < 100; ++pieces)
    {
        char buffer[256];
        read = GetCell(1, SQL_C_CHAR, buffer, sizeof(buffer));
        if (!SQL_SUCCEEDED(read.m_result))
        {
            break;
        }
        const bool isLast = (SQL_SUCCESS == read.m_result);
        value.append(buffer, isLast ? static_cast<size_t>(read.m_indicator) : sizeof(buffer) - 1);
        if (isLast)
        {
            break;
        }
    }
    EXPECT_EQ(SQL_SUCCESS, read.m_result) << read.m_state;
    EXPECT_EQ(text + text, value);
    SQLFreeStmt(m_statement, SQL_CLOSE);
}

// A long narrow value of four-byte characters read in pieces through a
// temporary table: its inline prefix keeps whole characters and so ends
// short of its room, and a piece from beyond that end comes from the rest.
TEST_F(StringFunctionCharactersEndToEndTest, LongTextOfFourByteCharactersPassesTemporaryTablesInPieces)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAnsi());
    const std::string text = StoreRepeated(200, "\u00DF\U0001F600", 700);
    ASSERT_FALSE(HasFatalFailure());
    const TextRows expected = {{"200", text + text}};
    const std::string value = "{fn LTRIM({fn CONCAT(t, t)})}";
    const std::string filter = "WHERE k = 200";
    for (const char* form : TEMPORARY_TABLE_FORMS)
    {
        const std::string sql = Fill(form, value, Table(m_table), filter);
        EXPECT_EQ(expected, Query(sql)) << sql;
    }
}

// A string function's long narrow value of four-byte characters, read
// straight from the function in pieces that each fill the buffer, comes
// back as it is.
TEST_F(StringFunctionCharactersEndToEndTest, LongNarrowTextOfFourByteCharactersReadInPieces)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAnsi());
    const std::string text = StoreRepeated(200, "\u00DF\U0001F600", 700);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(TextRows({{"200", text + text}}),
              Query("SELECT k, {fn LTRIM({fn CONCAT(t, t)})} FROM " + Table(m_table) + " WHERE k = 200"));
}

// A cell read with SQLGetData in pieces of one buffer size: every piece
// that answers "01004" fills the buffer less its terminator (whole code
// units), cutting a character where it must, and the pieces join to the
// value. A buffer without room for a code unit gets "01004" and nothing.
void ReadCellInPieces(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLLEN bufferLength,
                      const std::string& expected, const std::string& what)
{
    const SQLLEN width = (SQL_C_WCHAR == cType) ? 2 : 1;
    const SQLLEN room = std::max<SQLLEN>(bufferLength - width, 0) / width * width;
    std::vector<char> buffer(static_cast<size_t>(bufferLength) + 1);
    std::string value;
    const size_t calls = expected.size() + 2;
    for (size_t call = 0; call < calls; ++call)
    {
        std::fill(buffer.begin(), buffer.end(), '\x7F');
        SQLLEN indicator = 0;
        const SQLRETURN read = SQLGetData(statement, column, cType, buffer.data(), bufferLength, &indicator);
        if (SQL_SUCCESS == read)
        {
            ASSERT_LE(indicator, room) << what;
            ASSERT_GE(indicator, 0) << what;
            value.append(buffer.data(), static_cast<size_t>(indicator));
            break;
        }
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, read) << what << " at " << value.size();
        // Full: the terminator, where it fits, follows the room's bytes.
        if (room + width <= bufferLength)
        {
            ASSERT_EQ(std::string(static_cast<size_t>(width), '\0'),
                      std::string(buffer.data() + room, static_cast<size_t>(width)))
                << what << " at " << value.size();
        }
        ASSERT_TRUE((SQL_NO_TOTAL == indicator) || (indicator > room)) << what << " " << indicator;
        if (0 == room)
        {
            return;
        }
        value.append(buffer.data(), static_cast<size_t>(room));
        ASSERT_EQ(0, expected.compare(0, value.size(), value)) << what << " differs before " << value.size();
    }
    EXPECT_EQ(expected.size(), value.size()) << what;
    EXPECT_TRUE(expected == value) << what;
}

// Texts of characters of one UTF-8 width each (1 to 4 bytes), none with a
// case beyond ASCII, so that UCASE and SQLite's upper() agree.
const char* const WIDTH_PIECES[] = {"ab", "\u00D7\u00F7", "\u20AC\u65E5", "\U0001F600\U0001D11E"};

constexpr int SHORT_PIECES_KEY = 601;
constexpr int LONG_PIECES_KEY = 611;

// Values read in pieces: the plain column, a long one, and string
// functions' values, narrow (UCASE, LTRIM's long one) and wide (REPLACE).
const Case PIECE_CASES[] = {
    {"$", "$"},
    {"CAST($ AS LONGVARCHAR)", "$"},
    {"{fn CONCAT($, $)}", "$ || $"},
    {"{fn LTRIM({fn CONCAT($, $)})}", "ltrim($ || $, ' ')"},
    {"{fn UCASE($)}", "upper($)"},
    {"{fn REPLACE($, 'a', '\u00E9\U0001F600')}", "replace($, 'a', '\u00E9\U0001F600')"},
};

// Buffer sizes around a character boundary, for the short values, and a
// piece's common sizes, for the long ones.
const SQLLEN SMALL_BUFFERS[] = {1, 2, 3, 4, 5, 6, 7, 8};
const SQLLEN LARGE_BUFFERS[] = {255, 256, 4096};

// Each value, read in pieces into narrow and wide buffers of every size, as
// it comes from a column (plain and long), from a string function, and
// through a sort: the pieces join to SQLite's value and each cut piece is
// full.
TEST_F(StringFunctionCharactersEndToEndTest, PiecesOfEverySizeJoinToTheValue)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAnsi());
    for (size_t i = 0; i < std::size(WIDTH_PIECES); ++i)
    {
        for (const int key : {SHORT_PIECES_KEY, LONG_PIECES_KEY})
        {
            // Blanks for LTRIM and an "a" for REPLACE ahead of the characters.
            std::string text = "  a";
            for (int n = (SHORT_PIECES_KEY == key) ? 30 : 950; n > 0; --n)
            {
                text += WIDTH_PIECES[i];
            }
            ASSERT_NO_FATAL_FAILURE(StoreRow(key + static_cast<int>(i), text));
        }
    }
    const std::string filter = " WHERE k >= " + std::to_string(SHORT_PIECES_KEY);
    for (const Case& c : PIECE_CASES)
    {
        std::map<std::string, std::string> expected;
        for (const std::vector<std::string>& row :
             m_sqlite.Query("SELECT k, " + Substitute(c.m_sqlite, "t") + " FROM texts" + filter))
        {
            expected[row[0]] = row[1];
        }
        // The value once per buffer size: column 2 + i for SMALL_BUFFERS[i],
        // then the large ones.
        std::string columns;
        for (size_t n = 0; n < std::size(SMALL_BUFFERS) + std::size(LARGE_BUFFERS); ++n)
        {
            columns += ", " + Substitute(c.m_engine, "t");
        }
        for (const char* order : {"", " ORDER BY k"})
        {
            for (const SQLSMALLINT cType : {SQL_C_CHAR, SQL_C_WCHAR})
            {
                const std::string sql = "SELECT k" + columns + " FROM " + Table(m_table) + filter + order;
                ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(sql))) << sql << "\n" << StatementDiagnostics();
                size_t rows = 0;
                while (SQL_SUCCEEDED(SQLFetch(m_statement)))
                {
                    ++rows;
                    const std::string key = GetText(1);
                    const bool isShort = std::stoi(key) < LONG_PIECES_KEY;
                    const std::string value =
                        (SQL_C_WCHAR == cType) ? Utf16Bytes(expected[key]) : expected[key];
                    const auto read = [&](SQLUSMALLINT column, SQLLEN size) {
                        EXPECT_NO_FATAL_FAILURE(ReadCellInPieces(m_statement, column, cType, size, value,
                                                                 sql + " key " + key + " C type " +
                                                                     std::to_string(cType) + " buffer " +
                                                                     std::to_string(size)));
                    };
                    SQLUSMALLINT column = 2;
                    for (const SQLLEN size : SMALL_BUFFERS)
                    {
                        if (isShort)
                        {
                            read(column, size);
                        }
                        ++column;
                    }
                    for (const SQLLEN size : LARGE_BUFFERS)
                    {
                        read(column++, size);
                    }
                }
                EXPECT_EQ(expected.size(), rows) << sql;
                SQLFreeStmt(m_statement, SQL_CLOSE);
            }
        }
    }
}

// Stored text longer than its column's declared length (the
// StringColumnLength setting, 4000 characters) comes back whole when read
// straight, and so through a sort.
TEST_F(StringFunctionCharactersEndToEndTest, StoredTextLongerThanItsDeclaredLengthPassesASortWhole)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAnsi());
    const std::string text = StoreRepeated(300, "\u00E9", 17000);
    ASSERT_FALSE(HasFatalFailure());
    const TextRows expected = {{"300", text}};
    const std::string query = "SELECT k, t FROM " + Table(m_table) + " WHERE k = 300";
    EXPECT_EQ(expected, Query(query));
    EXPECT_EQ(expected, Query(query + " ORDER BY k"));
}

// Text and blobs longer than their columns' declared lengths (text 4000
// characters, blobs 8000 bytes) keep their whole values through every
// temporary table, as keys too: values equal in their first 4000 characters
// (or 8000 bytes) stay apart, equal ones fall together. So too with the
// declared lengths raised up to the most the data source tool accepts, where
// the same values are shorter than declared yet longer than a row's cell
// holds; the rows then take the room of their values, so that the temporary
// tables of these few rows write about what they write at the default
// length (the long values' cache), not the declared length's gigabytes.
// Held against SQLite on the same rows.
TEST_F(StringFunctionCharactersEndToEndTest, ValuesLongerThanTheirDeclaredLengthsPassTemporaryTablesWhole)
{
    // Made and filled through CQL (blob literals), read through SQL.
    const std::string table = "long_values";
    ASSERT_NO_FATAL_FAILURE(CreateTable(table, "(k int PRIMARY KEY, t text, b blob)"));
    m_sqlite.Execute("CREATE TABLE long_values (k INTEGER PRIMARY KEY, t TEXT, b BLOB)");
    const auto repeat = [](const std::string& piece, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
        {
            text += piece;
        }
        return text;
    };
    const std::string accents = repeat("\u00E9", 17000);
    const std::string letters = repeat("a", 4000);
    struct Row
    {
        int m_key;
        std::string m_text;
        std::string m_hex;
    };
    const std::vector<Row> rows = {
        {1, accents, repeat("AB", 9000)},
        {2, accents + "a", repeat("AB", 9000) + "01"},
        {3, accents + "b", repeat("AB", 9000) + "02"},
        {4, accents + "a", repeat("AB", 9000) + "01"},
        {5, letters + "x", repeat("CD", 8000) + "01"},
        {6, letters + "y", repeat("CD", 8000) + "02"},
        {7, letters, repeat("CD", 8000)},
        {8, "short", "0102"},
    };
    for (const Row& row : rows)
    {
        const std::string values = std::to_string(row.m_key) + ", " + Quoted(row.m_text) + ", ";
        ASSERT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + Table(table) + " (k, t, b) VALUES (" + values + "0x" + row.m_hex + ")"));
        m_sqlite.Execute("INSERT INTO long_values (k, t, b) VALUES (" + values + "x'" + row.m_hex + "')");
    }
    // The engine's form and SQLite's (blobs as hex text); "#" is the table.
    const Case queries[] = {
        {"SELECT k, t, b FROM # ORDER BY k", "SELECT k, t, hex(b) FROM # ORDER BY k"},
        {"SELECT k, t FROM # ORDER BY t, k", "SELECT k, t FROM # ORDER BY t, k"},
        {"SELECT k, b FROM # ORDER BY b DESC, k", "SELECT k, hex(b) FROM # ORDER BY b DESC, k"},
        {"SELECT k, t, b FROM #", "SELECT k, t, hex(b) FROM #"},
        {"SELECT DISTINCT t FROM #", "SELECT DISTINCT t FROM #"},
        {"SELECT DISTINCT b FROM #", "SELECT DISTINCT hex(b) FROM #"},
        {"SELECT DISTINCT k, t, b FROM #", "SELECT DISTINCT k, t, hex(b) FROM #"},
        {"SELECT t, COUNT(*) FROM # GROUP BY t", "SELECT t, COUNT(*) FROM # GROUP BY t"},
        {"SELECT b, MIN(k) FROM # GROUP BY b", "SELECT hex(b), MIN(k) FROM # GROUP BY b"},
        {"SELECT k, MAX(t) FROM # GROUP BY k", "SELECT k, MAX(t) FROM # GROUP BY k"},
        {"SELECT COUNT(DISTINCT t), COUNT(DISTINCT b) FROM #", "SELECT COUNT(DISTINCT t), COUNT(DISTINCT b) FROM #"},
        {"SELECT t FROM # UNION SELECT t FROM #", "SELECT t FROM # UNION SELECT t FROM #"},
        {"SELECT k, b FROM # UNION SELECT k, b FROM #", "SELECT k, hex(b) FROM # UNION SELECT k, hex(b) FROM #"},
        {"SELECT a.k, c.t, c.b FROM # a INNER JOIN (SELECT k, t, b FROM #) c ON a.k = c.k",
         "SELECT a.k, c.t, hex(c.b) FROM # a INNER JOIN (SELECT k, t, b FROM #) c ON a.k = c.k"},
        {"SELECT a.k, c.k FROM # a INNER JOIN (SELECT k, t FROM #) c ON a.t = c.t",
         "SELECT a.k, c.k FROM # a INNER JOIN (SELECT k, t FROM #) c ON a.t = c.t"},
    };
    uint64_t writtenByDefault = 0;
    for (const char* lengths : {"", "StringColumnLength=1000000;BinaryColumnLength=1000000;",
                                "StringColumnLength=67108864;BinaryColumnLength=67108864;"})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, std::string("QueryMode=0;") + lengths));
        const uint64_t written = WrittenBytes();
        for (const Case& query : queries)
        {
            const std::string sql = Fill(query.m_engine, "", Table(table), "");
            EXPECT_EQ(m_sqlite.QuerySorted(Fill(query.m_sqlite, "", "long_values", "")), Sorted(QueryHex(sql)))
                << sql << " " << lengths;
        }
        // The ordered results (the first three) in their order.
        for (size_t i = 0; i < 3; ++i)
        {
            const std::string sql = Fill(queries[i].m_engine, "", Table(table), "");
            EXPECT_EQ(m_sqlite.Query(Fill(queries[i].m_sqlite, "", "long_values", "")), QueryHex(sql))
                << sql << " " << lengths;
        }
        const uint64_t writtenNow = WrittenBytes() - written;
        if ('\0' == lengths[0])
        {
            writtenByDefault = writtenNow;
        }
        EXPECT_LE(writtenNow, 2 * writtenByDefault + (uint64_t(1) << 20)) << lengths;
    }
}

// Text columns of every Cassandra text kind (text and varchar, UTF-8 of one
// SQL type that differ by their kind only; ascii, of its own encoding)
// compared and joined with one another, values beyond ASCII and longer than
// the declared length among them. Held against SQLite on the same rows.
TEST_F(StringFunctionCharactersEndToEndTest, TextOfEveryKindComparesAndJoinsWhole)
{
    const std::string table = "text_kinds";
    ASSERT_NO_FATAL_FAILURE(CreateTable(table, "(k int PRIMARY KEY, t text, v varchar, a ascii)"));
    m_sqlite.Execute("CREATE TABLE text_kinds (k INTEGER PRIMARY KEY, t TEXT, v TEXT, a TEXT)");
    std::string longText;
    for (int i = 0; i < 4500; ++i)
    {
        longText += "\u00E9";
    }
    const std::vector<std::string> rows = {
        "1, 'abc', 'abc', 'abc'",
        "2, '\u00E9\U0001F600', '\u00E9\U0001F600', 'x'",
        "3, 'x', 'y', 'x'",
        "4, '" + longText + "', '" + longText + "', 'y'",
        "5, '" + longText + "a', '" + longText + "', 'abc'",
    };
    for (const std::string& row : rows)
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table(table) + " (k, t, v, a) VALUES (" + row + ")"));
        m_sqlite.Execute("INSERT INTO text_kinds (k, t, v, a) VALUES (" + row + ")");
    }
    ASSERT_NO_FATAL_FAILURE(ConnectAnsi());
    const char* const queries[] = {
        "SELECT a.k, c.k FROM # a INNER JOIN # c ON a.t = c.v",
        "SELECT a.k, c.k FROM # a INNER JOIN # c ON a.t = c.t WHERE a.k < c.k",
        "SELECT a.k, c.k FROM # a INNER JOIN # c ON a.v = c.a",
        "SELECT a.k, c.k FROM # a INNER JOIN # c ON a.a = c.t",
        "SELECT k, t FROM # WHERE t = v",
        "SELECT k, v FROM # WHERE v = a",
        "SELECT a.k, c.v FROM # a INNER JOIN (SELECT k, v FROM # WHERE k > 1) c ON a.t = c.v",
    };
    for (const char* query : queries)
    {
        const std::string sql = Fill(query, "", Table(table), "");
        EXPECT_EQ(SQL_SUCCESS, ExecDirect(sql)) << sql << "\n" << StatementDiagnostics();
        EXPECT_EQ(m_sqlite.QuerySorted(Fill(query, "", "text_kinds", "")), Sorted(Query(sql))) << sql;
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
