/*
 * Checks how a parameter's value travels from ETParameterData through ETParameter into an
 * ETDataRequest, and when a new value makes cached results stale. The helpers build a type, a
 * parameter value and a readable copy of the result, so each test sets only the offset, maximum
 * size or input that matters. A request is often reused for several reads, which also shows that
 * state from one read does not leak into the next. The last test covers the request itself: who
 * owns its type and data, what re-typing resets, and what a copied procedure argument keeps.
 */
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"

#include <cstring>
#include <sqlext.h>
#include <string>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtParameterValue.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

// Makes signed metadata that the caller owns. The length of 20 is set for all types, and is what
// the copy check in the request test looks for.
AutoPtr<SqlTypeMetadata> TypeOf(int16_t sqlType)
{
    AutoPtr<SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    type->SetLengthOrIntervalPrecision(20);
    return type;
}

// A null text gives a NULL value of length 0, because strlen must not be called on it. The length
// leaves out the terminator.
SharedPtr<ETParameterData> Data(const char* text, bool isDefault = false)
{
    return SharedPtr<ETParameterData>(new ETParameterData(
        text, (nullptr == text) ? 0 : static_cast<uint32_t>(std::strlen(text)), isDefault, nullptr));
}

// Uses the stored length, since the buffer need not be terminated. It does not look at the NULL
// flag, so callers check that separately.
std::string Bytes(const ETDataRequest& request)
{
    return std::string(static_cast<const char*>(request.GetData()->GetBuffer()),
                       request.GetData()->GetLength());
}

// Overrides just the parameter visit, so a count of 1 proves that Accept dispatched to that
// method.
class CountingVisitor : public ETNodeVisitor
{
public:
    void VisitParameter(ETParameter*) override { ++m_parameters; }
    int m_parameters = 0;
};

TEST(ETParameterTest, CharacterValuesAreReadFromTheOffsetAtMostTheMaximumSize)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
    ETParameter parameter(Data("0123456789"));
    ETDataRequest request(type.Get(), false);
    // Ten characters are read in pieces of at most four. Offset 0 gives "0123" and true, as more
    // remains; offset 8 leaves two characters, so "89" comes back with false.
    request.SetMaxSize(4);
    EXPECT_TRUE(parameter.RetrieveData(request));
    EXPECT_EQ("0123", Bytes(request));
    request.SetOffset(8);
    EXPECT_FALSE(parameter.RetrieveData(request));
    EXPECT_EQ("89", Bytes(request));
    EXPECT_FALSE(request.GetData()->IsNull());

    ETParameter null(Data(nullptr));
    // The request still holds data from the previous read, so the parameter has to set the NULL
    // flag itself.
    EXPECT_FALSE(null.RetrieveData(request));
    EXPECT_TRUE(request.GetData()->IsNull());

    ETParameter byDefault(Data("x", true));
    EXPECT_TRUE(byDefault.IsDefault());
    // A DEFAULT parameter has no value to read, even though its data holds "x".
    EXPECT_THROW(byDefault.RetrieveData(request), SEInvalidOperationException);
}

TEST(ETParameterTest, FixedValuesAreWrittenWhole)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    const int32_t value = -42;
    ETParameter parameter(
        SharedPtr<ETParameterData>(new ETParameterData(&value, sizeof(value), false, nullptr)));
    ETDataRequest request(type.Get(), true);
    // False means nothing is left: the integer is delivered in a single call, with no maximum size
    // set.
    EXPECT_FALSE(parameter.RetrieveData(request));
    int32_t read = 0;
    // Copying the bytes avoids assuming that the buffer is aligned for an int32_t.
    std::memcpy(&read, request.GetData()->GetBuffer(), sizeof(read));
    EXPECT_EQ(-42, read);
}

TEST(ETParameterTest, OnlyAChangedValueInvalidatesTheListeners)
{
    SharedPtr<ETParameterData> data = Data("abc");
    ETCacheInvalidationListener listener;
    data->AddCacheInvalidationListener(&listener);
    // A listener may be registered twice without an error; null is refused.
    data->AddCacheInvalidationListener(&listener);
    EXPECT_THROW(data->AddCacheInvalidationListener(nullptr), SEInvalidArgumentException);

    listener.SetInvalidated(false);
    // The same bytes and length count as no change, so results cached for "abc" stay usable.
    data->SetInputData("abc", 3);
    EXPECT_FALSE(listener.IsInvalidated());
    // The length is equal and only the last byte differs, so the comparison has to look at the
    // contents.
    data->SetInputData("abd", 3);
    EXPECT_TRUE(listener.IsInvalidated());

    // A value of another length is read whole.
    listener.SetInvalidated(false);
    data->SetInputData("wxyz01", 6);
    EXPECT_TRUE(listener.IsInvalidated());
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
    ETDataRequest request(type.Get(), false);
    // A maximum of -1 lifts the limit, so all six bytes arrive in one read.
    request.SetMaxSize(-1);
    data->RetrieveData(request);
    EXPECT_EQ("wxyz01", Bytes(request));

    listener.SetInvalidated(false);
    // Going from a value to NULL is a change, but NULL followed by NULL is not.
    data->SetInputData(nullptr, 0);
    EXPECT_TRUE(listener.IsInvalidated());
    listener.SetInvalidated(false);
    data->SetInputData(nullptr, 0);
    EXPECT_FALSE(listener.IsInvalidated());

    // A DEFAULT parameter given the same value again changes: DEFAULT goes.
    SharedPtr<ETParameterData> byDefault = Data("abc", true);
    byDefault->AddCacheInvalidationListener(&listener);
    listener.SetInvalidated(false);
    // The bytes are equal, so comparing them alone would miss this change; the DEFAULT state has
    // to be part of the decision.
    byDefault->SetInputData("abc", 3);
    EXPECT_FALSE(byDefault->IsDefault());
    EXPECT_TRUE(listener.IsInvalidated());
}

TEST(ETParameterTest, NodeFaces)
{
    EXPECT_THROW(ETParameter(SharedPtr<ETParameterData>()), SEInvalidArgumentException);
    ETParameter parameter(Data("a"));
    EXPECT_EQ(ET_NT_PARAMETER, parameter.GetNodeType());
    EXPECT_EQ(&parameter, parameter.GetAsParameter());
    EXPECT_THROW(parameter.GetAsColumnRef(), SEInvalidOperationException);
    // A parameter is a leaf, so even index 0 is out of range.
    EXPECT_THROW(parameter.GetChild(0), SEInvalidArgumentException);
    EXPECT_EQ(u"ETParameter", parameter.GetLogString().ToStdWString());
    CountingVisitor visitor;
    parameter.Accept(&visitor);
    EXPECT_EQ(1, visitor.m_parameters);
}

TEST(ETDataRequestTest, OwnedTypesHoldersAndCopies)
{
    EXPECT_THROW(ETDataRequest(nullptr, false), SEInvalidArgumentException);

    ETDataRequest request;
    // A request built without a type has to be given one before use. SetType creates both the
    // metadata and the data holder, and the request owns them; the BIGINT it makes is unsigned.
    request.SetType(SQL_BIGINT);
    ASSERT_NE(nullptr, request.GetData());
    EXPECT_TRUE(request.OwnsData());
    EXPECT_TRUE(request.OwnsMetadata());
    EXPECT_TRUE(request.GetMetadata()->m_isUnsigned);
    EXPECT_EQ(SQL_BIGINT, request.GetMetadata()->GetSqlType());

    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_WVARCHAR);
    // A non-default code shows whether the copy carries over more than the type and length.
    type->m_customTypeCode = 7;
    request.SetOffset(3);
    // With true the request keeps its own copy of the metadata, hence the different pointer.
    // Re-typing also starts reading afresh: the offset of 3 goes back to 0.
    request.SetMetadata(type.Get(), true);
    EXPECT_NE(type.Get(), request.GetMetadata());
    EXPECT_EQ(20, request.GetMetadata()->m_lengthOrIntervalPrecision);
    EXPECT_EQ(7, request.GetMetadata()->m_customTypeCode);
    EXPECT_EQ(0, request.GetOffset());

    // Re-typing a request to its own owned type keeps the type alive.
    request.SetMetadata(request.GetMetadata(), false);
    EXPECT_EQ(SQL_WVARCHAR, request.GetMetadata()->GetSqlType());

    // A copied procedure argument gets an empty holder of the same type.
    DSIExtParameterValue value(type.Get(), nullptr, false);
    EXPECT_EQ(Support::TDW_SQL_WCHAR, value.GetSqlType());
    EXPECT_EQ(-1, value.GetDataRequest().GetMaxSize());
    // Gives the source a length of 4, so that the 0 found in the copy proves its holder is new and
    // empty. The type and the maximum size of -1 are carried over.
    value.GetDataRequest().GetData()->SetLength(4);
    DSIExtParameterValue copy(value);
    EXPECT_NE(value.GetDataRequest().GetData(), copy.GetDataRequest().GetData());
    EXPECT_EQ(SQL_WVARCHAR, copy.GetDataRequest().GetMetadata()->GetSqlType());
    EXPECT_EQ(0u, copy.GetDataRequest().GetData()->GetLength());
    EXPECT_EQ(-1, copy.GetDataRequest().GetMaxSize());
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
