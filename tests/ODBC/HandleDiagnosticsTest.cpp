/*
 * Checks the diagnostic records of an ODBC handle: how they are posted, ranked, mapped to an ODBC
 * version's SQLSTATEs, localized and read back. Each test posts errors or warnings into a fresh
 * object backed by an in-memory message source, then reads them through SQLGetDiagRec and
 * SQLGetDiagField as an application would. Record numbers start at 1 and follow rank, not posting
 * order, so a record's number can change as others are posted. Clearing removes the records and
 * resets the header counts, and the table-driven tests rely on this between cases. The last part
 * posts, reads and clears from several threads at once.
 */
#include "ODBC/HandleDiagnostics.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include "ODBC/DataWarningOrError.h"
#include "tests/Support/TestMessageSource.h"

namespace Orvel {
namespace ODBC {
namespace {

using namespace Support;

class HandleDiagnosticsTest : public ::testing::Test
{
protected:
    HandleDiagnosticsTest()
    {
        // The last argument is the native error code. The English and French texts of one key have
        // different codes, 11 and 12, so a test can tell which one was used.
        m_source.Add("en-US", COMPONENT_ID_ODBC, "StrRightTruncWarn", u"String data, right truncated.", 11);
        m_source.Add("fr-FR", COMPONENT_ID_ODBC, "StrRightTruncWarn", u"Texte tronqué.", 12);
        m_source.Add("en-US", COMPONENT_ID_ODBC, "GenErr", u"General error.", 7);
        m_source.Add("en-US", COMPONENT_ID_ODBC, "Named", u"Bad %1.", 8);
        m_diagnostics.reset(new HandleDiagnostics(&m_source, orvel_wstring(u""), orvel_wstring(u"")));
    }

    // Reads with a six-character buffer, which is exactly a SQLSTATE and its terminator. The
    // record has to exist, or the expectation fails and the result is empty.
    std::string SqlState(int16_t record)
    {
        char16_t buffer[6] = {};
        EXPECT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagRec(record, buffer, nullptr, nullptr, 0, nullptr));
        return orvel_wstring(buffer).ToUtf8String();
    }

    // The states in rank order, which is what most tests compare.
    std::vector<std::string> AllSqlStates()
    {
        std::vector<std::string> states;
        for (int16_t i = 1; i <= m_diagnostics->GetRecordCount(); ++i)
        {
            states.push_back(SqlState(i));
        }
        return states;
    }

    std::u16string TextField(int16_t record, int16_t field)
    {
        char16_t buffer[64] = {};
        int16_t length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  m_diagnostics->SQLGetDiagField(record, field, buffer, sizeof(buffer), &length));
        // SQLGetDiagField counts in bytes, both for the buffer and for the length it returns,
        // hence the division. "Bad value." comes back as 20 bytes and becomes 10 characters. The
        // text must fit in 63 characters: a longer one fails the expectation and reports a length
        // beyond the buffer.
        return std::u16string(buffer, static_cast<size_t>(length) / 2);
    }

    // Posts the same message for any state, so the state and row are all that differ between
    // records. A row or column of -1 means that none applies.
    void PostGeneral(DiagState state, int64_t row = -1)
    {
        m_diagnostics->PostError(state, COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"), row, -1);
    }

    // Declared before the diagnostics that hold a pointer to it, so it is destroyed after them.
    Support::Test::TestMessageSource m_source;
    std::unique_ptr<HandleDiagnostics> m_diagnostics;
};

// Records come back by row, then errors before no-data before warnings, with
// ODBC-defined subclasses ranking below the others of their kind.
TEST_F(HandleDiagnosticsTest, RecordsAreRankedWhenRead)
{
    struct Posting
    {
        DiagState m_state;
        int64_t m_row;
        bool m_isWarning;
    };
    struct OrderCase
    {
        std::vector<Posting> m_postings;
        // The states in the order they are to be read, which differs from the posting order in
        // several cases.
        std::vector<std::string> m_expected;
    };
    // The row is compared before the kind of record. In the fourth case a warning without a row
    // (-1) comes ahead of errors on rows 2 and 3. In the second, 25S01 leads although its subclass
    // is ODBC's, since it leaves the outcome of a transaction unknown, while 07S01 drops behind
    // HY000.
    const OrderCase cases[] = {
        {{{DIAG_01004, -1, true}, {DIAG_HY000, -1, false}}, {"HY000", "01004"}},
        {{{DIAG_07S01, -1, false}, {DIAG_HY000, -1, false}, {DIAG_25S01, -1, false}},
         {"25S01", "HY000", "07S01"}},
        {{{DIAG_01S02, -1, true}, {DIAG_01004, -1, true}}, {"01004", "01S02"}},
        {{{DIAG_HY000, 3, false}, {DIAG_01004, -1, true}, {DIAG_08S01, 2, false}},
         {"01004", "08S01", "HY000"}},
        {{{DIAG_HY012, -1, false}, {DIAG_42S02, -1, false}}, {"HY012", "42S02"}},
    };
    for (const OrderCase& c : cases)
    {
        m_diagnostics->Clear();
        for (const Posting& p : c.m_postings)
        {
            if (p.m_isWarning)
            {
                // Takes finished text and a native code, so no message is looked up.
                m_diagnostics->PostWarningText(p.m_state, 0, orvel_wstring(u"w"), p.m_row, -1);
            }
            else
            {
                PostGeneral(p.m_state, p.m_row);
            }
        }
        EXPECT_EQ(c.m_expected, AllSqlStates());
    }
}

// A no-data record (class 02, a data store's own state) sits between the
// errors and the warnings.
TEST_F(HandleDiagnosticsTest, NoDataClassRanksBetweenErrorsAndWarnings)
{
    // The records are posted in exactly the reverse of the expected order, so posting order alone
    // can't make the test pass.
    m_diagnostics->PostWarningText(DIAG_01004, 0, orvel_wstring(u"w"), -1, -1);
    m_diagnostics->PostWarningText("02000", 0, orvel_wstring(u"n"), -1, -1);
    PostGeneral(DIAG_HY000);
    EXPECT_EQ((std::vector<std::string>{"HY000", "02000", "01004"}), AllSqlStates());
}

TEST_F(HandleDiagnosticsTest, SqlStatesForOdbc2AndOdbc3)
{
    struct StateCase
    {
        // A plain integer, because some cases are no valid error state. They are cast to DiagState
        // when posted and must come out as the general error, HY000 or S1000.
        int32_t m_diagState;
        const char* m_odbc3;
        const char* m_odbc2;
    };
    const StateCase cases[] = {
        {DIAG_HY000, "HY000", "S1000"}, {DIAG_HYC00, "HYC00", "S1C00"}, {DIAG_42S02, "42S02", "S0002"},
        {DIAG_40002, "40002", "S1000"}, {DIAG_07005, "07005", "24000"}, {DIAG_07009, "07009", "S1002"},
        {DIAG_HY010, "HY010", "S1010"}, {DIAG_28000, "28000", "28000"}, {DIAG_IM009, "IM009", "IM009"},
        // Data errors and time-outs keep their ODBC 2 states.
        {DIAG_22018, "22018", "22005"}, {DIAG_22007, "22007", "22008"}, {DIAG_HY019, "HY019", "22003"},
        {DIAG_HY018, "HY018", "70100"}, {DIAG_HYT00, "HYT00", "S1T00"}, {DIAG_HYT01, "HYT01", "S1T00"},
        {120, "HY000", "S1000"},        {DIAG_01004, "HY000", "S1000"}, // not error states
        {-4, "HY000", "S1000"},
    };
    // The same postings are read under both versions. The record keeps one state and the version
    // decides how it is shown, so HY010 reads as S1010 under ODBC 2, while 28000 is the same in
    // both.
    for (const int32_t version : {SQL_OV_ODBC3, SQL_OV_ODBC2})
    {
        m_diagnostics->SetOdbcVersion(version);
        for (const StateCase& c : cases)
        {
            m_diagnostics->Clear();
            PostGeneral(static_cast<DiagState>(c.m_diagState));
            EXPECT_EQ((SQL_OV_ODBC2 == version) ? c.m_odbc2 : c.m_odbc3, SqlState(1)) << c.m_diagState;
        }
        // A data store's own state is never mapped.
        m_diagnostics->Clear();
        // This overload takes the SQLSTATE as text instead of a table entry, and the text comes
        // back unchanged under either version.
        m_diagnostics->PostError("XY123", COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"), -1, -1);
        EXPECT_EQ("XY123", SqlState(1));
    }
}

TEST_F(HandleDiagnosticsTest, WarningSqlStatesForOdbc2)
{
    m_diagnostics->SetOdbcVersion(SQL_OV_ODBC2);
    m_diagnostics->PostWarningText(DIAG_01S07, 0, orvel_wstring(u"w"), -1, -1);
    m_diagnostics->PostWarningText(DIAG_01S02, 0, orvel_wstring(u"w"), -1, -1);
    // 01S07 has no ODBC 2 counterpart and is shown as the general warning 01000, while 01S02 stays
    // as it is.
    EXPECT_EQ((std::vector<std::string>{"01000", "01S02"}), AllSqlStates());
    // The question is asked with the ODBC 3 state, and it is answered by what was posted, not by
    // the 01000 the application sees.
    EXPECT_TRUE(m_diagnostics->HasSqlState("01S07"));
    EXPECT_FALSE(m_diagnostics->HasSqlState("HY000"));
}

// A warning state outside the table is bounds-checked, never used as an index.
TEST_F(HandleDiagnosticsTest, WarningOutsideTableIsGeneral)
{
    for (const int32_t state : {107, 5000, -1})
    {
        m_diagnostics->Clear();
        m_diagnostics->PostWarning(static_cast<DiagState>(state), COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"),
                                   -1, -1);
        EXPECT_EQ("HY000", SqlState(1));
        // The state falls back to that of a general error, but the record remains a warning. Its
        // kind comes from the way it was posted and not from its SQLSTATE.
        EXPECT_TRUE(m_diagnostics->HasWarning());
    }
}

TEST_F(HandleDiagnosticsTest, EveryRecordField)
{
    // The parameter replaces %1 in the message. Row 7 and column 3 are read back below.
    m_diagnostics->PostError(DIAG_IM007, COMPONENT_ID_ODBC, orvel_wstring(u"Named"),
                             {orvel_wstring(u"value")}, 7, 3);
    struct TextCase
    {
        int16_t m_field;
        std::u16string m_expected;
    };
    const TextCase texts[] = {
        {SQL_DIAG_SQLSTATE, u"IM007"},        {SQL_DIAG_MESSAGE_TEXT, u"Bad value."},
        {SQL_DIAG_CLASS_ORIGIN, u"ODBC 3.0"}, {SQL_DIAG_SUBCLASS_ORIGIN, u"ODBC 3.0"},
        {SQL_DIAG_CONNECTION_NAME, u""},      {SQL_DIAG_SERVER_NAME, u""},
        {SQL_DIAG_DYNAMIC_FUNCTION, u""},
    };
    for (const TextCase& c : texts)
    {
        EXPECT_EQ(c.m_expected, TextField(1, c.m_field)) << c.m_field;
    }
    // The variables must have the width the field is written with: 64 bits for row numbers and row
    // counts, 32 bits for the others. The buffer length is passed as 0, since these fields have a
    // fixed size.
    int32_t native = 0;
    int64_t row = 0;
    int32_t column = 0;
    int32_t number = 0;
    EXPECT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagField(1, SQL_DIAG_NATIVE, &native, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagField(1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagField(1, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr));
    // The number of records is a header field, read with record number 0.
    EXPECT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagField(0, SQL_DIAG_NUMBER, &number, 0, nullptr));
    // The code that the message source holds for "Named".
    EXPECT_EQ(8, native);
    EXPECT_EQ(7, row);
    EXPECT_EQ(3, column);
    EXPECT_EQ(1, number);

    // The header counts need no record; the statement sets them.
    m_diagnostics->SetRowCount(42);
    m_diagnostics->SetCursorRowCount(9);
    int64_t count = 0;
    // Header fields ignore the record number, so even a negative one is accepted.
    EXPECT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagField(-5, SQL_DIAG_ROW_COUNT, &count, 0, nullptr));
    EXPECT_EQ(42, count);
    EXPECT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagField(0, SQL_DIAG_CURSOR_ROW_COUNT, &count, 0, nullptr));
    EXPECT_EQ(9, count);
}

TEST_F(HandleDiagnosticsTest, OriginsFollowTheSqlState)
{
    struct OriginCase
    {
        DiagState m_state;
        const char16_t* m_class;
        const char16_t* m_subclass;
    };
    // Class and subclass are decided separately. IM007 and IM009 share the ODBC class IM but
    // differ in their subclass origin, and so do 01S01 and 01S08 within the ISO class 01.
    const OriginCase cases[] = {
        {DIAG_IM007, u"ODBC 3.0", u"ODBC 3.0"}, {DIAG_HY000, u"ISO 9075", u"ISO 9075"},
        {DIAG_01S01, u"ISO 9075", u"ODBC 3.0"}, {DIAG_01S08, u"ISO 9075", u"ISO 9075"},
        {DIAG_IM009, u"ODBC 3.0", u"ISO 9075"},
    };
    for (const OriginCase& c : cases)
    {
        m_diagnostics->Clear();
        // Warning states are posted as warnings and the rest as errors, so that each state is
        // looked up in the table it belongs to.
        if (IsWarningState(c.m_state))
        {
            m_diagnostics->PostWarningText(c.m_state, 0, orvel_wstring(u"w"), -1, -1);
        }
        else
        {
            PostGeneral(c.m_state);
        }
        EXPECT_EQ(c.m_class, TextField(1, SQL_DIAG_CLASS_ORIGIN)) << c.m_state;
        EXPECT_EQ(c.m_subclass, TextField(1, SQL_DIAG_SUBCLASS_ORIGIN)) << c.m_state;
    }
}

TEST_F(HandleDiagnosticsTest, BadRequestsReturnErrorOrNoData)
{
    PostGeneral(DIAG_HY000);
    PostGeneral(DIAG_HY010);
    // 16 bytes, the length most cases pass, which leaves room for a SQLSTATE.
    char16_t buffer[8];
    struct RequestCase
    {
        int16_t m_record;
        int16_t m_field;
        int16_t m_bufferLength;
        int16_t m_expected;
    };
    // With two records posted, record 3 is past the end and gives SQL_NO_DATA, while record 0 is
    // an error for a field that belongs to a record. A negative buffer length is an error for text
    // fields, in the header too. SQL_DIAG_RETURNCODE is refused because the Driver Manager answers
    // it itself.
    const RequestCase cases[] = {
        {0, SQL_DIAG_SQLSTATE, 16, SQL_ERROR},         {3, SQL_DIAG_SQLSTATE, 16, SQL_NO_DATA},
        {1, SQL_DIAG_RETURNCODE, 16, SQL_ERROR},       {1, 999, 16, SQL_ERROR},
        {1, SQL_DIAG_MESSAGE_TEXT, -2, SQL_ERROR},     {2, SQL_DIAG_SQLSTATE, 16, SQL_SUCCESS},
        {0, SQL_DIAG_DYNAMIC_FUNCTION, -1, SQL_ERROR},
    };
    for (const RequestCase& c : cases)
    {
        EXPECT_EQ(c.m_expected,
                  m_diagnostics->SQLGetDiagField(c.m_record, c.m_field, buffer, c.m_bufferLength, nullptr))
            << c.m_record << " " << c.m_field;
    }
    EXPECT_EQ(SQL_ERROR, m_diagnostics->SQLGetDiagRec(0, buffer, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(SQL_NO_DATA, m_diagnostics->SQLGetDiagRec(3, buffer, nullptr, nullptr, 0, nullptr));
    // Reading posts nothing.
    EXPECT_EQ(2, m_diagnostics->GetRecordCount());
}

TEST_F(HandleDiagnosticsTest, DiagRecTruncatesTheMessage)
{
    PostGeneral(DIAG_HY000); // "General error." is 14 characters
    char16_t state[6];
    char16_t message[6];
    int32_t native = 0;
    int16_t length = 0;
    // Here the buffer length is in characters: 6 hold "Gener" and the terminator. The length
    // returned is that of the whole message.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_diagnostics->SQLGetDiagRec(1, state, &native, message, 6, &length));
    EXPECT_EQ(std::u16string(u"HY000"), std::u16string(state));
    EXPECT_EQ(std::u16string(u"Gener"), std::u16string(message));
    EXPECT_EQ(14, length);
    EXPECT_EQ(7, native);
    // A truncated read reports itself by its return code alone. Posting a warning would change the
    // very records being read.
    EXPECT_EQ(1, m_diagnostics->GetRecordCount());

    // Length only; in bytes through the field reader.
    EXPECT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagRec(1, nullptr, nullptr, nullptr, 0, &length));
    // Without a buffer nothing counts as truncated, so a caller can ask for the length first and
    // then allocate.
    EXPECT_EQ(14, length);
    // Now the size is in bytes: 10 bytes are five characters, so "Gene" and the terminator fit.
    // The length of the 14 characters is reported as 28.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              m_diagnostics->SQLGetDiagField(1, SQL_DIAG_MESSAGE_TEXT, message, 10, &length));
    EXPECT_EQ(28, length);
    EXPECT_EQ(std::u16string(u"Gene"), std::u16string(message));
}

TEST_F(HandleDiagnosticsTest, TruncationWarningUsesTheHandleLocale)
{
    // Has the message looked up once for the handle, so that the truncation below finds it ready.
    m_diagnostics->PostWarning(DIAG_01004, COMPONENT_ID_ODBC, orvel_wstring(u"StrRightTruncWarn"), 2, 1);
    const int callsBefore = m_source.m_callsWithoutParameters + m_source.m_callsWithParameters;
    // The exception names a key that the source does not have. That does not matter, because just
    // its row and column are used and the text is the handle's own truncation message.
    m_diagnostics->PostTruncationWarning(
        ErrorException(DIAG_01004, COMPONENT_ID_SUPPORT, orvel_wstring(u"StrRightTrunc"), 1, 4));
    EXPECT_EQ(callsBefore, m_source.m_callsWithoutParameters + m_source.m_callsWithParameters);
    // Record 1 is the one posted second: it is on row 1, and the earlier one is on row 2.
    EXPECT_EQ(u"String data, right truncated.", TextField(1, SQL_DIAG_MESSAGE_TEXT));
    EXPECT_EQ(u"01004", TextField(2, SQL_DIAG_SQLSTATE));
    int32_t native = 0;
    m_diagnostics->SQLGetDiagField(1, SQL_DIAG_NATIVE, &native, 0, nullptr);
    EXPECT_EQ(11, native);

    // Records that share the message show the new locale's text.
    m_diagnostics->SetLocale("fr-FR");
    EXPECT_EQ(u"Texte tronqué.", TextField(2, SQL_DIAG_MESSAGE_TEXT));
}

// A handle that posts no truncation never reads the messages: the first
// read parses the message files, which most connections never need.
TEST_F(HandleDiagnosticsTest, TruncationMessageIsReadAtTheFirstTruncation)
{
    // Counts both kinds of lookup, so that neither can slip past the test.
    const auto calls = [this] { return m_source.m_callsWithoutParameters + m_source.m_callsWithParameters; };
    m_diagnostics->SetLocale("fr-FR");
    // Neither creating the diagnostics nor changing the locale may read a message.
    EXPECT_EQ(0, calls());
    m_diagnostics->PostTruncationWarning(
        ErrorException(DIAG_01004, COMPONENT_ID_SUPPORT, orvel_wstring(u"StrRightTrunc"), 1, 4));
    // The first truncation costs exactly one lookup, and it uses the locale set before it.
    EXPECT_EQ(1, calls());
    EXPECT_EQ(u"Texte tronqué.", TextField(1, SQL_DIAG_MESSAGE_TEXT));
}

TEST_F(HandleDiagnosticsTest, ClearPoolsRecordsAndResetsCounts)
{
    m_diagnostics->SetRowCount(5);
    // Without records the clear returns early, so the row count of 5 survives it.
    m_diagnostics->Clear(); // nothing posted: nothing changes
    int64_t count = 0;
    m_diagnostics->SQLGetDiagField(0, SQL_DIAG_ROW_COUNT, &count, 0, nullptr);
    EXPECT_EQ(5, count);

    PostGeneral(DIAG_HY000);
    // This time there is a record to remove, so the counts are reset along with it.
    m_diagnostics->Clear();
    EXPECT_EQ(0, m_diagnostics->GetRecordCount());
    EXPECT_FALSE(m_diagnostics->HasError());
    m_diagnostics->SQLGetDiagField(0, SQL_DIAG_ROW_COUNT, &count, 0, nullptr);
    EXPECT_EQ(0, count);

    // A reused record carries nothing of its previous life.
    m_diagnostics->PostWarningText(DIAG_01S02, 3, orvel_wstring(u"changed"), -1, -1);
    // The record comes from the pool and was last a general error. Text, state and kind all have
    // to be those of the new posting.
    EXPECT_EQ(u"changed", TextField(1, SQL_DIAG_MESSAGE_TEXT));
    EXPECT_EQ(u"01S02", TextField(1, SQL_DIAG_SQLSTATE));
    EXPECT_TRUE(m_diagnostics->HasWarning());
    EXPECT_FALSE(m_diagnostics->HasError());
}

TEST_F(HandleDiagnosticsTest, CellOutcomes)
{
    const ErrorException warning(DIAG_01S07, COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"), 4, 2);
    const ErrorException error(DIAG_22003, COMPONENT_ID_ODBC, orvel_wstring(u"Named"), {orvel_wstring(u"x")},
                               4, 3);
    // The flag tells error from warning. Both are on row 4 and the warning is posted first, yet
    // the error is read first.
    m_diagnostics->PostDataWarningOrError(DataWarningOrError(warning, false));
    m_diagnostics->PostDataWarningOrError(DataWarningOrError(error, true));
    EXPECT_EQ((std::vector<std::string>{"22003", "01S07"}), AllSqlStates());
    EXPECT_EQ(u"Bad x.", TextField(1, SQL_DIAG_MESSAGE_TEXT));
    int32_t column = 0;
    // Record 2 is the warning, so the column is the 2 given to it above.
    m_diagnostics->SQLGetDiagField(2, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
    EXPECT_EQ(2, column);
}

TEST_F(HandleDiagnosticsTest, AnExceptionPostedAsAWarningKeepsItsRowAndColumn)
{
    // A parameter set that failed after others were written is reported as
    // a warning that names the set, whether its message is formatted yet or
    // not, under a table state or a custom one.
    ErrorException formatted(DIAG_22018, COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"), 3, 2);
    // Formatted ahead of posting, so the finished text has to be carried over. The next exception
    // still has just its key and parameter, and is formatted when posted.
    formatted.FormatMessage(&m_source, "en-US");
    m_diagnostics->PostWarning(formatted, DIAG_22018);
    m_diagnostics->PostWarning(ErrorException(DIAG_23000, COMPONENT_ID_ODBC, orvel_wstring(u"Named"),
                                              {orvel_wstring(u"k")}, 2, 1),
                               DIAG_23000);
    // The second argument decides the state: the exception carries HY000, and the record shows
    // 22000.
    m_diagnostics->PostWarning(ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"), 4, -1),
                               std::string("22000"));
    EXPECT_FALSE(m_diagnostics->HasError());
    // The rows were posted as 3, 2, 4 and are read as 2, 3, 4.
    EXPECT_EQ((std::vector<std::string>{"23000", "22018", "22000"}), AllSqlStates());
    const int64_t rows[] = {2, 3, 4};
    const int32_t columns[] = {1, 2, -1};
    for (int16_t record = 1; record <= 3; ++record)
    {
        int64_t row = 0;
        int32_t column = 0;
        m_diagnostics->SQLGetDiagField(record, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
        m_diagnostics->SQLGetDiagField(record, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
        EXPECT_EQ(rows[record - 1], row) << "record " << record;
        // The last exception has no column, and its -1 is kept as it is.
        EXPECT_EQ(columns[record - 1], column) << "record " << record;
    }
    EXPECT_EQ(u"Bad k.", TextField(1, SQL_DIAG_MESSAGE_TEXT));
    EXPECT_EQ(u"General error.", TextField(2, SQL_DIAG_MESSAGE_TEXT));
}

// The data store may post warnings while the application reads: every read
// sees a whole record set.
TEST_F(HandleDiagnosticsTest, ConcurrentPostingClearingAndReading)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
    {
        // Each thread posts a warning and an error per turn until told to stop. The rows repeat
        // from 0 to 49, so new records keep landing among existing ones and the ranking changes
        // while it is read.
        posters.emplace_back([this, t, &stop] {
            for (int64_t row = 0; !stop.load(); ++row)
            {
                m_diagnostics->PostWarning(DIAG_01004, COMPONENT_ID_ODBC, orvel_wstring(u"StrRightTruncWarn"),
                                           row % 50, t);
                PostGeneral(DIAG_HY000, row % 50);
            }
        });
    }
    for (int round = 0; round < 2000; ++round)
    {
        const int32_t count = m_diagnostics->GetRecordCount();
        // Reads three records at most, however many have piled up, to keep a round short.
        for (int16_t record = 1; record <= std::min<int32_t>(count, 3); ++record)
        {
            char16_t state[6];
            char16_t message[64];
            // Both messages fit in 64 characters, so a truncated result would be as wrong as an
            // error.
            const int16_t result = m_diagnostics->SQLGetDiagRec(record, state, nullptr, message, 64, nullptr);
            EXPECT_TRUE((SQL_SUCCESS == result) || (SQL_NO_DATA == result));
        }
        // Clears every tenth round, 200 times in all, which sets clearing against posting and
        // keeps the record set from growing without end.
        if (0 == round % 10)
        {
            m_diagnostics->Clear();
        }
    }
    // The threads loop until they see this, so it has to come before the joins. They must be
    // joined before the vector goes, since destroying a running std::thread ends the program.
    stop.store(true);
    for (std::thread& poster : posters)
    {
        poster.join();
    }
}

TEST_F(HandleDiagnosticsTest, OdbcVersionIsChecked)
{
    // The values of SQL_OV_ODBC2, SQL_OV_ODBC3 and SQL_OV_ODBC3_80. Numbers in between, such as
    // 300, are refused.
    for (const int32_t version : {2, 3, 380})
    {
        EXPECT_NO_THROW(m_diagnostics->SetOdbcVersion(version));
    }
    for (const int32_t version : {0, 1, 4, 300})
    {
        try
        {
            m_diagnostics->SetOdbcVersion(version);
            ADD_FAILURE() << version;
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(DIAG_HY024, e.GetDiagState());
            EXPECT_EQ(orvel_wstring(u"InvalidAttrVal"), e.GetMessageKey());
        }
    }
    // A refused version leaves the last accepted one in place.
    EXPECT_EQ(380, m_diagnostics->GetOdbcVersion());
}

} // namespace
} // namespace ODBC
} // namespace Orvel
