/*
 * Supplies the steps that several materializers share: offering conditions to operands, cloning
 * expressions, building IN lists and probes, and finding the execution node a column reads. A
 * condition is split into filters, the operand marks the filters it decides, and what remains is
 * rebuilt without them. Conjuncts are recognized by the address of their node, so the condition
 * must stay unchanged between the split and the rebuild. An IN list becomes a set of values where
 * types and items allow it, otherwise a row of equalities. The functions keep no state between
 * calls; they work through the filters' marks, the execution nodes linked to relations, and the
 * statement that keeps rewritten trees.
 */
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"

#include <map>
#include <set>

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEProcessor/Indexes/AEIndexUtilities.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AELiteralList.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "SQLEngine/Executor/ETExpressionListeners.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBinaryBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInListPredicate.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/Executor/ETree/Value/ETConvertNodes.h"
#include "SQLEngine/Executor/ETree/Value/ETExactFloating.h"
#include "SQLEngine/Executor/ETree/Value/ETLiteralFactory.h"
#include "SQLEngine/Executor/Materializer/ETBooleanExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::AutoVector;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETMaterializerUtils.cpp";

// The input/output type of a parameter that receives a procedure's return
// value.
constexpr int32_t RETURN_VALUE_PARAMETER = 5;

// Whether the built-in scalar function gives the same value for the same
// arguments whenever it is called: not the clock's (CURDATE through
// CURRENT_TIMESTAMP1, NOW), nor RAND, nor a name that is no built-in one.
bool GivesTheSameForTheSameArguments(const AEScalarFn& function)
{
    // The range includes both ends, so 19 and 25 count as clock functions while 26 does not; 35
    // lies outside the range and is tested separately.
    constexpr ScalarFnId FIRST_CLOCK_FN = 19; // CURDATE
    constexpr ScalarFnId LAST_CLOCK_FN = 25;  // CURRENT_TIMESTAMP1
    constexpr ScalarFnId NOW_FN = 35;
    const ScalarFnId id = function.GetScalarFnId();
    const bool readsClock = ((FIRST_CLOCK_FN <= id) && (id <= LAST_CLOCK_FN)) || (NOW_FN == id);
    // An id below 0 or from SCALAR_FN_ID_COUNT upwards gives false. That is the careful answer:
    // the caller then evaluates the function again instead of keeping a value that might change.
    return !readsClock && !function.IsRandom() && (0 <= id) && (id < SCALAR_FN_ID_COUNT);
}

// A conjunct rewritten for the inside of a sub-query that stands for a filter
// of the outer query: marking it marks the outer filter.
class PushDownFilterWrapper : public IPushDownFilter
{
public:
    // Owns the rewritten tree but merely points to the outer filter, which must therefore outlive
    // the wrapper.
    PushDownFilterWrapper(IPushDownFilter* filter, AutoPtr<AEBooleanExpr> rewritten)
        : m_filter(filter), m_rewritten(std::move(rewritten))
    {}

    AEBooleanExpr* GetFilter() override { return m_rewritten.Get(); }
    // The mark has to reach the outer filter because BuildResidualCondition looks at that one, and
    // at its original conjunct, when it decides what the outer query must still test. Marking just
    // the wrapper would lead to the conjunct being tested twice.
    void SetPassedDown() override { m_filter->SetPassedDown(); }
    bool IsPassedDown() const override { return m_filter->IsPassedDown(); }

private:
    IPushDownFilter* m_filter;
    AutoPtr<AEBooleanExpr> m_rewritten;
};

// Copies the condition without the consumed conjuncts, descending through AND nodes alone, so an
// OR is kept or dropped as a whole. For (a AND b) AND c with b consumed, the inner AND shrinks to
// a copy of a, and the result is a AND c. The result is null when nothing remains, and it shares
// no node with the original.
AutoPtr<AEBooleanExpr> RebuildWithout(AEBooleanExpr* condition, const std::set<AEBooleanExpr*>& consumed)
{
    if (nullptr == condition)
    {
        return AutoPtr<AEBooleanExpr>();
    }
    if (AE_NT_AND != condition->GetNodeType())
    {
        // Membership goes by node address: two conjuncts with the same text are different entries,
        // and consuming one leaves the other in place.
        return (0 != consumed.count(condition)) ? AutoPtr<AEBooleanExpr>()
                                                : ETMaterializerUtils::CloneBooleanExpr(condition);
    }
    AEAnd* conjunction = condition->GetAsAnd();
    AutoPtr<AEBooleanExpr> left = RebuildWithout(conjunction->GetLeftOperand(), consumed);
    AutoPtr<AEBooleanExpr> right = RebuildWithout(conjunction->GetRightOperand(), consumed);
    // An AND that lost one side is replaced by its other side. If both sides are gone, this
    // returns the right one, which is null too, and so passes the null upwards.
    if (left.IsNull())
    {
        return right;
    }
    if (right.IsNull())
    {
        return left;
    }
    return AutoPtr<AEBooleanExpr>(new AEAnd(std::move(left), std::move(right)));
}

// The first column of the relation in the tree (pre-order), or null.
AEColumn* FindColumnOf(AENode* root, AERelationalExpr* relation)
{
    // The search stops at the first match because CreateFilterWrapper replaces the column found
    // and then searches again from the root; a walker kept across that change would stand on a
    // node that has left the tree.
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_COLUMN == node->GetNodeType())
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            if (static_cast<AERelationalExpr*>(column->GetNamedRelationalExpr()) == relation)
            {
                return column;
            }
        }
    }
    return nullptr;
}

} // namespace

// Appends one filter per conjunct, from left to right: (a AND b) AND c gives a, b, c. The left
// side is handled by recursion and the right side by the loop, so a long chain that leans to the
// right needs no deep stack. The filters point into the caller's condition, which must not be null
// and must outlive them.
void ETMaterializerUtils::AddConjunctFilters(AEBooleanExpr* condition, AutoVector<IPushDownFilter>& filters)
{
    while (AE_NT_AND == condition->GetNodeType())
    {
        AEAnd* conjunction = condition->GetAsAnd();
        AddConjunctFilters(conjunction->GetLeftOperand(), filters);
        condition = conjunction->GetRightOperand();
    }
    // A conjunct refused here gets no filter, so it cannot be marked and stays in the residual
    // condition. The return ends just this call: for RAND() < 0.5 AND b, the recursive call for
    // the left side adds nothing, and the loop still adds b.
    if (AEUtils::CallsRandom(condition))
    {
        // Drawn for each row or pair the node it is written on tests: taken
        // below, it would be drawn once for a seek's key, or once per row of
        // one side of a join.
        return;
    }
    // The filter keeps its owner until push_back has succeeded. Detaching first would leak it if
    // the vector failed to grow.
    AutoPtr<IPushDownFilter> filter(new ETPushDownFilter(condition));
    filters.push_back(filter.Get());
    filter.Detach();
}

AutoPtr<AEBooleanExpr> ETMaterializerUtils::BuildResidualCondition(AEBooleanExpr* condition,
                                                                   IPushDownContainer* container)
{
    // Marked filters from other conditions may be in the container too. They do no harm, because
    // the rebuild looks up just the nodes it meets in this condition. Without a container the
    // result is a full copy.
    std::set<AEBooleanExpr*> consumed;
    if (nullptr != container)
    {
        for (IPushDownFilter* filter : container->GetFilters())
        {
            if (filter->IsPassedDown())
            {
                consumed.insert(filter->GetFilter());
            }
        }
    }
    return RebuildWithout(condition, consumed);
}

AutoPtr<ETBooleanExpr>
ETMaterializerUtils::MaterializeResidualCondition(ETMaterializer* materializer, AEBooleanExpr* condition,
                                                  const AutoVector<IPushDownFilter>& filters,
                                                  IPushDownContainer* container, const char* operation)
{
    // The decision is made from the filters split off this condition, while the rebuild reads the
    // container. The same filters must therefore be in both, or a conjunct decided below would be
    // tested again here.
    bool isAnyPassedDown = false;
    for (IPushDownFilter* filter : filters)
    {
        isAnyPassedDown = isAnyPassedDown || filter->IsPassedDown();
    }
    if (!isAnyPassedDown)
    {
        // Nothing decided below: the condition itself, with no copy to keep.
        return ETBooleanExprMaterializer(materializer).Materialize(condition);
    }
    AutoPtr<AEBooleanExpr> rest = BuildResidualCondition(condition, container);
    // Null tells the caller that the operands decided the whole condition and that no test is
    // needed at this node.
    if (rest.IsNull())
    {
        return AutoPtr<ETBooleanExpr>();
    }
    AEStatement* statement = materializer->GetExecutorContext()->GetCurrentStatement();
    if (nullptr == statement)
    {
        // Only a statement run keeps what the residual refers to.
        ETNode::RaiseInvalidOperation(operation, SOURCE_UNIT, __LINE__);
    }
    // Built while the rest still has its owner here, so that an exception releases the tree; it
    // goes to the statement once the node exists.
    AutoPtr<ETBooleanExpr> residual = ETBooleanExprMaterializer(materializer).Materialize(rest.Get());
    // The links of the residual's nodes and the new execution nodes refer
    // into it: the statement keeps it.
    statement->AddOwnedNode(rest.Detach());
    return residual;
}

// Prepares the container for the operand of a sub-query. Filters from above are rewritten to the
// projection's items, and the sort is passed along. The rewritten filters are stored in the
// caller's wrappers, which must live as long as the container is used.
void ETMaterializerUtils::PushDownThroughSubquery(AEStatement* statement, AESubQuery* subQuery,
                                                  IPushDownContainer* callerContainer,
                                                  ETPushDownContainer& subQueryContainer,
                                                  AutoVector<IPushDownFilter>& wrappers)
{
    AENode* node = subQuery->GetOperand();
    for (;;)
    {
        const AENodeType type = node->GetNodeType();
        // These nodes are stepped over just to find the projection whose items the sub-query's
        // columns stand for, as in a SORT over a DISTINCT over a PROJECT. Their first child is the
        // operand.
        if ((AE_NT_DISTINCT == type) || (AE_NT_TOP == type) || (AE_NT_SORT == type) ||
            (AE_NT_TOP_N_SORT == type))
        {
            node = node->GetChild(0);
            continue;
        }
        // The shape is checked before the container, so an unexpected operand raises even when
        // there is nothing to push down.
        if ((AE_NT_PROJECT != type) && (AE_NT_UNION != type) && (AE_NT_TABLE != type))
        {
            ETNode::RaiseInvalidOperation("PushDownThroughSubquery", SOURCE_UNIT, __LINE__);
        }
        break;
    }
    if (nullptr == callerContainer)
    {
        return;
    }
    // Over a union or a table no filter is offered. The filters stay unmarked, so the outer query
    // goes on testing them.
    if (AE_NT_PROJECT == node->GetNodeType())
    {
        AEProject* project = node->GetAsRelationalExpr()->GetAsProject();
        for (IPushDownFilter* filter : callerContainer->GetFilters())
        {
            // A filter that names no column of the sub-query means the same inside it and goes in
            // as it is, without a wrapper.
            if (!ReferencesRelation(subQuery, filter->GetFilter()))
            {
                subQueryContainer.AddFilter(filter);
                continue;
            }
            // The same pointer goes to both places: wrappers keeps the object, and the container
            // refers to it just as it refers to the caller's own filters above.
            AutoPtr<IPushDownFilter> wrapper = CreateFilterWrapper(statement, subQuery, project, filter);
            wrappers.push_back(wrapper.Get());
            subQueryContainer.AddFilter(wrapper.Detach());
        }
    }
    if (nullptr != callerContainer->GetSort())
    {
        subQueryContainer.SetSort(callerContainer->GetSort());
    }
}

AutoPtr<IPushDownFilter> ETMaterializerUtils::CreateFilterWrapper(AEStatement* statement,
                                                                  AESubQuery* subQuery, AEProject* project,
                                                                  IPushDownFilter* filter)
{
    // Works on a copy, because the outer query may still need its own conjunct if nobody below
    // takes the filter.
    AutoPtr<AEBooleanExpr> rewritten = CloneBooleanExpr(filter->GetFilter());
    AEValueList* items = project->GetProjectionList();
    // Replaces the sub-query's columns one by one until none is left. With the projection a + 1, b
    // and the filter x > 5, where x is column 0 of the sub-query, item 0 takes the place of x and
    // the result is a + 1 > 5. The loop ends because an item reads relations inside the sub-query
    // and not the sub-query itself.
    while (AEColumn* column = FindColumnOf(rewritten.Get(), subQuery))
    {
        // Cloned anew for every occurrence, so a column used twice in the filter gives two
        // separate copies and the projection keeps its own item.
        SharedPtr<AEValueExpr> item =
            CloneValueExpr(items->GetChild(column->GetColumnNum())->GetAsValueExpr());
        // What the replacement returns is handed to the statement to keep instead of being dropped
        // here.
        statement->AddDetachedValueExpr(AETreeManipulator::ReplaceValueExpr(column, item));
    }
    return AutoPtr<IPushDownFilter>(new PushDownFilterWrapper(filter, std::move(rewritten)));
}

// Clones an expression so that a nested query inside it is self-contained. After the plain clone,
// columns in the copy may still name the relations of the original, so they are redirected to the
// copied relations. References to relations outside the expression stay as they are, which keeps a
// correlated sub-query tied to its outer row.
AutoPtr<AENode> ETMaterializerUtils::CloneExpression(AENode* node)
{
    if (nullptr == node)
    {
        ETNode::RaiseInvalidArgument("CloneExpression", SOURCE_UNIT, __LINE__);
    }
    AutoPtr<AENode> clone(node->Clone());
    std::map<const AERelationalExpr*, AERelationalExpr*> copies;
    // The copies are collected in a pass of their own, because the walk may meet a column before
    // the relation it names.
    for (AETreeWalker walker(clone.Get()); walker.HasMore();)
    {
        AENode* current = walker.GetNext();
        if (current->IsRelationalExpr() && (nullptr != current->GetAsRelationalExpr()->GetClonedFrom()))
        {
            copies[current->GetAsRelationalExpr()->GetClonedFrom()] = current->GetAsRelationalExpr();
        }
    }
    // Without a relation in the copy, the columns refer to outside relations and there is nothing
    // to redirect.
    if (copies.empty())
    {
        return clone;
    }
    for (AETreeWalker walker(clone.Get()); walker.HasMore();)
    {
        AENode* current = walker.GetNext();
        if (AE_NT_COLUMN == current->GetNodeType())
        {
            AEColumn* column = current->GetAsValueExpr()->GetAsColumn();
            auto found = copies.find(column->GetNamedRelationalExpr());
            // A relation that is not in the map was not copied: it lies outside the expression,
            // and the column goes on reading it.
            if (copies.end() != found)
            {
                column->Repoint(found->second->GetAsNamedRelationalExpr());
            }
        }
        else if (AE_NT_PROXY_COLUMN == current->GetNodeType())
        {
            AEProxyColumn* proxy = current->GetAsValueExpr()->GetAsProxyColumn();
            auto found = copies.find(proxy->GetRelationalExpr());
            if (copies.end() != found)
            {
                proxy->SetRelationalExpr(found->second);
            }
        }
    }
    return clone;
}

AutoPtr<AEBooleanExpr> ETMaterializerUtils::CloneBooleanExpr(AEBooleanExpr* expression)
{
    AutoPtr<AENode> clone = CloneExpression(expression);
    // The typed pointer is fetched while the clone still owns the tree, since Detach gives it up.
    // A null expression has already been refused by CloneExpression.
    AEBooleanExpr* result = clone->GetAsBooleanExpr();
    clone.Detach();
    return AutoPtr<AEBooleanExpr>(result);
}

SharedPtr<AEValueExpr> ETMaterializerUtils::CloneValueExpr(AEValueExpr* expression)
{
    AutoPtr<AENode> clone = CloneExpression(expression);
    SharedPtr<AEValueExpr> result(clone->GetAsValueExpr());
    clone.Detach();
    return result;
}

// Materializes the arguments in order and converts each one to the target type at its position.
// Arguments beyond the end of the targets keep their own type, so an empty target list converts
// nothing.
AutoPtr<ETValueList> ETMaterializerUtils::MaterializeArgumentList(ETOrvelMaterializer* materializer,
                                                                  AEValueList* list,
                                                                  const AutoVector<SqlTypeMetadata>& targets)
{
    const uint64_t count = list->GetNumChildren();
    size_t shift = 0;
    AENode* owner = list->GetParent();
    if ((nullptr != owner) && (AE_NT_PROCEDURE == owner->GetNodeType()) && !targets.empty() && (0 < count))
    {
        AEProcedure* procedure = owner->GetAsRelationalExpr()->GetAsProcedure();
        AENode* first = list->GetChild(0);
        // A procedure with a return value has that value's type first among the targets. When the
        // first argument is a parameter that does not receive the return value, the arguments
        // start one target later: with the targets r, p1, p2 and two arguments, the first is
        // converted to p1 and the second to p2. A first parameter of type 5 takes r itself,
        // without a shift.
        if (procedure->GetProcedure()->HasReturnValue() && (AE_NT_PARAMETER == first->GetNodeType()) &&
            (RETURN_VALUE_PARAMETER != first->GetAsValueExpr()->GetAsParameter()->GetParameterType()))
        {
            shift = 1;
        }
    }
    AutoPtr<ETValueList> result(new ETValueList());
    for (uint64_t i = 0; i < count; ++i)
    {
        AEValueExpr* item = list->GetChild(i)->GetAsValueExpr();
        SharedPtr<ETValueExpr> value = ETValueExprMaterializer(materializer).Materialize(item);
        const size_t position = static_cast<size_t>(i) + shift;
        if (position < targets.size())
        {
            value = materializer->CoerceOperand(item, value, targets[position]);
        }
        result->AddElement(value);
    }
    return result;
}

// Tells whether a value can be computed once and reused for every row. Each node of the tree must
// be of a listed kind: ? + 1 passes, while a + 1 fails because of its column.
bool ETMaterializerUtils::IsRowIndependent(AEValueExpr* expression)
{
    for (AETreeWalker walker(expression); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        switch (node->GetNodeType())
        {
        case AE_NT_LITERAL:
        case AE_NT_INTERVAL_LITERAL:
        case AE_NT_NULL:
        case AE_NT_PARAMETER:
        case AE_NT_ADD:
        case AE_NT_SUBTRACT:
        case AE_NT_MULTIPLY:
        case AE_NT_DIVIDE:
        case AE_NT_NEGATE:
        case AE_NT_VALUE_LIST:
            break;
        case AE_NT_SCALAR_FN:
            if (!GivesTheSameForTheSameArguments(*node->GetAsValueExpr()->GetAsScalarFn()))
            {
                return false;
            }
            break;
        // Kinds not listed, such as columns and sub-queries, count as dependent on the row. A new
        // node kind is thus evaluated per row until it is added above.
        default:
            return false;
        }
    }
    return true;
}

void ETMaterializerUtils::HoldRowIndependentOperands(ETComparison& comparison, AEValueExpr* left,
                                                     AEValueExpr* right)
{
    // The sides are judged separately: in a = ? the right value is held and the left one is read
    // for each row. The two expressions must be given in the order of the comparison's operands,
    // or the wrong side would be held.
    for (const bool isLeft : {true, false})
    {
        AEValueExpr* operand = isLeft ? left : right;
        if (IsRowIndependent(operand))
        {
            RegisterExpressionListener(comparison.HoldOperand(isLeft), operand, nullptr);
        }
    }
}

bool ETMaterializerUtils::HasSetOrder(const SqlTypeMetadata& type)
{
    // Dates, times and timestamps appear under both their ODBC 2 and ODBC 3 codes, such as 9 and
    // 91, because a type may carry either. Types not listed, among them the binary ones, give
    // false, and an IN list over them is compared item by item.
    switch (type.GetSqlType())
    {
    case 1:   // CHAR
    case 12:  // VARCHAR
    case -1:  // LONGVARCHAR
    case -8:  // WCHAR
    case -9:  // WVARCHAR
    case -10: // WLONGVARCHAR
    case -7:  // BIT
    case -6:  // TINYINT
    case 5:   // SMALLINT
    case 4:   // INTEGER
    case -5:  // BIGINT
    case 7:   // REAL
    case 6:   // FLOAT
    case 8:   // DOUBLE
    case 2:   // NUMERIC
    case 3:   // DECIMAL
    case 9:   // DATE
    case 91:
    case 10: // TIME
    case 92:
    case 11: // TIMESTAMP
    case 93:
    case -11: // GUID
        return true;
    default:
        return false;
    }
}

SharedPtr<ETValueExpr> ETMaterializerUtils::MakeSetProbe(AEValueExpr* leftNode, SharedPtr<ETValueExpr> left,
                                                         SqlTypeMetadata* comparisonType)
{
    // A null type means that the value needs no exact treatment and can probe as it is. Otherwise
    // the value is expected in its own type and is wrapped. 9007199254740993 has no double of its
    // own; a plain conversion would give 9007199254740992 and find that value in the set, although
    // the two numbers differ.
    AutoPtr<SqlTypeMetadata> own =
        ETComparisonFactory::MakeExactOperandType(*leftNode->GetMetadata(), *comparisonType);
    if (own.IsNull())
    {
        return left;
    }
    return SharedPtr<ETValueExpr>(new ETExactFloating(own.Get(), std::move(left)));
}

SharedPtr<ETValueExpr> ETMaterializerUtils::MakeRangeProbe(AEValueExpr* node, SharedPtr<ETValueExpr> value,
                                                           SqlTypeMetadata* comparisonType, int32_t comparisonOperator,
                                                           bool isLeft)
{
    AutoPtr<SqlTypeMetadata> own = ETComparisonFactory::MakeExactOperandType(*node->GetMetadata(), *comparisonType);
    // "<>" bounds no range: its probe is the value itself, on either side.
    if (own.IsNull() || (SE_COMP_NE == comparisonOperator))
    {
        return value;
    }
    // The other side is the key: "probe op key" for the left operand, "key
    // op probe" for the right one.
    const int32_t op = isLeft ? comparisonOperator : AEIndexUtilities::FlipComparisonOp(
                                                         static_cast<SEComparisonType>(comparisonOperator));
    // The probe moves to the neighbouring floating value on the side where the matching keys lie:
    // upwards for < and <=, downwards for > and >=. The doubles next to 9007199254740993 end in
    // 992 and 994. For key < 9007199254740993 the flipped operator is >, so the probe goes down to
    // 9007199254740992, the largest key that qualifies.
    ETFloatingRounding rounding = ET_FR_EXACT;
    switch (op)
    {
    case SE_COMP_LT:
        rounding = ET_FR_ABOVE;
        break;
    case SE_COMP_LE:
        rounding = ET_FR_AT_OR_ABOVE;
        break;
    case SE_COMP_GT:
        rounding = ET_FR_BELOW;
        break;
    case SE_COMP_GE:
        rounding = ET_FR_AT_OR_BELOW;
        break;
    default:
        return value;
    }
    return SharedPtr<ETValueExpr>(new ETExactFloating(own.Get(), std::move(value), rounding));
}

bool ETMaterializerUtils::AllowsValueSet(ETOrvelMaterializer* materializer,
                                         const SqlTypeMetadata& comparisonType)
{
    // Matters for character types alone: a numeric comparison may use a set whatever the setting
    // says. Where null counts as the empty string, the equalities built below take over, since
    // they are given that setting.
    const bool nullIsEmpty = materializer->IsTreatNullAsEmpty() && comparisonType.IsCharacterOrWide();
    return !nullIsEmpty && HasSetOrder(comparisonType);
}

// Returns null when the list cannot be used as a set, and the caller must then build the predicate
// in another way.
AutoPtr<ETBooleanExpr> ETMaterializerUtils::MaterializeLiteralListAsSet(ETOrvelMaterializer* materializer,
                                                                        AELiteralList* list,
                                                                        SharedPtr<ETValueExpr> left,
                                                                        SqlTypeMetadata* comparisonType,
                                                                        SharedPtr<DSI::ICollation> collation)
{
    if (!AllowsValueSet(materializer, *comparisonType))
    {
        return AutoPtr<ETBooleanExpr>();
    }
    // Every literal is tried before the predicate is built. One that cannot be turned into a node
    // of its type rules out the set for the whole list.
    for (const SharedPtr<AEValueExpr>& model : list->GetValues().GetModels())
    {
        if ((AE_NT_LITERAL == model->GetNodeType()) &&
            MakeLiteralNode(model->GetAsLiteral()->GetLiteralValue(), *model->GetMetadata()).IsNull())
        {
            return AutoPtr<ETBooleanExpr>();
        }
    }
    // The predicate shares the list's values instead of copying them, which matters for long
    // lists.
    return AutoPtr<ETBooleanExpr>(
        new ETInListPredicate(comparisonType, std::move(left), list->ShareValues(),
                              MakeBuiltInCellComparator(*comparisonType, collation, false),
                              materializer->GetWarningListener(), materializer->GetFunctorFactory()));
}

// Builds an IN predicate from a list of arbitrary expressions. The items are materialized once;
// then either all of them enter a set that the left value probes, or each gets an equality with
// the left value. An empty list gives null.
AutoPtr<ETBooleanExpr>
ETMaterializerUtils::MaterializeInListAsEqualities(ETOrvelMaterializer* materializer, AEValueList* list,
                                                   AEValueExpr* leftNode, SharedPtr<ETValueExpr> left,
                                                   SqlTypeMetadata* comparisonType, AEBooleanExpr* predicate)
{
    const DSI::DSIColumnMetadata* column = predicate->GetColumnMetadata();
    SharedPtr<DSI::ICollation> collation =
        (nullptr == column) ? SharedPtr<DSI::ICollation>() : column->GetCollation();
    const uint64_t count = list->GetNumChildren();
    if (0 == count)
    {
        return AutoPtr<ETBooleanExpr>();
    }
    AutoPtr<ETValueList> values(new ETValueList());
    // An integer against floating values compares exactly, in its own type:
    // a set of the comparison type would round it.
    AutoPtr<SqlTypeMetadata> leftType =
        ETComparisonFactory::MakeExactOperandType(*leftNode->GetMetadata(), *comparisonType);
    // Runs parallel to the items. A null entry means that the item was converted to the comparison
    // type; any other entry is the type the item keeps so that it can be compared exactly.
    AutoVector<SqlTypeMetadata> valueTypes;
    bool readsNoRow = true;
    for (uint64_t i = 0; i < count; ++i)
    {
        AEValueExpr* item = list->GetChild(i)->GetAsValueExpr();
        SharedPtr<ETValueExpr> value = ETValueExprMaterializer(materializer).Materialize(item);
        valueTypes.push_back(
            ETComparisonFactory::MakeExactOperandType(*item->GetMetadata(), *comparisonType).Detach());
        SqlTypeMetadata* valueType = valueTypes.back();
        values->AddElement(
            materializer->CoerceOperand(item, value, (nullptr == valueType) ? comparisonType : valueType));
        readsNoRow = readsNoRow && ETMaterializerUtils::IsRowIndependent(item);
    }
    // One item that depends on the row is enough to rule out the set: a IN (1, b) needs a fresh
    // value of b for each row and becomes two equalities.
    if (readsNoRow && AllowsValueSet(materializer, *comparisonType))
    {
        // The left value probes the set, and a value held in its own type
        // enters it, as the comparison would take them (MakeSetProbe): a
        // whole number a double cannot hold is found in none.
        AutoPtr<ETValueList> setValues(new ETValueList());
        for (uint64_t i = 0; i < count; ++i)
        {
            SharedPtr<ETValueExpr> value(values->GetElement(i));
            setValues->AddElement((nullptr == valueTypes[i])
                                      ? value
                                      : SharedPtr<ETValueExpr>(new ETExactFloating(valueTypes[i], value)));
        }
        AutoPtr<ETInListPredicate> predicateNode(new ETInListPredicate(
            comparisonType, MakeSetProbe(leftNode, std::move(left), comparisonType), std::move(setValues),
            MakeBuiltInCellComparator(*comparisonType, collation, false)));
        // All items share the listener of the value set, because the set is built from all of them
        // together.
        for (uint64_t i = 0; i < count; ++i)
        {
            RegisterExpressionListener(predicateNode->GetValuesListener(), list->GetChild(i)->GetAsValueExpr(),
                                       nullptr);
        }
        return AutoPtr<ETBooleanExpr>(predicateNode.Detach());
    }
    std::vector<AutoPtr<ETBooleanExpr>> equalities;
    equalities.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        // The left value is passed as a shared copy in each round and is moved away after the
        // loop. Moving it here would leave the second equality without an operand.
        AutoPtr<ETComparison> equality = ETComparisonFactory::MakeNewComparison(
            0, comparisonType, collation, left, SharedPtr<ETValueExpr>(values->GetElement(i)),
            materializer->GetFunctorFactory(), materializer->IsTreatNullAsEmpty(), leftType.Get(), valueTypes[i]);
        HoldRowIndependentOperands(*equality, leftNode, list->GetChild(i)->GetAsValueExpr());
        equalities.push_back(AutoPtr<ETBooleanExpr>(equality.Detach()));
    }
    return AutoPtr<ETBooleanExpr>(new ETInListPredicate(std::move(left), std::move(values), std::move(equalities)));
}

// Wraps the operand in a converting node when at least one column differs from its target type;
// otherwise the node stays as it is. A null target leaves its column alone. For the targets
// INTEGER, null, VARCHAR and the columns SMALLINT, DATE, VARCHAR, the source types become
// SMALLINT, null, null, so just the first column is converted.
void ETMaterializerUtils::ConvertRelationalOperand(const std::vector<SqlTypeMetadata*>& targets,
                                                   AERelationalExpr* operand, AutoPtr<ETRelationalExpr>& node,
                                                   Support::IWarningListener* listener)
{
    const uint16_t count = operand->GetColumnCount();
    std::vector<SqlTypeMetadata*> sourceTypes(count, nullptr);
    bool converts = false;
    for (uint16_t i = 0; (i < count) && (i < targets.size()); ++i)
    {
        SqlTypeMetadata* own = operand->GetColumn(i)->GetMetadata();
        if ((nullptr != targets[i]) && !targets[i]->IsEqual(*own))
        {
            sourceTypes[i] = own;
            converts = true;
        }
    }
    if (converts)
    {
        // The old node moves into the new one, and the caller's variable then holds the wrapper.
        node = AutoPtr<ETRelationalExpr>(new ETRelationalConvert(std::move(node), sourceTypes, listener));
    }
}

// Finds where the columns of the target start within the row of the expression. The caller must
// set the offset to 0 first, and it is unchanged when the target is not found. For a join of A
// with 3 columns and a join of B with 2 and C with 4, C starts at 2 in the inner join and at 3 + 2
// = 5 in the outer one.
bool ETMaterializerUtils::FindRelationOffset(AENode* expression, ETRelationalExpr* target, uint16_t& offset)
{
    if ((nullptr == expression) || !expression->IsRelationalExpr())
    {
        return false;
    }
    AERelationalExpr* relation = expression->GetAsRelationalExpr();
    if (relation->GetExecutionNode() == target)
    {
        return true;
    }
    switch (expression->GetNodeType())
    {
    // A selection drops rows but keeps the columns, so the position in its operand is also the
    // position in its own row.
    case AE_NT_SELECT:
        return FindRelationOffset(expression->GetChild(0), target, offset);
    case AE_NT_JOIN:
    case AE_NT_CROSS_JOIN:
    {
        if (FindRelationOffset(expression->GetChild(0), target, offset))
        {
            return true;
        }
        // The right side counts from its own start, so it gets a separate offset, to which the
        // width of the left operand is added.
        uint16_t rightOffset = 0;
        if (!FindRelationOffset(expression->GetChild(1), target, rightOffset))
        {
            return false;
        }
        offset = static_cast<uint16_t>(
            offset + expression->GetChild(0)->GetAsRelationalExpr()->GetColumnCount() + rightOffset);
        return true;
    }
    // Other kinds do not simply pass on the rows of their operands, so a position below them would
    // say nothing about the columns here.
    default:
        return false;
    }
}

// Finds the execution node that a column reads and the column's position in that node's row.
// Usually this is the node of the column's own relation. With a resolution context, such as a join
// that encloses the relation, the row of that node is read instead and the position is shifted.
ETRelationalExpr* ETMaterializerUtils::ResolveColumnSource(AEColumn* column, uint16_t& columnNumber)
{
    columnNumber = column->GetColumnNum();
    AENamedRelationalExpr* relation = column->GetNamedRelationalExpr();
    ETRelationalExpr* own = (nullptr == relation) ? nullptr : relation->GetExecutionNode();
    ETRelationalExpr* context = column->GetResolutionContext();
    // No shift is needed without a context, or when the context is the relation's own node. If the
    // relation has no node, the context is returned with the original number, and the result is
    // null if there is no context either.
    if ((nullptr == context) || (context == own) || (nullptr == own))
    {
        return (nullptr == own) ? context : own;
    }
    // Climbs from the relation to the nearest enclosing relation that the context executes and
    // searches downwards from there. If the relation starts at 5 in that row, its column 1 is read
    // at position 6.
    for (AENode* parent = relation->GetParent(); nullptr != parent; parent = parent->GetParent())
    {
        if (!parent->IsRelationalExpr() || (parent->GetAsRelationalExpr()->GetExecutionNode() != context))
        {
            continue;
        }
        uint16_t offset = 0;
        if (!FindRelationOffset(parent, own, offset))
        {
            // Reached when another kind of node lies between the context and the relation. The
            // column then falls back to its own node with its original number.
            break;
        }
        columnNumber = static_cast<uint16_t>(columnNumber + offset);
        return context;
    }
    // A context that no enclosing relation executes is not this run's.
    return own;
}

ETRelationalExpr* ETMaterializerUtils::ResolveRowSource(AERelationalExpr* relation)
{
    ETRelationalExpr* own = relation->GetExecutionNode();
    // The redirection is set for all columns of a relation at once: the
    // first column that reads another node names it.
    for (AEColumn* column : relation->GetColumnReferences())
    {
        // Required by the call but not used: the caller wants the node and not a position in its
        // row. A relation without column references gives its own node.
        uint16_t columnNumber = 0;
        ETRelationalExpr* source = ResolveColumnSource(column, columnNumber);
        if ((nullptr != source) && (source != own))
        {
            return source;
        }
    }
    return own;
}

void ETMaterializerUtils::SetProxyColumnsRelation(AENode* expression, AERelationalExpr* relation)
{
    // Redirects every proxy column in the tree whatever it referred to before, unlike
    // CloneExpression, which touches just those whose relation was copied. The expression should
    // therefore hold no proxy column that belongs to another relation.
    for (AETreeWalker walker(expression); walker.HasMore();)
    {
        AENode* current = walker.GetNext();
        if (AE_NT_PROXY_COLUMN == current->GetNodeType())
        {
            current->GetAsValueExpr()->GetAsProxyColumn()->SetRelationalExpr(relation);
        }
    }
}

AERelationalExpr* ETMaterializerUtils::GetColumnRelation(AENode* node)
{
    // Looks at the node itself and not at its children, so an expression such as a + 1 gives null
    // even though it contains a column. Callers have to expect null.
    if (AE_NT_COLUMN == node->GetNodeType())
    {
        return node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
    }
    if (AE_NT_PROXY_COLUMN == node->GetNodeType())
    {
        return node->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr();
    }
    return nullptr;
}

} // namespace SQLEngine
} // namespace Orvel
