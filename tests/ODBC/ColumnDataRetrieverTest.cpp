// Whole values into fixed-size and short text buffers, for result columns
// and output parameters.

#include <cstring>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/ColumnDataRetriever.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/OutputParamRetriever.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/DSI/TestDataStore/TestValueResult.h"
#include "tests/ODBC/RetrieverTestSupport.h"

using namespace Orvel::ODBC;
using namespace Orvel::ODBC::Test;
using namespace Orvel::Support;
using Orvel::DSI::Test::TestValueResult;

namespace {

class ColumnDataRetrieverTest : public ::testing::Test
{
protected:
    ColumnDataRetrieverTest()
        : m_result({{SQL_INTEGER}}, {{TestValueResult::Int32Cell(123456)}, {std::nullopt}}),
          m_diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u"")),
          m_retriever(&m_result, m_result.GetSelectColumns()->GetColumn(0)->GetMetadata(), 0, &m_diagnostics)
    {
        m_result.Move(Orvel::DSI::DIRECTION_NEXT, 0);
    }

    TestValueResult m_result;
    HandleDiagnostics m_diagnostics;
    ColumnDataRetriever m_retriever;
};

TEST_F(ColumnDataRetrieverTest, ConvertsTheValueAndReportsItsLength)
{
    ApplicationBuffer buffer(SQL_C_SLONG, 0);
    m_retriever.SetTarget(&buffer.m_wrapper);
    int64_t length = 0;
    int64_t indicator = 7;
    m_retriever.Retrieve(&length, &indicator, 1);
    int32_t value = 0;
    std::memcpy(&value, buffer.m_bytes.data(), sizeof(value));
    EXPECT_EQ(123456, value);
    EXPECT_EQ(4, length);
    EXPECT_EQ(0, indicator);
}

// A converter keeps the buffer length it was made for: a shorter buffer
// of the same C type must get a converter of its own, not the old length.
TEST_F(ColumnDataRetrieverTest, ANewBufferLengthGetsANewConverter)
{
    ApplicationBuffer wide(SQL_C_CHAR, 20);
    m_retriever.SetTarget(&wide.m_wrapper);
    int64_t length = 0;
    m_retriever.Retrieve(&length, &length, 1);
    EXPECT_EQ("123456", wide.Written(6));

    ApplicationBuffer narrow(SQL_C_CHAR, 3);
    m_retriever.SetTarget(&narrow.m_wrapper);
    try
    {
        m_retriever.Retrieve(&length, &length, 1);
        ADD_FAILURE() << "six digits fitted into three bytes";
    }
    catch (const ErrorException& error)
    {
        EXPECT_EQ(DIAG_22003, error.GetDiagState());
        EXPECT_EQ(1, error.GetColumnNumber());
    }
    EXPECT_TRUE(narrow.IsTerminatedAfter(0, SQL_C_BINARY));
}

TEST_F(ColumnDataRetrieverTest, NullGoesToTheIndicatorOrFails)
{
    m_result.Move(Orvel::DSI::DIRECTION_NEXT, 0);
    ApplicationBuffer buffer(SQL_C_SLONG, 0);
    m_retriever.SetTarget(&buffer.m_wrapper);
    int64_t length = 5;
    int64_t indicator = 0;
    m_retriever.Retrieve(&length, &indicator, 2);
    EXPECT_EQ(SQL_NULL_DATA, indicator);
    EXPECT_EQ(5, length);
    EXPECT_TRUE(RaisesOutcome([&] { m_retriever.Retrieve(&length, nullptr, 2); }, DIAG_22002, true, 2, 1));
}

// An output parameter's value per set; the set is the row of its outcome.
TEST(OutputParamRetrieverTest, WritesEachSetsValue)
{
    AutoPtr<SqlTypeMetadata> type =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0);
    AutoPtr<SqlData> first = SqlDataFactory::GetInstance()->MakeNewSqlData(type.Get());
    AutoPtr<SqlData> second = SqlDataFactory::GetInstance()->MakeNewSqlData(type.Get());
    const int32_t value = -42;
    std::memcpy(first->GetBuffer(), &value, sizeof(value));
    second->SetNull(true);
    HandleDiagnostics diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u""));
    OutputParamRetriever retriever(first.Get(), 3, &diagnostics);
    ApplicationBuffer buffer(SQL_C_CHAR, 10);
    retriever.SetTarget(&buffer.m_wrapper);
    int64_t length = 0;
    retriever.Retrieve(&length, &length, 1);
    EXPECT_EQ(3, length);
    EXPECT_EQ("-42", buffer.Written(3));

    retriever.SetSqlData(second.Get());
    EXPECT_TRUE(RaisesOutcome([&] { retriever.Retrieve(&length, nullptr, 2); }, DIAG_22002, true, 2, 3));
}

} // namespace
