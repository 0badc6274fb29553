/*
 * Checks a value holder that carries a type tag: which getters accept which stored type, how
 * string values are taken in, and what a clone shares with its source. Values come from the
 * MakeNew factories and are read back through typed getters, which return the stored value, widen
 * it, or throw an InvalidOperationException. FailingGetter turns that throw into the name of the
 * getter, so a table test can compare success and failure as plain strings.
 */
#include "Support/TypedDataWrapper/AttributeData.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/InvalidOperationException.h"

namespace Orvel {
namespace Support {
namespace {

// The getter name an InvalidOperation carries, or "" when the call succeeded.
std::u16string FailingGetter(const std::function<void()>& call)
{
    // Only InvalidOperationException is caught, so another exception type escapes and fails the
    // test. The first message parameter is the getter's name, the second the class name.
    try
    {
        call();
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ(u"InvalidOperation", e.GetMessageKey().ToStdWString());
        EXPECT_EQ(3u, e.GetMessageParameters().size());
        EXPECT_EQ(u"AttributeData", e.GetMessageParameters().at(1).ToStdWString());
        return e.GetMessageParameters().at(0).ToStdWString();
    }
    return u"";
}

TEST(AttributeDataTest, WideningGetters)
{
    // The values sit at the edges where a wrong extension shows: 65535 read as a signed 16-bit
    // number would give -1 here.
    EXPECT_EQ(-2, AttributeData::MakeNewInt16AttributeData(-2)->GetInt32Value());
    EXPECT_EQ(65535, AttributeData::MakeNewUInt16AttributeData(65535)->GetInt32Value());
    EXPECT_EQ(65535u, AttributeData::MakeNewUInt16AttributeData(65535)->GetUInt32Value());
    EXPECT_EQ(-1, AttributeData::MakeNewInt32AttributeData(-1)->GetIntNativeValue());
    // Sign extension of this 32-bit maximum would give UINT64_MAX instead.
    EXPECT_EQ(4294967295u, AttributeData::MakeNewUInt32AttributeData(4294967295u)->GetUIntNativeValue());
    EXPECT_EQ(INT64_MIN, AttributeData::MakeNewIntNativeAttributeData(INT64_MIN)->GetIntNativeValue());
    EXPECT_EQ(UINT64_MAX, AttributeData::MakeNewUIntNativeAttributeData(UINT64_MAX)->GetUIntNativeValue());
    EXPECT_EQ(-32768, AttributeData::MakeNewInt16AttributeData(-32768)->GetInt16Value());
    EXPECT_EQ(40000u, AttributeData::MakeNewUInt16AttributeData(40000)->GetUInt16Value());
    int target = 0;
    EXPECT_EQ(&target, AttributeData::MakeNewPointerAttributeData(&target)->GetPointerValue());

    // A default-constructed value is a UINT32 zero, so it also passes the widening to the native
    // unsigned getter.
    const AttributeData defaulted;
    EXPECT_EQ(AttributeData::TYPE_UINT32, defaulted.GetAttributeType());
    EXPECT_EQ(0u, defaulted.GetUInt32Value());
    EXPECT_EQ(0u, defaulted.GetUIntNativeValue());
}

// Every (attribute kind, getter) pair that is not a widening fails: no
// narrowing, no change of signedness at one width.
TEST(AttributeDataTest, GettersRefuseOtherTags)
{
    // One value of each kind under test. The numbers are all 1, which fits every width, so only
    // the tag can cause a refusal.
    const AutoPtr<AttributeData> values[] = {
        AttributeData::MakeNewPointerAttributeData(nullptr),
        AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"x")),
        AttributeData::MakeNewInt32AttributeData(1),
        AttributeData::MakeNewUInt32AttributeData(1),
        AttributeData::MakeNewInt16AttributeData(1),
        AttributeData::MakeNewUInt16AttributeData(1),
        AttributeData::MakeNewIntNativeAttributeData(1),
        AttributeData::MakeNewUIntNativeAttributeData(1),
    };
    // m_accepted lists raw tags, the getter's own type first and then the types it widens from.
    // GetInt32Value takes 3 (Int32), 6 (UInt16) and 5 (Int16). The native getters widen from 32
    // bits only, so GetIntNativeValue refuses tag 5.
    const struct
    {
        const char16_t* m_name;
        std::function<void(const AttributeData&)> m_call;
        std::vector<int32_t> m_accepted;
    } getters[] = {
        {u"GetUIntNativeValue", [](const AttributeData& a) { a.GetUIntNativeValue(); }, {8, 4}},
        {u"GetIntNativeValue", [](const AttributeData& a) { a.GetIntNativeValue(); }, {7, 3}},
        {u"GetUInt32Value", [](const AttributeData& a) { a.GetUInt32Value(); }, {4, 6}},
        {u"GetInt32Value", [](const AttributeData& a) { a.GetInt32Value(); }, {3, 6, 5}},
        {u"GetUInt16Value", [](const AttributeData& a) { a.GetUInt16Value(); }, {6}},
        {u"GetInt16Value", [](const AttributeData& a) { a.GetInt16Value(); }, {5}},
        {u"GetWStringValue", [](const AttributeData& a) { a.GetWStringValue(); }, {2}},
        {u"GetPointerValue", [](const AttributeData& a) { a.GetPointerValue(); }, {0}},
    };
    for (const auto& getter : getters)
    {
        for (const AutoPtr<AttributeData>& value : values)
        {
            const int32_t tag = value->GetAttributeType();
            const bool accepted =
                std::find(getter.m_accepted.begin(), getter.m_accepted.end(), tag) != getter.m_accepted.end();
            // The getter's return value is dropped; only whether it throws, and under which name,
            // counts here.
            const std::u16string failure = FailingGetter([&] { getter.m_call(*value); });
            // Tag 5 with GetUInt32Value expects that name back, while tag 6 expects an empty
            // string. The name is narrowed character by character for the message, which works
            // because it is plain ASCII.
            EXPECT_EQ(accepted ? u"" : std::u16string(getter.m_name), failure)
                << std::string(getter.m_name,
                               getter.m_name + std::char_traits<char16_t>::length(getter.m_name))
                << " on tag " << tag;
        }
    }
}

TEST(AttributeDataTest, StringForms)
{
    orvel_wstring text(u"abc");
    // Passing an lvalue copies the text, so the source keeps its content and the holder has a
    // string object of its own.
    AutoPtr<AttributeData> copied = AttributeData::MakeNewWStringAttributeData(text);
    EXPECT_EQ(u"abc", text.ToStdWString());
    EXPECT_EQ(u"abc", copied->GetWStringValue()->ToStdWString());
    EXPECT_NE(&text, copied->GetWStringValue());

    // Passing an rvalue takes the content and leaves the source null.
    AutoPtr<AttributeData> moved = AttributeData::MakeNewWStringAttributeData(std::move(text));
    EXPECT_TRUE(text.IsNull());
    EXPECT_EQ(u"abc", moved->GetWStringValue()->ToStdWString());

    // The AutoPtr form adopts the very object, so the address stays the same and the test must not
    // delete it.
    orvel_wstring* heap = new orvel_wstring(u"owned");
    AutoPtr<AttributeData> adopted = AttributeData::MakeNewWStringAttributeData(AutoPtr<orvel_wstring>(heap));
    EXPECT_EQ(heap, adopted->GetWStringValue());

    // A null string is still an object: the getter returns a pointer that can be dereferenced.
    AutoPtr<AttributeData> nullText = AttributeData::MakeNewWStringAttributeData(orvel_wstring());
    EXPECT_TRUE(nullText->GetWStringValue()->IsNull());
}

TEST(AttributeDataTest, CloneIsIndependent)
{
    AutoPtr<AttributeData> original = AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"keep"));
    {
        // The scope destroys the clone before the original is read, so shared storage would show
        // up as well as a shared value.
        AutoPtr<AttributeData> clone = original->Clone();
        EXPECT_EQ(AttributeData::TYPE_WSTRING, clone->GetAttributeType());
        EXPECT_NE(original->GetWStringValue(), clone->GetWStringValue());
        *clone->GetWStringValue() = u"changed";
    }
    EXPECT_EQ(u"keep", original->GetWStringValue()->ToStdWString());

    // For a pointer value the clone copies the address, not what it points to.
    int target = 0;
    AutoPtr<AttributeData> pointer = AttributeData::MakeNewPointerAttributeData(&target);
    EXPECT_EQ(&target, pointer->Clone()->GetPointerValue());
    EXPECT_EQ(-7, AttributeData::MakeNewIntNativeAttributeData(-7)->Clone()->GetIntNativeValue());
    EXPECT_EQ(9, AttributeData::MakeNewInt16AttributeData(9)->Clone()->GetInt16Value());

    // Here the string object itself is absent, so Clone has to carry a null pointer over without
    // dereferencing it.
    AutoPtr<AttributeData> nullText = AttributeData::MakeNewWStringAttributeData(AutoPtr<orvel_wstring>());
    EXPECT_EQ(nullptr, nullText->Clone()->GetWStringValue());
}

} // namespace
} // namespace Support
} // namespace Orvel
