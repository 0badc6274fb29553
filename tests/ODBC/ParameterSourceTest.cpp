#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "DSI/CallbackException.h"
#include "ODBC/ExecutionParameterSource.h"
#include "ODBC/ParameterValueSource.h"
#include "tests/ODBC/DescriptorTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using ParameterSourceTest = DescriptorHarness;

// The key of the callback failure the call raises; empty when it raises none.
template <typename Call> std::u16string FailureKey(const Call& call)
{
    try
    {
        call();
    }
    catch (const DSI::CallbackException& exception)
    {
        return exception.GetMessageKey().ToStdWString();
    }
    return u"";
}

// Has the executor's data store describe parameters 1 to count alike.
void DescribeEach(FakeQueryExecutor& executor, uint16_t count,
                  const std::function<void(DSI::IParameterSource&)>& describe)
{
    executor.m_populate = [count, describe](DSI::IParameterRegistrar& registrar) {
        for (uint16_t number = 1; number <= count; ++number)
        {
            describe(*registrar.RegisterParameter(number));
        }
    };
}

// The data store describes two parameters through the registrar; the IPD
// records take what it writes, and the description is checked afterwards.
TEST_F(ParameterSourceTest, TheDataStoreDescribesParameters)
{
    // Parameter 1 was bound by the application before the prepare.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    FakeQueryExecutor executor;
    bool wasChanged[3] = {};
    executor.m_populate = [&](DSI::IParameterRegistrar& registrar) {
        DSI::IParameterSource& first = *registrar.RegisterParameter(1);
        wasChanged[1] = first.IsMetadataChanged();
        first.SetParameterType(SQL_RETURN_VALUE);
        first.SetNullable(7);
        first.SetName(Support::orvel_wstring(u"result"));
        first.SetUnnamed(false);
        DSI::IParameterSource& second = *registrar.RegisterParameter(2);
        wasChanged[2] = second.IsMetadataChanged();
        second.SetSqlType(SQL_VARCHAR);
        second.SetLength(40);
        second.SetCaseSensitive(true);
        EXPECT_EQ(40u, second.GetColumnSize());
        EXPECT_EQ(40, second.GetOctetLength());
        EXPECT_EQ(2, second.GetParameterNumber());
        EXPECT_EQ(u"InvalidParameterType", FailureKey([&] { second.SetParameterType(3); }));
        EXPECT_EQ(u"IllegalDescConciseType", FailureKey([&] { second.SetSqlType(SQL_C_SLONG); }));
        EXPECT_EQ(u"InvalidParamRegistIndex", FailureKey([&] { registrar.RegisterParameter(0); }));
    };
    m_ipd.PopulateParameters(executor);
    EXPECT_TRUE(m_ipd.IsDescribed());
    EXPECT_TRUE(wasChanged[1]); // written by the application since
    EXPECT_TRUE(wasChanged[2]); // new
    EXPECT_EQ(SQL_PARAM_OUTPUT, Get<int16_t>(m_ipd, 1, SQL_DESC_PARAMETER_TYPE));
    EXPECT_EQ(SQL_NULLABLE_UNKNOWN, Get<int16_t>(m_ipd, 1, SQL_DESC_NULLABLE));
    EXPECT_EQ(SQL_NAMED, Get<int16_t>(m_ipd, 1, SQL_DESC_UNNAMED));
    EXPECT_EQ(SQL_VARCHAR, Get<int16_t>(m_ipd, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(40u, Get<uint64_t>(m_ipd, 2, SQL_DESC_LENGTH));
    EXPECT_EQ(SQL_TRUE, Get<int32_t>(m_ipd, 2, SQL_DESC_CASE_SENSITIVE));
    EXPECT_EQ(2, Get<int16_t>(m_ipd, 0, SQL_DESC_COUNT));

    // The registrations ended with the call. The data store's own writes
    // count as changes; a description with no change in between says so.
    EXPECT_THROW(m_ipd.RegisterParameter(1), DSI::BadStateException);
    executor.m_populate = [&](DSI::IParameterRegistrar& registrar) {
        wasChanged[1] = registrar.RegisterParameter(1)->IsMetadataChanged();
    };
    m_ipd.PopulateParameters(executor);
    EXPECT_TRUE(wasChanged[1]);
    m_ipd.PopulateParameters(executor);
    EXPECT_FALSE(wasChanged[1]);
    // A registration leaves the record's flag clear.
    EXPECT_FALSE(m_ipd.GetRecord(1)->IsChanged());
}

// Described again after a new plan: records the data store described follow
// the new description, also when the application bound exactly as described
// (SQLBindParameter writes the same fields); a record whose description the
// application changed, through a field or SQLSetDescRec, stays its own.
TEST_F(ParameterSourceTest, DescribedAgainTheApplicationsOwnRecordsStay)
{
    FakeQueryExecutor executor;
    int16_t type = SQL_VARCHAR;
    DescribeEach(executor, 4, [&](DSI::IParameterSource& source) {
        source.SetSqlType(type);
        source.SetLength(40);
    });
    m_ipd.PopulateParameters(executor);
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_CONCISE_TYPE, SQL_VARCHAR));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_LENGTH, 40));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 3, SQL_DESC_CONCISE_TYPE, SQL_BIGINT));
    m_ipd.SetRecord(4, SQL_VARCHAR, 0, 80, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 4, SQL_DESC_LENGTH, 80));

    type = SQL_INTEGER;
    m_ipd.DescribeParametersAgain(executor);
    EXPECT_EQ(SQL_INTEGER, Get<int16_t>(m_ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_INTEGER, Get<int16_t>(m_ipd, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_BIGINT, Get<int16_t>(m_ipd, 3, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_VARCHAR, Get<int16_t>(m_ipd, 4, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(80u, Get<uint64_t>(m_ipd, 4, SQL_DESC_LENGTH));
    EXPECT_THROW(m_ipd.RegisterParameter(1), DSI::BadStateException);

    // A prepare describes every record afresh.
    m_ipd.ResetRecords();
    m_ipd.PopulateParameters(executor);
    EXPECT_EQ(SQL_INTEGER, Get<int16_t>(m_ipd, 3, SQL_DESC_CONCISE_TYPE));
}

// A parameter whose values have their own precision (a varint) keeps it
// while the application binds exactly as described; a changed description,
// or a new one that does not give it, drops it.
TEST_F(ParameterSourceTest, APrecisionOfValueLastsWhileTheDescriptionIsTheDataStores)
{
    FakeQueryExecutor executor;
    bool isPrecisionOfValue = true;
    DescribeEach(executor, 2, [&](DSI::IParameterSource& source) {
        source.SetSqlType(SQL_NUMERIC);
        source.SetPrecision(38);
        source.SetScale(0);
        if (isPrecisionOfValue)
        {
            source.SetPrecisionOfValue(true);
        }
    });
    m_ipd.PopulateParameters(executor);
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_NUMERIC));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_PRECISION, 38));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_PRECISION, 20));
    EXPECT_TRUE(m_ipd.GetRecord(1)->GetMetadata().m_isPrecisionOfValue);
    EXPECT_FALSE(m_ipd.GetRecord(2)->GetMetadata().m_isPrecisionOfValue);
    isPrecisionOfValue = false;
    m_ipd.PopulateParameters(executor);
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_PRECISION, 38));
    EXPECT_FALSE(m_ipd.GetRecord(1)->GetMetadata().m_isPrecisionOfValue);
}

// A number declared DECIMAL(p,s) rounds to s only where its value is written
// as it is: where the data store says the value is not (computed with,
// compared, handed back), the declared record keeps the value's own scale.
TEST_F(ParameterSourceTest, ADeclaredDecimalKeepsItsDigitsWhereTheValueIsNotWritten)
{
    FakeQueryExecutor executor;
    DescribeEach(executor, 2, [&](DSI::IParameterSource& source) {
        source.SetSqlType(SQL_VARCHAR);
        source.SetLength(255);
        source.SetKeepsDeclaredDigits(1 == source.GetParameterNumber());
    });
    m_ipd.PopulateParameters(executor);
    for (int16_t number : {1, 2})
    {
        ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, number, SQL_DESC_CONCISE_TYPE, SQL_DECIMAL));
        ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, number, SQL_DESC_PRECISION, 38));
        ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, number, SQL_DESC_SCALE, 2));
    }
    EXPECT_TRUE(m_ipd.GetRecord(1)->GetMetadata().m_isScaleOfValue);
    EXPECT_FALSE(m_ipd.GetRecord(2)->GetMetadata().m_isScaleOfValue);
}

TEST_F(ParameterSourceTest, AFailedDescriptionEndsTheRegistrations)
{
    FakeQueryExecutor executor;
    executor.m_populate = [](DSI::IParameterRegistrar& registrar) {
        registrar.RegisterParameter(1);
        throw DSI::CallbackException(Support::orvel_wstring(u"GenErr"));
    };
    EXPECT_THROW(m_ipd.PopulateParameters(executor), DSI::CallbackException);
    EXPECT_THROW(m_ipd.RegisterParameter(1), DSI::BadStateException);
}

TEST_F(ParameterSourceTest, RecordValuesTheSourcesDoNotRecognise)
{
    FakeQueryExecutor executor;
    DSI::IParameterSource* source = nullptr;
    executor.m_populate = [&](DSI::IParameterRegistrar& registrar) { registrar.RegisterParameter(1); };
    // A parameter registered without a type fails the check that follows.
    EXPECT_THROW(m_ipd.PopulateParameters(executor), Support::ErrorException);
    executor.m_populate = [&](DSI::IParameterRegistrar& registrar) {
        source = registrar.RegisterParameter(1);
        source->SetSqlType(SQL_INTEGER);
        // No value exists while the statement is described.
        EXPECT_THROW(source->IsNull(), DSI::BadStateException);
        EXPECT_THROW(source->IsDefault(), DSI::BadStateException);
        EXPECT_THROW(source->GetInputData(), DSI::BadStateException);
        EXPECT_THROW(source->GetOutputData(), DSI::BadStateException);
        uint32_t length = 0;
        EXPECT_THROW(source->GetInputBuffer(length), DSI::BadStateException);
        EXPECT_THROW(source->IsValuePushed(), DSI::BadStateException);
    };
    m_ipd.PopulateParameters(executor);

    // Values the application wrote that the data store cannot be given.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_PARAMETER_TYPE, SQL_RETURN_VALUE));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    int16_t nullable = 9;
    m_ipd.SetFieldValue(1, SQL_DESC_NULLABLE, &nullable, SQL_IS_SMALLINT);
    ExecutionParameterSource execution(*m_ipd.GetRecord(1), true, true);
    EXPECT_EQ(u"InvalidParameterType", FailureKey([&] { execution.GetParameterType(); }));
    EXPECT_EQ(u"DescFieldNotRecg", FailureKey([&] { execution.GetNullable(); }));
    EXPECT_EQ(u"", FailureKey([&] { execution.IsUnnamed(); }));
}

TEST_F(ParameterSourceTest, ValueSourcesAtExecution)
{
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    ImplParamDescRecord& record = *m_ipd.GetRecord(1);

    // A pushed piece: description read-only, the value readable unless the
    // parameter takes its default. The changed flag stays for the
    // execution's sources, which retype the marker from it.
    Support::AutoPtr<PushedInputParameterSource> pushed = m_ipd.CreatePushedInputSource(1);
    EXPECT_TRUE(pushed->IsMetadataChanged());
    EXPECT_TRUE(record.IsChanged());
    EXPECT_EQ(u"CannotSetParmSrcAttrDuringPushData", FailureKey([&] { pushed->SetScale(1); }));
    EXPECT_EQ(u"CannotSetParmSrcAttrDuringPushData", FailureKey([&] { pushed->GetOutputData(); }));
    EXPECT_EQ(u"PushValueStatusUnknown", FailureKey([&] { pushed->IsValuePushed(); }));
    EXPECT_NE(nullptr, pushed->GetInputData());
    pushed->SetDefault(true);
    EXPECT_EQ(u"CannotReadFromDefaultParam", FailureKey([&] { pushed->GetInputData(); }));
    EXPECT_THROW(m_ipd.CreatePushedInputSource(4), Support::ErrorException);

    // Input side: starts NULL; its output is refused.
    ExecutionParameterSource input(record, true, false);
    uint32_t length = 99;
    EXPECT_TRUE(input.IsNull());
    EXPECT_EQ(nullptr, input.GetInputBuffer(length));
    input.GetData().SetNull(false);
    EXPECT_NE(nullptr, input.GetInputBuffer(length));
    EXPECT_EQ(4u, length);
    EXPECT_EQ(u"WriteToInputParam", FailureKey([&] { input.GetOutputData(); }));
    input.SetDefault(true);
    EXPECT_EQ(u"WriteToDefaultParam", FailureKey([&] { input.GetOutputData(); }));
    input.SetValuePushed(true);
    EXPECT_TRUE(input.IsValuePushed());
    EXPECT_EQ(u"CannotReadFromPushedParam", FailureKey([&] { input.GetInputData(); }));

    // Output side: no input to read; the output is marked written when taken.
    ExecutionParameterSource output(record, false, false);
    EXPECT_EQ(u"CannotReadFromOutputParam", FailureKey([&] { output.GetInputData(); }));
    EXPECT_FALSE(output.IsOutputWritten());
    EXPECT_NE(nullptr, output.GetOutputData());
    EXPECT_TRUE(output.IsOutputWritten());
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
