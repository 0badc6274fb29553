/*
 * Turns the parse node of a function call into a value expression node. The visit reads the name
 * and the argument list, offers them to the data engine, and hands the call to one of three
 * routes: custom aggregate, custom scalar function or built-in scalar function. Built-in names are
 * mapped to numeric ids through tables held in function-local statics, and the id then steers how
 * the arguments are built and which metadata the node gets. Each route builds its arguments before
 * it deals with metadata, which depends on them, and leaves the finished node in m_result.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEScalarOrAggrFnBuilder.h"

#include <utility>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/DSIExt/DSIExtCustomAggregateFn.h"
#include "SQLEngine/DSIExt/DSIExtCustomScalarFn.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AEScalarOrAggrFnBuilder.cpp";

// These two ids have names because IsConversion, BuildScalarFn and BuildConversionTarget test for
// them. The name table uses the same constants, so table and tests cannot drift apart.
constexpr ScalarFnId FN_CONVERT = 72;
constexpr ScalarFnId FN_CAST = 73;
// A name whose id follows from the argument count.
constexpr ScalarFnId BY_COUNT = -1;

// One row of the name table. m_name must be in upper case, as GetScalarFnId compares it with the
// upper-cased name of the call. The count and id pairs are read only when m_id is BY_COUNT;
// otherwise m_id is the answer whatever the argument count.
struct FunctionName
{
    orvel_wstring m_name;
    ScalarFnId m_id;
    // The two forms of a BY_COUNT name: (count, id) each.
    uint64_t m_firstCount;
    ScalarFnId m_firstId;
    uint64_t m_secondCount;
    ScalarFnId m_secondId;
};

typedef std::vector<FunctionName> NameGroup;

// Makes rows with one fixed id. The four zeros fill the count and id pairs, which stay unread
// because m_id is not BY_COUNT.
NameGroup MakeGroup(std::initializer_list<std::pair<const char16_t*, ScalarFnId>> rows)
{
    NameGroup group;
    group.reserve(rows.size());
    for (const auto& row : rows)
    {
        group.push_back({orvel_wstring(row.first), row.second, 0, 0, 0, 0});
    }
    return group;
}

// Makes a row whose id depends on the argument count, such as RAND: no arguments give 60, one
// gives 61. The order of the two pairs has no effect as long as their counts differ.
FunctionName ByCount(const char16_t* name, uint64_t firstCount, ScalarFnId firstId, uint64_t secondCount,
                     ScalarFnId secondId)
{
    return {orvel_wstring(name), BY_COUNT, firstCount, firstId, secondCount, secondId};
}

// Appends the BY_COUNT rows, which MakeGroup cannot express, to a group of fixed rows. The group
// is taken by value, so a temporary from MakeGroup is extended and handed back.
NameGroup WithForms(NameGroup group, std::initializer_list<FunctionName> forms)
{
    group.insert(group.end(), forms);
    return group;
}

// The names grouped by their first letter; a name is compared with its
// group only.
const NameGroup& GetNameGroup(char16_t first)
{
    // All the groups are built on the first call, whichever letter is asked for, and live until
    // the program exits, so the returned reference stays valid. C++ makes the initialisation of
    // function-local statics thread-safe, and the groups are const afterwards.
    static const NameGroup s_a =
        MakeGroup({{u"ABS", 43}, {u"ACOS", 44}, {u"ASIN", 45}, {u"ATAN", 46}, {u"ATAN2", 47}, {u"ASCII", 0}});
    static const NameGroup s_c =
        WithForms(MakeGroup({{u"CONCAT", 2},
                             {u"CURDATE", 19},
                             {u"CURTIME", 20},
                             {u"CURRENT_DATE", 21},
                             {u"CEILING", 48},
                             {u"COS", 49},
                             {u"COT", 50},
                             {u"CONVERT", FN_CONVERT},
                             {u"CAST", FN_CAST},
                             {u"CHAR", 1}}),
                  {ByCount(u"CURRENT_TIME", 0, 22, 1, 23), ByCount(u"CURRENT_TIMESTAMP", 0, 24, 1, 25)});
    static const NameGroup s_d = MakeGroup({{u"DAYNAME", 26},
                                            {u"DAYOFMONTH", 27},
                                            {u"DAYOFWEEK", 28},
                                            {u"DAYOFYEAR", 29},
                                            {u"DEGREES", 51},
                                            {u"DATABASE", 68}});
    static const NameGroup s_l = WithForms(MakeGroup({{u"LCASE", 4},
                                                      {u"LEFT", 5},
                                                      {u"LENGTH", 6},
                                                      {u"LOWER", 74},
                                                      {u"LTRIM", 9},
                                                      {u"LOG", 54},
                                                      {u"LOG10", 55}}),
                                           {ByCount(u"LOCATE", 2, 7, 3, 8)});
    static const NameGroup s_m =
        MakeGroup({{u"MINUTE", 32}, {u"MONTH", 33}, {u"MONTHNAME", 34}, {u"MOD", 56}});
    static const NameGroup s_r = WithForms(MakeGroup({{u"REPLACE", 11},
                                                      {u"RIGHT", 12},
                                                      {u"RTRIM", 13},
                                                      {u"RADIANS", 59},
                                                      {u"ROUND", 62},
                                                      {u"REPEAT", 10}}),
                                           {ByCount(u"RAND", 0, 60, 1, 61)});
    // The two SUBSTRING ids run against the counts: two arguments give 17, three give 16.
    static const NameGroup s_s = WithForms(
        MakeGroup(
            {{u"SPACE", 15}, {u"SECOND", 37}, {u"SIGN", 63}, {u"SIN", 64}, {u"SQRT", 65}, {u"SOUNDEX", 14}}),
        {ByCount(u"SUBSTRING", 2, 17, 3, 16)});
    static const NameGroup s_t =
        MakeGroup({{u"TIMESTAMPADD", 38}, {u"TIMESTAMPDIFF", 39}, {u"TAN", 66}, {u"TRUNCATE", 67}});
    static const NameGroup s_u = MakeGroup({{u"UCASE", 18}, {u"UPPER", 75}, {u"USER", 71}});
    // Names whose first letter has no case in the switch below. HOUR, for example, starts with H,
    // reaches the default branch and is found here as 31. A new name must go into the group that
    // its first letter selects: a row starting with H placed in s_a would never be compared.
    static const NameGroup s_other = MakeGroup({{u"INSERT", 3},
                                                {u"HOUR", 31},
                                                {u"NOW", 35},
                                                {u"QUARTER", 36},
                                                {u"WEEK", 40},
                                                {u"WEEK_ISO", 41},
                                                {u"YEAR", 42},
                                                {u"EXP", 52},
                                                {u"EXTRACT", 30},
                                                {u"FLOOR", 53},
                                                {u"PI", 57},
                                                {u"POWER", 58},
                                                {u"NULL", 70},
                                                {u"IFNULL", 69}});
    switch (first)
    {
    case u'A':
        return s_a;
    case u'C':
        return s_c;
    case u'D':
        return s_d;
    case u'L':
        return s_l;
    case u'M':
        return s_m;
    case u'R':
        return s_r;
    case u'S':
        return s_s;
    case u'T':
        return s_t;
    case u'U':
        return s_u;
    default:
        return s_other;
    }
}

// Marked noreturn so that a function with a return value can end a path with it, as the default
// branch of BuildConversionTarget does.
[[noreturn]] void RaiseSqlError(SESqlError key, std::vector<orvel_wstring> parameters)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(key), std::move(parameters));
}

bool IsConversion(ScalarFnId id)
{
    return (FN_CONVERT == id) || (FN_CAST == id);
}

} // namespace

AEScalarOrAggrFnBuilder::AEScalarOrAggrFnBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

DSIExtDataEngineContext* AEScalarOrAggrFnBuilder::GetContext() const
{
    return m_queryScope->GetDataEngine()->GetContext();
}

// The upper-cased name selects a group by its first code unit and is then compared with the rows
// of that group in turn. For example, locate with 3 arguments becomes LOCATE, goes to the L group,
// misses the first form (2) and matches the second (3), giving id 8; with 4 arguments it raises.
// The name abs gives 43 with any count, so the count of a fixed name is not judged here.
ScalarFnId AEScalarOrAggrFnBuilder::GetScalarFnId(const orvel_wstring& name, uint64_t argumentCount)
{
    // CodeUnitAt(0) below needs at least one code unit, so a null or empty name is answered here
    // as unknown.
    if (name.IsNull() || name.IsEmpty())
    {
        return AEScalarFn::UNKNOWN_FUNCTION;
    }
    orvel_wstring upper(name);
    upper.ToUpper();
    for (const FunctionName& entry : GetNameGroup(upper.CodeUnitAt(0)))
    {
        if (entry.m_name != upper)
        {
            continue;
        }
        if (BY_COUNT != entry.m_id)
        {
            return entry.m_id;
        }
        if (entry.m_firstCount == argumentCount)
        {
            return entry.m_firstId;
        }
        if (entry.m_secondCount == argumentCount)
        {
            return entry.m_secondId;
        }
        // The name is known but neither form fits. Without the error the loop would run on and
        // report the name as unknown.
        RaiseSqlError(InvalidScalarFnArgCount, {entry.m_name});
    }
    return AEScalarFn::UNKNOWN_FUNCTION;
}

// The node is a wrapper around the function node, whose own type tells a call with a set
// quantifier from a plain one. The two have different layouts: name, quantifier and list in the
// first case, name and list in the second.
void AEScalarOrAggrFnBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if ((PS_NT_SCALAR_OR_AGGR_FN != node->GetNonTerminalType()) || !HasChildren(node, 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* function = node->GetChild(0);
    // The name is read through child 0 right after this, so a function node without one is
    // rejected first.
    if ((PS_DT_NONTERMINAL != function->GetNodeType()) || (function->GetChildCount() < 1) ||
        IsAbsent(function->GetChild(0)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const orvel_wstring& name = function->GetChild(0)->GetStringValue();
    DSIExtSqlDataEngine* engine = m_queryScope->GetDataEngine();

    if (PS_NT_CUSTOM_AGGR == function->GetNonTerminalType())
    {
        if (3 != function->GetChildCount())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        PSParseNode* list = function->GetChild(2);
        const int32_t quantifier = AEUtils::GetSetQuantifier(function, 1);
        // An absent list counts as zero arguments for the lookup; if an aggregate is found all the
        // same, BuildCustomAggregateFn refuses the call.
        const uint64_t count = IsAbsent(list) ? 0 : list->GetChildCount();
        SharedPtr<DSIExtCustomAggregateFn> aggregate = engine->OpenCustomAggregateFn(name, quantifier, count);
        if (aggregate.IsNull())
        {
            RaiseSqlError(InvalidSetFn, {name});
        }
        BuildCustomAggregateFn(std::move(aggregate), list);
        return;
    }

    // A function node holding just a name gives a null list and count 0. A custom scalar function
    // can be called that way, while BuildScalarFn insists on two children.
    PSParseNode* list = (function->GetChildCount() > 1) ? function->GetChild(1) : nullptr;
    const uint64_t count = IsAbsent(list) ? 0 : list->GetChildCount();
    SharedPtr<DSIExtCustomScalarFn> scalar = engine->OpenCustomScalarFn(name, count);
    if (!scalar.IsNull())
    {
        BuildCustomScalarFn(std::move(scalar), list);
        return;
    }
    // A call with one argument may still be an aggregate written without a quantifier, so 0 is
    // passed in the quantifier's place. With any other count this lookup is skipped and the name
    // goes to the built-in functions.
    if (1 == count)
    {
        SharedPtr<DSIExtCustomAggregateFn> aggregate = engine->OpenCustomAggregateFn(name, 0, 1);
        if (!aggregate.IsNull())
        {
            BuildCustomAggregateFn(std::move(aggregate), list);
            return;
        }
    }
    BuildScalarFn(function, name, count);
}

void AEScalarOrAggrFnBuilder::BuildScalarFn(PSParseNode* function, const orvel_wstring& name,
                                            uint64_t argumentCount)
{
    // The id is looked up before the shape is checked, because it decides which error a wrong
    // shape gives: an argument count error for CAST and CONVERT, an invalid parse tree for the
    // rest. For the names with forms by count, a count that fits neither form already raises in
    // the lookup.
    const ScalarFnId id = GetScalarFnId(name, argumentCount);
    if (2 != function->GetChildCount())
    {
        if (IsConversion(id))
        {
            // The error carries the upper-case name, as in GetScalarFnId, and not the spelling
            // used in the call.
            const orvel_wstring canonicalName((FN_CAST == id) ? u"CAST" : u"CONVERT");
            RaiseSqlError(InvalidScalarFnArgCount, {canonicalName});
        }
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    MakeScalarFn(name, id, BuildArguments(function->GetChild(1), id));
}

// Goes straight to the built-in names with count 0 and opens no custom function. CURRENT_TIME thus
// gives 22 and CURRENT_TIMESTAMP 24, their forms for no arguments. The local builder visits no
// node; it only lends its scope and its m_result.
SharedPtr<AEValueExpr> AEScalarOrAggrFnBuilder::BuildWithoutArguments(AEQueryScope* scope, const orvel_wstring& name)
{
    AEScalarOrAggrFnBuilder builder(scope);
    builder.MakeScalarFn(name, GetScalarFnId(name, 0), AutoPtr<AEValueList>());
    return builder.m_result;
}

// Shared last step of BuildScalarFn and BuildWithoutArguments. Neither caller stops at
// UNKNOWN_FUNCTION, so that id reaches the metadata factory like any other, together with the
// name.
void AEScalarOrAggrFnBuilder::MakeScalarFn(const orvel_wstring& name, ScalarFnId id, AutoPtr<AEValueList> arguments)
{
    DSIExtDataEngineContext* context = GetContext();
    AutoPtr<SqlTypeMetadata> resultMetadata;
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata;
    AutoVector<SqlTypeMetadata> argumentMetadata;
    // Must run before the node is made: the factory reads the argument list through a plain
    // pointer, and the std::move below gives the list away.
    AEScalarFnMetadataFactory::MakeResultMetadata(context, name, id, arguments.Get(), resultMetadata,
                                                  columnMetadata, argumentMetadata);
    AEScalarFn* node = new AEScalarFn(name, id, std::move(resultMetadata), std::move(columnMetadata),
                                      std::move(arguments), argumentMetadata);
    // Ownership passes to call at once, so the node is freed if CheckArguments throws. m_result is
    // set only after the check has passed.
    SharedPtr<AEValueExpr> call(node);
    // The arguments are checked where they now live, in the node.
    AEScalarFnMetadataFactory::CheckArguments(context, name, id, node->GetArguments());
    m_result = call;
}

// Children are built in order, with two exceptions for CAST and CONVERT: index 1 goes to
// BuildConversionTarget, and absent children from index 2 on are dropped. A CAST list of a value,
// a type name and an absent third child thus gives two arguments.
AutoPtr<AEValueList> AEScalarOrAggrFnBuilder::BuildArguments(PSParseNode* list, ScalarFnId id)
{
    if (IsAbsent(list))
    {
        return AutoPtr<AEValueList>();
    }
    AutoPtr<AEValueList> arguments(new AEValueList());
    const bool isConversion = IsConversion(id);
    for (uint64_t i = 0; i < list->GetChildCount(); ++i)
    {
        PSParseNode* child = list->GetChild(i);
        if (isConversion && (1 == i))
        {
            arguments->AddNode(BuildConversionTarget(child, id));
            continue;
        }
        if (isConversion && (i >= 2) && IsAbsent(child))
        {
            // No parameters declared with the target type.
            continue;
        }
        AEValueExprBuilder builder(m_queryScope);
        arguments->AddNode(builder.Build(child));
    }
    return arguments;
}

SharedPtr<AEValueExpr> AEScalarOrAggrFnBuilder::BuildConversionTarget(PSParseNode* target, ScalarFnId id)
{
    switch (target->GetNodeType())
    {
    case PS_DT_LITERAL:
    case PS_DT_IDENTIFIER:
    {
        // An identifier becomes a character literal holding the type's name.
        AEValueExprBuilder builder(m_queryScope);
        return builder.Build(target);
    }
    case PS_DT_NONTERMINAL:
    {
        // A name parsed as a column reference: its last part is the bare name.
        if (target->GetChildCount() < 4)
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        AEValueExprBuilder builder(m_queryScope);
        // Built as a whole, the reference would go to AEColumnBuilder and be treated as a column.
        // Child 3 alone takes the identifier path and becomes a character literal.
        return builder.Build(target->GetChild(3));
    }
    default:
        // The remaining node types cannot name a target type. The id serves only to choose between
        // the two error keys.
        RaiseSqlError((FN_CAST == id) ? InvalidSecondArgForCastFn : InvalidSecondArgForConvertFn, {});
    }
}

void AEScalarOrAggrFnBuilder::BuildCustomScalarFn(SharedPtr<DSIExtCustomScalarFn> function, PSParseNode* list)
{
    // UNKNOWN_FUNCTION keeps the CAST and CONVERT handling out, so each child is built as an
    // ordinary value, whatever the custom function is called.
    AutoPtr<AEValueList> arguments = BuildArguments(list, AEScalarFn::UNKNOWN_FUNCTION);
    // Holds plain pointers obtained from the argument nodes, in argument order; an absent list
    // leaves it empty.
    std::vector<SqlTypeMetadata*> types;
    if (!arguments.IsNull())
    {
        types.reserve(arguments->GetNumChildren());
        for (uint64_t i = 0; i < arguments->GetNumChildren(); ++i)
        {
            types.push_back(arguments->GetChild(i)->GetAsValueExpr()->GetMetadata());
        }
    }
    // The function is told its argument types before the node is built, while function and
    // arguments have not yet been moved away.
    function->UpdateMetadata(types, true);
    m_result = SharedPtr<AEValueExpr>(new AECustomScalarFn(std::move(function), std::move(arguments)));
}

void AEScalarOrAggrFnBuilder::BuildCustomAggregateFn(SharedPtr<DSIExtCustomAggregateFn> function,
                                                     PSParseNode* list)
{
    // A plain call gets here with exactly one argument, but a call with a set quantifier may come
    // with an absent or empty list.
    if (IsAbsent(list) || (list->GetChildCount() < 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AEValueExprBuilder builder(m_queryScope);
    SharedPtr<AEValueExpr> operand = builder.Build(list->GetChild(0));
    // Tested on the finished operand, so a custom aggregate over SUM(x) is refused with its own
    // error before the placement is judged.
    if (AESemantics::ContainsAggregate(operand.Get()))
    {
        RaiseSqlError(NestedAggrFunctionNotAllowed, {});
    }
    // The same placement test that BuildAggrFunction in AEValueExprBuilder applies to the built-in
    // aggregates, made against the current scope.
    AESemantics::CheckAggrFunctionPlacement(operand.Get(), m_queryScope);
    const std::vector<SqlTypeMetadata*> types{operand->GetMetadata()};
    function->UpdateMetadata(types, true);
    m_result = SharedPtr<AEValueExpr>(new AECustomAggregateFn(std::move(function), std::move(operand)));
}

} // namespace SQLEngine
} // namespace Orvel
