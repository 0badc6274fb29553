// Parameter sets at execution and the data-at-execution dialogue, through a
// query executor whose data store records what it receives.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "DSI/IParamSetIterator.h"
#include "DSI/IParamSetStatusList.h"
#include "DSI/IParameterList.h"
#include "DSI/IParameterSource.h"
#include "DSI/IQueryExecutor.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/ImplParamDescRecord.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ParamSetStatusList.h"
#include "ODBC/QueryExecutor.h"
#include "ODBC/SqlStateTable.h"
#include "ODBC/Statement.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "tests/ODBC/TestHandles.h"

using namespace Orvel;
using namespace Orvel::ODBC;
using namespace Orvel::ODBC::Test;
using namespace Orvel::Support;

namespace {

// Gives the value's bytes in the machine's own order, so an expected string can be compared with
// what DescribeValue copies out of a parameter's buffer.
std::string Int32Bytes(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// What the data store saw of one piece, or of one parameter of one set.
std::string DescribeValue(DSI::IParameterSource& source)
{
    if (source.IsDefault())
    {
        return "DEFAULT";
    }
    uint32_t length = 0;
    // The call sets the length and returns the bytes. A null pointer means NULL, while an empty
    // value has a pointer and length 0 and becomes an empty string; the input cases tell the two
    // apart.
    const void* bytes = source.GetInputBuffer(length);
    return (nullptr == bytes) ? "NULL" : std::string(static_cast<const char*>(bytes), length);
}

// A value pushed in pieces was recorded by PushParamData already, so at execution it is only
// marked, and its buffer is not read.
std::string Describe(DSI::IParameterSource& source)
{
    return source.IsValuePushed() ? "PUSHED" : DescribeValue(source);
}

// A data store executor that records the input of every set and every
// pushed piece, and writes output values through a callback.
class RecordingExecutor : public DSI::IQueryExecutor
{
public:
    bool CancelExecute() override { return true; }
    void ClearCancel() override {}
    void PushParamData(int64_t set, DSI::IParameterSource* source) override
    {
        m_pieces.push_back(std::to_string(set) + "/" + std::to_string(source->GetParameterNumber()) + ":" +
                           DescribeValue(*source));
    }
    void FinalizePushedParamData() override {}
    // Goes through all input sets before the first output set, each with its own iterator. The
    // iterators stand before the first set at the start, so MoveToNextParamSet is called ahead of
    // each use.
    void Execute(Support::IWarningListener*, DSI::IParamSetIterator* inputs, DSI::IParamSetIterator* outputs,
                 DSI::IParamSetStatusList*) override
    {
        m_setCount = inputs->GetParamSetCount();
        std::vector<DSI::IParameterSource*> parameters;
        // Fetched once for all sets: the same sources give the values of whichever set the
        // iterator has moved to.
        inputs->GetParameterList().GetParameters(parameters);
        while (inputs->MoveToNextParamSet())
        {
            for (DSI::IParameterSource* parameter : parameters)
            {
                // The number is the set's place in the application's array, not a running count:
                // with sets 1 and 3 ignored the entries carry 2 and 4.
                m_inputs.push_back(std::to_string(inputs->GetCurrentParamSet()) + "/" +
                                   std::to_string(parameter->GetParameterNumber()) + ":" +
                                   Describe(*parameter));
            }
        }
        std::vector<DSI::IParameterSource*> outputParameters;
        outputs->GetParameterList().GetParameters(outputParameters);
        while (outputs->MoveToNextParamSet())
        {
            for (DSI::IParameterSource* parameter : outputParameters)
            {
                m_writeOutput(outputs->GetCurrentParamSet(), parameter->GetParameterNumber(),
                              *parameter->GetOutputData());
            }
        }
    }
    DSI::IResults* GetResults() override { return nullptr; }
    uint16_t GetNumParams() override { return m_parameterCount; }

    uint16_t m_parameterCount = 0;
    uint64_t m_setCount = 0;
    std::vector<std::string> m_inputs;
    std::vector<std::string> m_pieces;
    // Does nothing until a test replaces it, so Execute can call it without a check.
    std::function<void(int64_t, uint16_t, SqlData&)> m_writeOutput = [](int64_t, uint16_t, SqlData&) {};
};

// Puts a real Statement and QueryExecutor in front of the recording executor. A test describes
// parameters in the IPD, binds them in the APD, sets the array if there is one, and then either
// walks the data-at-execution parameters or executes.
class ParameterSetTest : public ::testing::Test
{
protected:
    ParameterSetTest()
        : m_statement(0x6001, *m_handles.m_connection), m_executor(new RecordingExecutor()),
          m_queryExecutor(m_executor.get(), m_statement)
    {}

    AppDescriptor& Apd() { return m_statement.GetAPD(); }

    void Describe(uint16_t parameter, int16_t sqlType, uint64_t length, int16_t direction = SQL_PARAM_INPUT)
    {
        ImplParamDescRecord& record = m_statement.GetIPD().GetOrCreateRecord(static_cast<int16_t>(parameter));
        record.SetField(SQL_DESC_CONCISE_TYPE, &sqlType, SQL_IS_SMALLINT);
        // Length 0 sets no limit on the value in these tests; a limit such as 5 makes longer text
        // fail with 22001.
        record.SetField(SQL_DESC_LENGTH, &length, SQL_IS_UINTEGER);
        record.SetField(SQL_DESC_PARAMETER_TYPE, &direction, SQL_IS_SMALLINT);
        // Reads metadata that the concise type above determines, so the fields come first. Narrow
        // text parameters are given UTF-8, which is why the expected values below are UTF-8 bytes.
        if (record.GetMetadata().IsCharacterOrWide() && !record.GetMetadata().m_isWideCharacter)
        {
            record.GetMetadata().m_encoding = ENC_UTF8;
        }
        m_executor->m_parameterCount = std::max<uint16_t>(m_executor->m_parameterCount, parameter);
    }

    void Bind(uint16_t parameter, int16_t cType, void* data, SQLLEN length, SQLLEN* lengthOrIndicator)
    {
        Apd().SetRecord(static_cast<int16_t>(parameter), cType, 0, length, 0, 0, data, lengthOrIndicator,
                        lengthOrIndicator);
    }

    // Sets header fields, which belong to record number 0. A null operations pointer means that no
    // set is ignored.
    void SetArray(uint64_t size, SQLUSMALLINT* operations)
    {
        Apd().SetFieldValue(0, SQL_DESC_ARRAY_SIZE, &size, SQL_IS_UINTEGER);
        Apd().SetFieldValue(0, SQL_DESC_ARRAY_STATUS_PTR, operations, SQL_IS_POINTER);
    }

    void Execute(SQLUSMALLINT* statuses = nullptr)
    {
        // The status list takes its size from the APD, so SetArray has to come before Execute.
        ParamSetStatusList list(Apd().GetHeader().m_arraySize, statuses);
        m_queryExecutor.ExecuteParameterSets(Apd(), m_statement.GetIPD(), m_executor->m_parameterCount, list);
    }

    // The order of these members matters: the statement needs the connection from the handles, and
    // the query executor is built from a plain pointer to the recording executor and from the
    // statement.
    TestHandles m_handles;
    Statement m_statement;
    std::unique_ptr<RecordingExecutor> m_executor;
    QueryExecutor m_queryExecutor;
};

// Sets 1 and 3 are ignored; the text of set 4 comes at execution in two
// pieces, transcoded into one.
TEST_F(ParameterSetTest, ArrayOfSetsWithIgnoredSetsAndDataAtExecution)
{
    Describe(1, SQL_INTEGER, 0);
    Describe(2, SQL_VARCHAR, 0);
    int32_t numbers[4] = {10, 20, 30, 40};
    char texts[4][8] = {"aa", "bb", "cc", "dd"};
    SQLLEN lengths[4] = {SQL_NTS, SQL_NTS, SQL_NTS, SQL_DATA_AT_EXEC};
    Bind(1, SQL_C_SLONG, numbers, 0, nullptr);
    Bind(2, SQL_C_CHAR, texts, 8, lengths);
    SQLUSMALLINT operations[4] = {SQL_PARAM_IGNORE, SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    SetArray(4, operations);

    SQLULEN processed = 0;
    m_statement.GetIPD().SetFieldValue(0, SQL_DESC_ROWS_PROCESSED_PTR, &processed, SQL_IS_POINTER);
    // Sets 1 to 3 hold nothing to ask for, so the first stop is set 4, parameter 2.
    ASSERT_TRUE(m_queryExecutor.MoveToNextNeedDataParameter());
    EXPECT_EQ(4u, processed); // the set whose data is asked for
    // The token is the address as bound, the start of the array, and not the element of set 4.
    EXPECT_EQ(static_cast<void*>(texts), m_queryExecutor.GetNeedDataToken());
    m_queryExecutor.PutData(const_cast<char*>("dd"), SQL_NTS);
    // The length counts bytes: the accented letter takes two and x the third, so y and z are left
    // out.
    m_queryExecutor.PutData(const_cast<char*>("\xC3\xA9xyz"), 3);
    EXPECT_FALSE(m_queryExecutor.MoveToNextNeedDataParameter());
    EXPECT_EQ(std::vector<std::string>{"4/2:dd\xC3\xA9x"}, m_executor->m_pieces);

    Execute();
    EXPECT_EQ(2u, m_executor->m_setCount);
    const std::vector<std::string> expected = {"2/1:" + Int32Bytes(20), "2/2:bb", "4/1:" + Int32Bytes(40),
                                               "4/2:PUSHED"};
    EXPECT_EQ(expected, m_executor->m_inputs);
}

TEST_F(ParameterSetTest, RowWiseSetsWithBindOffset)
{
    struct Row
    {
        int32_t m_number;
        SQLLEN m_indicator;
    };
    Describe(1, SQL_INTEGER, 0);
    Row rows[3] = {{1, 0}, {2, 0}, {3, SQL_NULL_DATA}};
    Bind(1, SQL_C_SLONG, &rows[0].m_number, 0, &rows[0].m_indicator);
    // A row size as bind type makes data and indicators advance by whole rows instead of by their
    // own element size.
    uint64_t bindType = sizeof(Row);
    Apd().SetFieldValue(0, SQL_DESC_BIND_TYPE, &bindType, SQL_IS_UINTEGER);
    // Moves both bound addresses on by one row: set 1 reads rows[1] with 2, and set 2 reads
    // rows[2], which is NULL. The first row is left out.
    SQLLEN offset = sizeof(Row);
    Apd().SetFieldValue(0, SQL_DESC_BIND_OFFSET_PTR, &offset, SQL_IS_POINTER);
    SetArray(2, nullptr);
    Execute();
    const std::vector<std::string> expected = {"1/1:" + Int32Bytes(2), "2/1:NULL"};
    EXPECT_EQ(expected, m_executor->m_inputs);
}

// One input value per row: (SQL type, length, C type, bytes, length or
// indicator, data present) -> what the data store reads, or the SQLSTATE.
TEST_F(ParameterSetTest, InputValues)
{
    struct InputCase
    {
        const char* m_name;
        int16_t m_sqlType;
        uint64_t m_length;
        int16_t m_cType;
        std::string m_bytes;
        SQLLEN m_lengthOrIndicator;
        bool m_hasData;
        bool m_hasIndicator;
        std::string m_expected; // the value, or the SQLSTATE prefixed by '!'
    };
    // Lengths from the type count characters, so five two-byte characters fit a length of 5 though
    // they take 10 bytes. The wide case is 4 bytes of little-endian UTF-16, h and U+00E9, and
    // comes out as 3 bytes of UTF-8. For a fixed-size C type the length variable is not a byte
    // count: 0 still reads all of -12.
    const std::vector<InputCase> cases = {
        {"NUL-terminated text stops at its NUL", SQL_VARCHAR, 0, SQL_C_CHAR, std::string("abc\0zz", 7),
         SQL_NTS, true, true, "abc"},
        {"a length of 0 is an empty value", SQL_VARCHAR, 0, SQL_C_CHAR, "abc", 0, true, true, ""},
        {"no data and indicator 0 is NULL", SQL_INTEGER, 0, SQL_C_SLONG, "", 0, false, true, "NULL"},
        {"no data and no indicator", SQL_INTEGER, 0, SQL_C_SLONG, "", 0, false, false, "!HY090"},
        {"default parameter", SQL_INTEGER, 0, SQL_C_SLONG, Int32Bytes(5), SQL_DEFAULT_PARAM, true, true,
         "DEFAULT"},
        {"a negative length", SQL_VARCHAR, 0, SQL_C_CHAR, "abc", -7, true, true, "!HY090"},
        {"text longer than its parameter", SQL_VARCHAR, 5, SQL_C_CHAR, "abcdef", SQL_NTS, true, true,
         "!22001"},
        {"five characters of two bytes fit five", SQL_VARCHAR, 5, SQL_C_CHAR,
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", SQL_NTS, true, true,
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"wide text transcoded", SQL_VARCHAR, 0, SQL_C_WCHAR, std::string("h\0\xE9\0", 4), 4, true, true,
         "h\xC3\xA9"},
        {"a number as text", SQL_VARCHAR, 0, SQL_C_SLONG, Int32Bytes(-12), 0, true, true, "-12"},
    };
    for (const InputCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_name);
        m_executor->m_inputs.clear();
        Describe(1, testCase.m_sqlType, testCase.m_length);
        std::vector<char> buffer(testCase.m_bytes.begin(), testCase.m_bytes.end());
        // The four zero bytes end SQL_NTS text that brings no NUL of its own. The bound length
        // below leaves them out.
        buffer.resize(buffer.size() + 4, '\0');
        SQLLEN lengthOrIndicator = testCase.m_lengthOrIndicator;
        Bind(1, testCase.m_cType, testCase.m_hasData ? buffer.data() : nullptr,
             static_cast<SQLLEN>(testCase.m_bytes.size()),
             testCase.m_hasIndicator ? &lengthOrIndicator : nullptr);
        try
        {
            Execute();
            ASSERT_EQ(1u, m_executor->m_inputs.size());
            EXPECT_EQ("1/1:" + testCase.m_expected, m_executor->m_inputs[0]);
        }
        catch (const ErrorException& error)
        {
            // The mark makes a wrong outcome fail either way: an unexpected error never equals a
            // plain value, and a value read where an error was due does not equal the marked
            // SQLSTATE.
            EXPECT_EQ(testCase.m_expected,
                      "!" + std::string(SqlStateTable::GetSqlState(error.GetDiagState())));
        }
    }
}

// Raises what the call raised: the SQLSTATE, or "" when nothing.
std::string StateOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ErrorException& error)
    {
        return SqlStateTable::GetSqlState(error.GetDiagState());
    }
    return "";
}

TEST_F(ParameterSetTest, DataAtExecutionRules)
{
    Describe(1, SQL_VARCHAR, 5);
    Describe(2, SQL_INTEGER, 0);
    Describe(3, SQL_VARBINARY, 0);
    Describe(4, SQL_INTEGER, 0, SQL_PARAM_OUTPUT);
    Describe(5, SQL_INTEGER, 0);
    char text[8] = {};
    int32_t number = 0;
    char bytes[8] = {};
    // The macro gives -100 and SQL_DATA_AT_EXEC is -2; both forms ask for the data at execution.
    SQLLEN textLength = SQL_LEN_DATA_AT_EXEC(0);
    SQLLEN numberLength = SQL_DATA_AT_EXEC;
    SQLLEN bytesLength = SQL_DATA_AT_EXEC;
    SQLLEN outputLength = SQL_DATA_AT_EXEC;
    SQLLEN nullIndicator = SQL_NULL_DATA;
    int32_t output = 0;
    int32_t unused = 0;
    Bind(1, SQL_C_CHAR, text, sizeof(text), &textLength);
    Bind(2, SQL_C_SLONG, &number, 0, &numberLength);
    Bind(3, SQL_C_BINARY, bytes, sizeof(bytes), &bytesLength);
    Bind(4, SQL_C_SLONG, &output, 0, &outputLength);
    Bind(5, SQL_C_SLONG, &unused, 0, &nullIndicator);

    // Text: 3 then 4 characters pass a length of 5 on the second piece.
    ASSERT_TRUE(m_queryExecutor.MoveToNextNeedDataParameter());
    EXPECT_EQ(static_cast<void*>(text), m_queryExecutor.GetNeedDataToken());
    m_queryExecutor.PutData(const_cast<char*>("abc"), 3);
    // 3 + 4 = 7 characters exceed 5. The refused piece is dropped, while abc stays and is pushed,
    // and the dialogue can go on to the next parameter.
    EXPECT_EQ("22001", StateOf([&] { m_queryExecutor.PutData(const_cast<char*>("defg"), 4); }));

    // A whole value takes one piece; NULL after data is refused.
    ASSERT_TRUE(m_queryExecutor.MoveToNextNeedDataParameter());
    EXPECT_EQ(static_cast<void*>(&number), m_queryExecutor.GetNeedDataToken());
    int32_t value = 9;
    // The length of 0 is ignored for a fixed-size type; four bytes are taken.
    m_queryExecutor.PutData(&value, 0);
    EXPECT_EQ("HY019", StateOf([&] { m_queryExecutor.PutData(&value, 0); }));

    // Binary pieces go as they come; nothing follows a NULL piece.
    ASSERT_TRUE(m_queryExecutor.MoveToNextNeedDataParameter());
    m_queryExecutor.PutData(const_cast<char*>("\x01\x02"), 2);
    m_queryExecutor.PutData(const_cast<char*>("\x03"), 1);
    EXPECT_EQ("HY020", StateOf([&] { m_queryExecutor.PutData(nullptr, SQL_NULL_DATA); }));

    // The output parameter and the NULL one are passed over.
    EXPECT_FALSE(m_queryExecutor.MoveToNextNeedDataParameter());
    // Each accepted binary PutData has its own entry, unlike text, whose pieces are joined, and
    // the refused calls leave no entry.
    const std::vector<std::string> pieces = {"1/1:abc", "1/2:" + Int32Bytes(9), "1/3:\x01\x02", "1/3:\x03"};
    EXPECT_EQ(pieces, m_executor->m_pieces);
    // Counts parameters that received data, not pieces: three pairs for the four entries above.
    EXPECT_EQ(3u, m_queryExecutor.GetPushedPairs().size());
}

TEST_F(ParameterSetTest, NullPieceAndCancel)
{
    Describe(1, SQL_VARCHAR, 0);
    char text[8] = {};
    SQLLEN textLength = SQL_DATA_AT_EXEC;
    Bind(1, SQL_C_CHAR, text, sizeof(text), &textLength);
    ASSERT_TRUE(m_queryExecutor.MoveToNextNeedDataParameter());
    m_queryExecutor.PutData(nullptr, SQL_NULL_DATA);
    EXPECT_EQ("HY020", StateOf([&] { m_queryExecutor.PutData(const_cast<char*>("a"), 1); }));
    EXPECT_FALSE(m_queryExecutor.MoveToNextNeedDataParameter());
    // The false above ended the walk, and this call starts it again from the first parameter.
    ASSERT_TRUE(m_queryExecutor.MoveToNextNeedDataParameter());
    m_queryExecutor.PutData(nullptr, SQL_DEFAULT_PARAM);
    EXPECT_FALSE(m_queryExecutor.MoveToNextNeedDataParameter());
    const std::vector<std::string> pieces = {"1/1:NULL", "1/1:DEFAULT"};
    EXPECT_EQ(pieces, m_executor->m_pieces);

    // A cancel ends the dialogue: no parameter is current any more.
    ASSERT_TRUE(m_queryExecutor.MoveToNextNeedDataParameter());
    m_queryExecutor.PutData(const_cast<char*>("ab"), 2);
    // Called while the parameter is still current and has a piece, as when a statement is
    // cancelled in the middle of a value.
    m_queryExecutor.ResetDataAtExecution();
    EXPECT_TRUE(m_queryExecutor.GetPushedPairs().empty());
    EXPECT_EQ("HY000", StateOf([&] { m_queryExecutor.GetNeedDataToken(); }));
}

TEST_F(ParameterSetTest, OutputParametersPerSet)
{
    Describe(1, SQL_INTEGER, 0, SQL_PARAM_OUTPUT);
    Describe(2, SQL_VARCHAR, 0, SQL_PARAM_OUTPUT);
    int32_t numbers[2] = {};
    SQLLEN numberIndicators[2] = {};
    char texts[2][4] = {};
    SQLLEN textLengths[2] = {};
    Bind(1, SQL_C_SLONG, numbers, 0, numberIndicators);
    Bind(2, SQL_C_CHAR, texts, 4, textLengths);
    SetArray(2, nullptr);
    m_executor->m_writeOutput = [](int64_t set, uint16_t parameter, SqlData& value) {
        if (1 == parameter)
        {
            const int32_t number = 7;
            std::memcpy(value.GetBuffer(), &number, sizeof(number));
            // Set 2 gets the bytes of 7 and is then marked NULL, which must win over them.
            value.SetNull(2 == set);
            return;
        }
        const std::string text = (1 == set) ? "abcdef" : "xy";
        value.SetNull(false);
        value.SetLength(static_cast<uint32_t>(text.size()));
        std::memcpy(value.GetBuffer(), text.data(), text.size());
    };
    SQLUSMALLINT statuses[2] = {};
    Execute(statuses);
    EXPECT_EQ(7, numbers[0]);
    EXPECT_EQ(SQL_NULL_DATA, numberIndicators[1]);
    // Four bytes hold abc and the NUL, yet the length reports all 6 characters, so the application
    // can tell how much was cut.
    EXPECT_EQ(std::string("abc"), std::string(texts[0]));
    EXPECT_EQ(6, textLengths[0]);
    EXPECT_EQ(std::string("xy"), std::string(texts[1]));
    EXPECT_EQ(2, textLengths[1]);
    EXPECT_TRUE(m_statement.GetDiagnostics().HasSqlState("01004"));

    // NULL without an indicator fails its set, which the statuses show.
    Bind(1, SQL_C_SLONG, numbers, 0, nullptr);
    // Set 2 is the one with the NULL, so its error appears at index 1 of the statuses.
    EXPECT_EQ("22002", StateOf([&] { Execute(statuses); }));
    EXPECT_EQ(SQL_PARAM_ERROR, statuses[1]);
}

} // namespace
