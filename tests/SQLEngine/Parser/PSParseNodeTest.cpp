/*
 * Checks the nodes of a parse tree: leaves, flags and non-terminals, the maps that give
 * non-terminals their names and texts, and the result object in which nodes are registered. Tests
 * that build trees pass each node they create to a local PSParseResult and delete none of those
 * themselves. Copies made by Clone are not registered, so the test releases them, with delete for
 * a leaf and DeleteTree for a tree. Refusals are told apart by exception type, and refused
 * operations also by the operation's name in the message. The maps are shared by the whole
 * process, so the test of lookups on incomplete maps starts a new one.
 */
#include "SQLEngine/Parser/PSParseNode.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalMaps.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"

namespace Orvel {
namespace SQLEngine {
namespace ParserTest {

using Support::orvel_wstring;

namespace {

// Gives the assertions a std::string, so that comparing with a const char* literal compares
// characters, not addresses, and a failure prints readable text.
std::string Utf8(const orvel_wstring& text)
{
    return text.ToUtf8String();
}

// Runs the call and returns the first message parameter of the expected exception, which for
// refused operations is the operation's name. The two marker strings keep an exception without
// parameters apart from a call that returned normally. An exception of another type is not caught
// here and fails the calling test. Only Exception has to be spelled out; Call is deduced.
template <typename Exception, typename Call> std::string FailureOperation(Call call)
{
    try
    {
        call();
    }
    catch (const Exception& error)
    {
        return error.GetMessageParameters().empty() ? "<none>" : Utf8(error.GetMessageParameters()[0]);
    }
    return "<no failure>";
}

} // namespace

TEST(PSParseNodeTest, TheMapsHoldEveryNonTerminalButTheUnassignedOnes)
{
    PSNonTerminalMaps::Initialize();
    // A second call must change nothing: the counts below would show entries lost or added by it.
    PSNonTerminalMaps::Initialize();
    // 139 fits the values 0 to 140, which are 141, less 123 and 131; the loop further down expects
    // those two, and both neighbours of the range, to be refused.
    EXPECT_EQ(139u, PSNonTerminalMaps::GetNameMap().size());
    EXPECT_EQ(139u, PSNonTerminalMaps::GetTextMap().size());
    const struct
    {
        PSNonTerminalType m_type;
        const char* m_name;
        // A type may have its own name as its text, as PS_NT_ACTION_LIST does, so the text is not
        // always SQL.
        const char* m_text;
    } rows[] = {
        {PS_NT_ACTION_LIST, "PS_NT_ACTION_LIST", "PS_NT_ACTION_LIST"},
        {PS_NT_LIKE, "PS_NT_LIKE", "LIKE"},
        {PS_NT_OUTER_JOIN, "PS_NT_OUTER_JOIN", "RIGHT OUTER JOIN"},
        {PS_NT_NOT_EQUALS_OP, "PS_NT_NOT_EQUALS_OP", "!="},
        {PS_NT_CONCAT_SIGN, "PS_NT_CONCAT_SIGN", "+"},
        {PS_NT_GUID_LITERAL, "PS_NT_GUID_LITERAL", "guid"},
        {PS_NT_DATE_LITERAL_STR, "PS_NT_DATE_LITERAL_STR", "PS_NT_DATE_LITERAL_STR"},
        {PS_NT_TIMESTAMP_LITERAL, "PS_NT_TIMESTAMP_LITERAL", "ts"},
        {PS_NT_UNARY_MINUS_SIGN, "PS_NT_UNARY_MINUS_SIGN", "-"},
        {PS_NT_WHERE_CLAUSE, "PS_NT_WHERE_CLAUSE", "WHERE"},
        {PS_NT_INTERSECT_ALL, "PS_NT_INTERSECT_ALL", "INTERSECT ALL"},
    };
    for (const auto& row : rows)
    {
        PSNonTerminalParseNode node(row.m_type);
        EXPECT_EQ(row.m_name, Utf8(node.GetLogString()));
        EXPECT_EQ(row.m_text, Utf8(node.GetStringValue()));
        EXPECT_EQ(row.m_type, node.GetNonTerminalType());
        EXPECT_EQ(&node, node.GetAsNonTerminalParseNode());
    }
    // Two gaps inside the range and the values just outside each end. The constructor itself must
    // throw, so no node of an unassigned type can come into being.
    for (int32_t type : {123, 131, -1, 141})
    {
        EXPECT_THROW(PSNonTerminalParseNode(static_cast<PSNonTerminalType>(type)), SEInvalidArgumentException)
            << type;
    }
    // The lookups answer every entry of the maps themselves.
    for (const auto& entry : PSNonTerminalMaps::GetNameMap())
    {
        // Addresses are compared, not contents: a lookup that returned an equal copy would fail
        // here.
        EXPECT_EQ(&entry.second, PSNonTerminalMaps::FindName(entry.first)) << entry.first;
    }
    for (const auto& entry : PSNonTerminalMaps::GetTextMap())
    {
        EXPECT_EQ(&entry.second, PSNonTerminalMaps::FindText(entry.first)) << entry.first;
    }
}

// In a new process, where no test has completed the maps: an entry made by a
// lookup is the one the completed map holds.
TEST(PSParseNodeTest, EntriesLookedUpFirstAreTheMapsOwn)
{
    // The style is a process-wide flag, so the former value is kept to be put back after the
    // check.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs the test binary again for the child instead of only forking, so
    // the child does not inherit maps that earlier tests completed in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The order inside matters: both lookups run before the first GetNameMap and GetTextMap calls,
    // so their pointers predate the completed maps. The child reports through its exit code, 0
    // when all conditions hold and 1 otherwise, which is what the parent checks.
    EXPECT_EXIT(
        {
            const orvel_wstring* name = PSNonTerminalMaps::FindName(PS_NT_LIKE);
            const orvel_wstring* text = PSNonTerminalMaps::FindText(PS_NT_WHERE_CLAUSE);
            const bool held = (nullptr != name) && (nullptr != text) &&
                              (name == &PSNonTerminalMaps::GetNameMap().at(PS_NT_LIKE)) &&
                              (text == &PSNonTerminalMaps::GetTextMap().at(PS_NT_WHERE_CLAUSE)) &&
                              (139u == PSNonTerminalMaps::GetNameMap().size()) &&
                              (139u == PSNonTerminalMaps::GetTextMap().size()) &&
                              ("LIKE" == Utf8(PSNonTerminalParseNode(PS_NT_LIKE).GetStringValue()));
            std::exit(held ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // EXPECT_EXIT is not fatal, so this line is reached after a failed check too and later death
    // tests get the former style.
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(PSParseNodeTest, ConcurrentFirstUsesBuildTheMapsOnce)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
    {
        threads.emplace_back([] { PSNonTerminalMaps::Initialize(); });
    }
    // Every thread is joined before the map is read, so the size is taken after all four
    // Initialize calls have returned.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(139u, PSNonTerminalMaps::GetNameMap().size());
}

// One table drives all leaf kinds through the same checks, so a new leaf kind needs only a node
// and a row. The nodes live on the stack; the null node also serves as the child that each leaf
// must refuse, which leaves no leaf pointing at it.
TEST(PSParseNodeTest, LeavesAnswerTheirTextsAndRefuseChildren)
{
    PSIdentifierParseNode identifier(orvel_wstring(u"c"), 1);
    PSNullParseNode null;
    PSScalarOrAggrFnParseNode function(orvel_wstring(u"ucase"));
    PSLiteralParseNode literal(orvel_wstring(u"'é'"), PS_LT_CHARSTR);
    PSParameterParseNode first(1, false);
    // 0xFFFF appears in the log as 65535, while the string value stays "?" as for any parameter
    // here.
    PSParameterParseNode leftOut(0xFFFF, true);
    PSIntervalLiteralParseNode interval(PS_LT_INTERVAL_DAY_TO_SECOND, orvel_wstring(u"-1 2:3:4"), 9, 9);
    // An interval node with a literal type that is no interval is still accepted; its log then
    // ends after "; " with no interval name.
    PSIntervalLiteralParseNode notInterval(PS_LT_USINT, orvel_wstring(u"1"), 9, 9);
    PSIntervalDataTypeParseNode dayToSecond(PS_INTERVAL_DAY_TO_SECOND, 9, 6);

    const struct
    {
        PSParseNode* m_node;
        PSParseNodeType m_type;
        const char* m_log;
        const char* m_value;
    } rows[] = {
        {&identifier, PS_DT_IDENTIFIER, "PS_DT_IDENTIFIER: c", "c"},
        {&null, PS_DT_NULL, "PS_DT_NULL", "NULL"},
        {&function, PS_DT_SCALARORAGGRFN, "PS_DT_SCALARORAGGRFN: ucase", "ucase"},
        {&literal, PS_DT_LITERAL, "PS_DT_LITERAL: 'é'", "'é'"},
        {&first, PS_DT_PARAMETER, "PS_DT_PARAMETER: 1", "?"},
        {&leftOut, PS_DT_PARAMETER, "PS_DT_PARAMETER: 65535", "?"},
        {&interval, PS_DT_INTERVAL_LITERAL, "PS_DT_INTERVAL_LITERAL: -1 2:3:4; Day-Second Interval",
         "-1 2:3:4"},
        {&notInterval, PS_DT_INTERVAL_LITERAL, "PS_DT_INTERVAL_LITERAL: 1; ", "1"},
        {&dayToSecond, PS_DT_INTERVAL_DATATYPE, "PS_DT_INTERVAL_DATATYPE: INTERVAL DAY(9) TO SECOND(6); ",
         "INTERVAL DAY(9) TO SECOND(6)"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_type, row.m_node->GetNodeType());
        EXPECT_EQ(row.m_log, Utf8(row.m_node->GetLogString()));
        EXPECT_EQ(row.m_value, Utf8(row.m_node->GetStringValue()));
        EXPECT_EQ(0u, row.m_node->GetChildCount());
        // Reading a child is an argument error, as index 0 is out of range for a count of 0,
        // whereas the changing calls below are invalid operations on a leaf whatever their
        // arguments.
        EXPECT_THROW(row.m_node->GetChild(0), SEInvalidArgumentException);
        EXPECT_EQ("AddChild",
                  FailureOperation<SEInvalidOperationException>([&] { row.m_node->AddChild(&null); }));
        EXPECT_EQ("SetChild",
                  FailureOperation<SEInvalidOperationException>([&] { row.m_node->SetChild(0, &null); }));
        EXPECT_EQ("TakeChild",
                  FailureOperation<SEInvalidOperationException>([&] { row.m_node->TakeChild(0); }));
        EXPECT_EQ("GetAsNonTerminalParseNode", FailureOperation<SEInvalidOperationException>(
                                                   [&] { row.m_node->GetAsNonTerminalParseNode(); }));
        EXPECT_EQ("GetNonTerminalType",
                  FailureOperation<SEInvalidOperationException>([&] { row.m_node->GetNonTerminalType(); }));
        EXPECT_EQ("GetFlagValue",
                  FailureOperation<SEInvalidOperationException>([&] { row.m_node->GetFlagValue(); }));

        PSParseNode* copy = row.m_node->Clone();
        EXPECT_EQ(row.m_log, Utf8(copy->GetLogString()));
        // The caller owns the copy; a leaf has no children, so a plain delete releases all of it.
        delete copy;
    }
    EXPECT_EQ(PS_LT_CHARSTR, literal.GetLiteralType());
    EXPECT_EQ(PS_LT_INTERVAL_DAY_TO_SECOND, interval.GetLiteralType());
    EXPECT_TRUE(leftOut.IsDefaultParameter());
    EXPECT_EQ(0xFFFF, leftOut.GetParameterNumber());
    EXPECT_EQ(1, identifier.GetQuotedMark());
    // Typed getters are callable on any node and refuse by exception where the kind does not fit,
    // so callers must check the node type first.
    EXPECT_EQ("GetLiteralType",
              FailureOperation<SEInvalidOperationException>([&] { null.GetLiteralType(); }));
    EXPECT_EQ("GetIntervalDataType",
              FailureOperation<SEInvalidOperationException>([&] { literal.GetIntervalDataType(); }));
}

// The fractional precision is written only when the type ends in seconds: YEAR with 2 and 6 gives
// "INTERVAL YEAR(2)". A lone SECOND shows just the fractional one, so 2 and 3 give "INTERVAL
// SECOND(3)". A precision of 0 is still written, as in "SECOND(0)".
TEST(PSParseNodeTest, IntervalDataTypesBuildTheirTypeText)
{
    const struct
    {
        PSIntervalKind m_kind;
        int32_t m_leading;
        int32_t m_fractional;
        const char* m_text;
        int16_t m_sqlType;
    } rows[] = {
        {PS_INTERVAL_DAY_TO_SECOND, 9, 6, "INTERVAL DAY(9) TO SECOND(6)", 110},
        {PS_INTERVAL_SECOND, 2, 3, "INTERVAL SECOND(3)", 106},
        {PS_INTERVAL_YEAR, 2, 6, "INTERVAL YEAR(2)", 101},
        {PS_INTERVAL_YEAR_TO_MONTH, 4, 6, "INTERVAL YEAR(4) TO MONTH", 107},
        {PS_INTERVAL_HOUR_TO_SECOND, 1, 0, "INTERVAL HOUR(1) TO SECOND(0)", 112},
        {PS_INTERVAL_MINUTE_TO_SECOND, 3, 9, "INTERVAL MINUTE(3) TO SECOND(9)", 113},
        {PS_INTERVAL_DAY_TO_MINUTE, 5, 6, "INTERVAL DAY(5) TO MINUTE", 109},
    };
    for (const auto& row : rows)
    {
        PSIntervalDataTypeParseNode node(row.m_kind, row.m_leading, row.m_fractional);
        EXPECT_EQ(row.m_text, Utf8(node.GetStringValue()));
        EXPECT_EQ(row.m_sqlType, node.GetSqlType());
        EXPECT_EQ(row.m_kind, node.GetIntervalDataType());
    }
    // A kind outside the known ones is refused at construction, so no node exists without a type
    // text.
    EXPECT_THROW(PSIntervalDataTypeParseNode(static_cast<PSIntervalKind>(13), 2, 6),
                 SEInvalidArgumentException);
}

TEST(PSParseNodeTest, FlagsAnswerTheirTextsAndLogEvenWithoutOne)
{
    PSFlagParseNode isNot(PS_NT_IS_OR_IS_NOT, PS_FLAG_NOT);
    EXPECT_EQ(PS_NT_IS_OR_IS_NOT, isNot.GetNonTerminalType());
    EXPECT_EQ(PS_FLAG_NOT, isNot.GetFlagValue());
    EXPECT_EQ("NOT", Utf8(isNot.GetStringValue()));
    EXPECT_EQ("PS_DT_FLAG: NOT", Utf8(isNot.GetLogString()));
    // The trailing space belongs to the text.
    EXPECT_EQ("? = ", Utf8(PSFlagParseNode(PS_NT_PROCEDURE_CALL, PS_FLAG_PROCEDURE_RETURN).GetStringValue()));
    EXPECT_EQ("USER", Utf8(PSFlagParseNode(PS_NT_VALUE, PS_FLAG_USER).GetStringValue()));
    // A flag may carry PS_NT_UPDATE_SOURCE, which no non-terminal node can.
    EXPECT_EQ(PS_NT_UPDATE_SOURCE,
              PSFlagParseNode(PS_NT_UPDATE_SOURCE, PS_FLAG_DEFAULT).GetNonTerminalType());

    // Flags without a text: GetStringValue throws for them, but GetLogString must not, so that any
    // tree can be logged. It falls back to the enumerator's name, or to the plain number for a
    // value that has none, such as 16 or -1.
    const struct
    {
        PSFlagValue m_flag;
        const char* m_log;
    } textless[] = {
        {PS_FLAG_CASCADE, "PS_DT_FLAG: PS_FLAG_CASCADE"},
        {PS_FLAG_RESTRICT, "PS_DT_FLAG: PS_FLAG_RESTRICT"},
        {PS_FLAG_PUBLIC, "PS_DT_FLAG: PS_FLAG_PUBLIC"},
        {PS_FLAG_USAGE, "PS_DT_FLAG: PS_FLAG_USAGE"},
        {PS_FLAG_ALL_PRIVILEGES, "PS_DT_FLAG: PS_FLAG_ALL_PRIVILEGES"},
        {static_cast<PSFlagValue>(16), "PS_DT_FLAG: 16"},
        {static_cast<PSFlagValue>(-1), "PS_DT_FLAG: -1"},
        {static_cast<PSFlagValue>(27), "PS_DT_FLAG: 27"},
    };
    for (const auto& row : textless)
    {
        PSFlagParseNode flag(PS_NT_DROP_BEHAVIOR, row.m_flag);
        EXPECT_EQ(row.m_flag, flag.GetFlagValue());
        EXPECT_THROW(flag.GetStringValue(), SEInvalidArgumentException) << row.m_log;
        EXPECT_EQ(row.m_log, Utf8(flag.GetLogString()));
    }
}

TEST(PSParseNodeTest, NonTerminalsAddSetAndGetChildren)
{
    PSParseResult result;
    PSNonTerminalParseNode* list = new PSNonTerminalParseNode(PS_NT_COLUMN_NAME_LIST);
    result.AddNode(list);
    PSNullParseNode* a = new PSNullParseNode();
    PSNullParseNode* b = new PSNullParseNode();
    result.AddNode(a);
    result.AddNode(b);
    result.SetRoot(list);

    list->AddChild(a);
    EXPECT_THROW(list->AddChild(nullptr), SEInvalidArgumentException);
    // The list holds one child here, so index 1 is one past the end: SetChild replaces and cannot
    // append.
    EXPECT_THROW(list->SetChild(1, b), SEInvalidArgumentException);
    list->AddChild(b);
    EXPECT_EQ(b, list->GetChild(1));
    // Now b fills both slots and a none. A node may appear twice in a list, and replacing a child
    // does not change the count, which is still 2 below after the refused calls as well.
    list->SetChild(0, b);
    EXPECT_EQ(b, list->GetChild(0));
    EXPECT_THROW(list->SetChild(0, nullptr), SEInvalidArgumentException);
    EXPECT_THROW(list->GetChild(2), SEInvalidArgumentException);
    EXPECT_EQ(2u, list->GetChildCount());
    EXPECT_EQ(list, result.GetRoot());
}

// Children past the ones a node holds in itself keep their order through
// get, set and clone.
TEST(PSParseNodeTest, LongChildListsKeepTheirOrder)
{
    PSParseResult result;
    PSNonTerminalParseNode* list = new PSNonTerminalParseNode(PS_NT_COLUMN_NAME_LIST);
    result.AddNode(list);
    std::vector<PSParseNode*> children;
    for (int i = 0; i < 7; ++i)
    {
        children.push_back(new PSIdentifierParseNode(orvel_wstring::FromAscii(std::to_string(i)), 0));
        result.AddNode(children.back());
        list->AddChild(children.back());
    }
    // The replaced slot lies late in the list, and the expected order is changed alike: 0 1 2 3 4
    // 1 6.
    list->SetChild(5, children[1]);
    children[5] = children[1];
    // Fatal on purpose, since the loop below indexes seven children.
    ASSERT_EQ(7u, list->GetChildCount());
    EXPECT_THROW(list->GetChild(7), SEInvalidArgumentException);
    PSParseNode* copy = list->Clone();
    for (uint64_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(children[i], list->GetChild(i));
        // The copy has nodes of its own, so its children are compared by text and the original's
        // by address.
        EXPECT_EQ(Utf8(children[i]->GetStringValue()), Utf8(copy->GetChild(i)->GetStringValue()));
    }
    PSParseResult::DeleteTree(copy);
}

TEST(PSParseNodeTest, CloningCopiesTheWholeShapeAndSharesNoNode)
{
    PSParseResult result;
    // Registers a node and returns it as the base type, so that a tree can be built in nested
    // calls.
    auto make = [&result](PSParseNode* node) {
        result.AddNode(node);
        return node;
    };
    PSParseNode* root = make(new PSNonTerminalParseNode(PS_NT_SORT_SPECIFICATION_LIST));
    PSParseNode* sortKey = make(new PSNonTerminalParseNode(PS_NT_SORT_SPECIFICATION));
    root->AddChild(sortKey);
    sortKey->AddChild(make(new PSIdentifierParseNode(orvel_wstring(u"c"), 0)));
    sortKey->AddChild(make(new PSFlagParseNode(PS_NT_ORDERING_SPECIFICATION_OPT, PS_FLAG_DESC)));

    PSParseNode* copy = root->Clone();
    // The counts are asserted before the children are reached through them, so a copy that lost a
    // level stops the test here.
    ASSERT_EQ(1u, copy->GetChildCount());
    EXPECT_NE(sortKey, copy->GetChild(0));
    ASSERT_EQ(2u, copy->GetChild(0)->GetChildCount());
    EXPECT_NE(sortKey->GetChild(0), copy->GetChild(0)->GetChild(0));
    EXPECT_EQ("PS_DT_FLAG: DESC", Utf8(copy->GetChild(0)->GetChild(1)->GetLogString()));
    EXPECT_EQ("PS_NT_SORT_SPECIFICATION_LIST", Utf8(copy->GetLogString()));
    // A leaf counts as 1: identifier and flag 1, the sort specification 2, the list 3.
    EXPECT_EQ(3u, copy->GetHeight());
    PSParseResult::DeleteTree(copy);
}

// Node memory freed on one thread serves nodes on another, and nodes made on
// a thread that has ended are freed safely: each node keeps its own values
// whatever block it reuses.
TEST(PSParseNodeTest, NodesMoveBetweenThreads)
{
    std::vector<PSParseNode*> made;
    std::thread maker([&made] {
        for (int i = 0; i < 300; ++i)
        {
            made.push_back(new PSIdentifierParseNode(orvel_wstring::FromAscii(std::to_string(i)), i % 2));
        }
    });
    // The join ends the making thread before any node is freed, and makes its writes to the vector
    // visible here without a lock.
    maker.join();
    for (PSParseNode* node : made)
    {
        delete node;
    }
    std::vector<PSParseNode*> again;
    for (int i = 0; i < 300; ++i)
    {
        // As many nodes as were freed, but of another class, so that reused blocks would show
        // leftovers of the old values. All 300 are made before the first is checked; two nodes
        // sharing a block would spoil each other's text.
        again.push_back(new PSLiteralParseNode(orvel_wstring::FromAscii(std::to_string(i)), PS_LT_USINT));
    }
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_EQ(std::to_string(i), Utf8(again[i]->GetStringValue()));
        delete again[i];
    }
}

// Building deeper than the bound is refused as the parser refuses a statement
// whose stack would overflow.
TEST(PSParseNodeTest, TreesDeeperThanTheBoundAreRefused)
{
    PSParseResult result;
    PSParseNode* chain = new PSNullParseNode();
    result.AddNode(chain);
    // The leaf already has height 1, so the loop adds one parent fewer than the bound and ends
    // exactly on it; with a bound of 4, three parents would give height 4.
    for (uint32_t height = 1; height < SE_MAX_TREE_DEPTH; ++height)
    {
        PSParseNode* parent = new PSNonTerminalParseNode(PS_NT_NOT);
        result.AddNode(parent);
        parent->AddChild(chain);
        chain = parent;
    }
    EXPECT_EQ(SE_MAX_TREE_DEPTH, chain->GetHeight());
    // A tree at the bound itself must still be cloned and deleted in full.
    PSParseResult::DeleteTree(chain->Clone());

    PSNonTerminalParseNode* tooHigh = new PSNonTerminalParseNode(PS_NT_NOT);
    result.AddNode(tooHigh);
    try
    {
        // This would make the height one more than the bound. FAIL returns from the test if
        // nothing is thrown, and an exception of another type is not caught and fails it too.
        tooHigh->AddChild(chain);
        FAIL();
    }
    catch (const PSParserException& error)
    {
        EXPECT_EQ(orvel_wstring(u"ParsingFailure"), error.GetMessageKey());
        EXPECT_EQ("memory exhausted", Utf8(error.GetMessageParameters()[0]));
    }
    // The refusal must come before the child is attached, so the parent stays as it was.
    EXPECT_EQ(0u, tooHigh->GetChildCount());
}

} // namespace ParserTest
} // namespace SQLEngine
} // namespace Orvel
