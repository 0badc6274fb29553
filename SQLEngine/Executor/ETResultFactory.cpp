/*
 * Binds one parameter set's values into a statement's parameter nodes, and copies, optimizes and
 * materializes statements for execution. UpdateParameters checks the values on the first set,
 * hands their buffers to the nodes and then derives the types of the expressions above them;
 * CheckInputValues reads what was bound, so it has to come after. CloneForExecution, Optimize and
 * Materialize form a second path, in that order, from the prepared statement to an executable
 * tree. Both paths work through the context's data engine context. Its GetInputParameters list
 * serves to look a number up, while GetAllParameters is walked whenever several nodes may share
 * one number.
 */
#include "SQLEngine/Executor/ETResultFactory.h"

#include <set>
#include <string>

#include <sqlext.h>

#include "DSI/DSIException.h"
#include "DSI/IParameterSource.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEOrvelOptimizer.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETParameterData.h"
#include "SQLEngine/Executor/ETree/ETTreeLog.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETStatementMaterializer.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETResultFactory.cpp";
// "Y" writes every materialized tree to "ETree.log".
constexpr int32_t ENGINE_PROPERTY_ETREE_LOG = 8;

// Folds a return value into the output kind, so that a marker for a procedure's return value
// matches a binding declared as output, and the reverse. Other kinds pass unchanged.
int32_t AsOutput(int32_t parameterType)
{
    return (AEParameter::PARAM_RETURN_VALUE == parameterType) ? AEParameter::PARAM_OUTPUT : parameterType;
}

// An input/output parameter satisfies both this test and IsOutputType, which is why
// BindParameterValues gives such a node an input value and an output buffer.
bool IsInputType(int32_t parameterType)
{
    return (AEParameter::PARAM_INPUT == parameterType) || (AEParameter::PARAM_INPUT_OUTPUT == parameterType);
}

bool IsOutputType(int32_t parameterType)
{
    return (AEParameter::PARAM_INPUT_OUTPUT == parameterType) ||
           (AEParameter::PARAM_OUTPUT == parameterType) || (AEParameter::PARAM_RETURN_VALUE == parameterType);
}

// Matches by parameter number, not by position in the list, and the first match wins. A node
// without a value is an error here, so the caller must supply an entry for each numbered node of
// the direction it binds.
DSI::IParameterSource* FindValue(const ETResultFactory::ParameterValues& values, uint16_t number)
{
    for (DSI::IParameterSource* value : values)
    {
        if (value->GetParameterNumber() == number)
        {
            return value;
        }
    }
    throw SEInvalidArgumentException("BindParameterValues", SOURCE_UNIT, __LINE__);
}

// Whether a value of the source type may stand where the target type is
// expected; types the rules do not know are left to the later steps.
bool IsAcceptedFor(int16_t targetType, int16_t sourceType)
{
    // Only ErrorException counts as undecided; an exception of another kind passes through to the
    // caller.
    try
    {
        return AEUtils::AreTypesCompatible(targetType, sourceType);
    }
    catch (const ErrorException&)
    {
        return true;
    }
}

// What the application bound: the SQL type it declared, with its sizes. Only
// an exact number or a time has a scale: the record keeps the one an
// earlier binding declared when the application binds another type (a
// Decimal, then a float), and a double or text described with it would
// claim fraction digits it does not have.
void TakeBinding(AEParameter* node, DSI::IParameterSource* value)
{
    // The description starts as fresh metadata, so no size from the node's previous type survives.
    // The node receives it by move, and this function must not touch it afterwards.
    AutoPtr<SqlTypeMetadata> type = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
        value->GetSqlType(), value->IsUnsigned(), 0);
    type->SetLengthOrIntervalPrecision(value->GetLength());
    type->SetPrecision(static_cast<int16_t>(value->GetPrecision()));
    // With a scale of 4 left in the record, a value now bound as SQL_DOUBLE, SQL_INTEGER or
    // SQL_VARCHAR gets scale 0, while one bound as SQL_DECIMAL keeps the 4.
    const bool hasNoScale = type->IsCharacterOrWide() || type->m_isBinary || type->m_isApproximateNumeric ||
                            type->m_isInteger || (SQL_BIT == type->GetSqlType());
    type->SetScale(hasNoScale ? 0 : static_cast<int16_t>(value->GetScale()));
    node->TakeBinding(std::move(type));
}

// Derives again, children first, the type of every expression whose value
// comes from a parameter, also through the columns of derived tables and
// sub-queries; whether the node's value does. The relations whose columns
// may are gathered in dependent.
bool DeriveTypesOver(AENode* node, DSIExtDataEngineContext* context, std::set<const AENode*>& dependent)
{
    bool depends = false;
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        AENode* child = node->GetChild(i);
        if (nullptr != child)
        {
            // The recursive call stands left of the || on purpose: with the operands swapped, the
            // first dependent child would short-circuit the rest, and its later siblings would
            // keep their old types.
            depends = DeriveTypesOver(child, context, dependent) || depends;
        }
    }
    switch (node->GetNodeType())
    {
    // Returns before the update below the switch, because a parameter's own type comes from its
    // binding and is not derived.
    case AE_NT_PARAMETER:
        return true;
    // A column depends as soon as its relation is in the set, even when another column of that
    // relation carries the parameter; the cost is one more derivation. In SELECT d.x FROM (SELECT
    // ? AS x) d, the type of d.x can follow the parameter only if the derived table was visited
    // before the column.
    case AE_NT_COLUMN:
        depends = depends || (0 != dependent.count(node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr()));
        break;
    case AE_NT_PROXY_COLUMN:
        // An aggregate's result (or a grouping expression) read above it.
        depends = depends || (0 != dependent.count(node->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr()));
        break;
    case AE_NT_COMPARISON:
        if (depends)
        {
            // A predicate compares its sides in their common type.
            node->GetAsBooleanExpr()->GetAsComparison()->RecomputeMetadata();
        }
        return depends;
    case AE_NT_IN_PREDICATE:
        if (depends)
        {
            node->GetAsBooleanExpr()->GetAsInPredicate()->RecomputeMetadata();
        }
        return depends;
    // Leaves by break, not return, so that a dependent union is also entered in the set below and
    // the columns read from it are derived again.
    case AE_NT_UNION:
        if (depends)
        {
            // Its columns unite the operands' types as they are now.
            node->GetAsRelationalExpr()->GetAsUnion()->UpdateColumns();
        }
        break;
    default:
        break;
    }
    // Value expressions are updated after their children, so they see the children's new types.
    // Relations are only remembered for the columns that name them, and nodes of other kinds
    // merely pass the answer up to their parent.
    if (depends && node->IsValueExpr())
    {
        node->GetAsValueExpr()->UpdateMetadata(context);
    }
    else if (depends && node->IsRelationalExpr())
    {
        dependent.insert(node);
    }
    return depends;
}

} // namespace

ETResultFactory::ETResultFactory(DSIExtExecutorContext* context, bool isCumulativeRowCounts,
                                 bool isBatchedSelects)
    : m_context(context), m_isCumulativeRowCounts(isCumulativeRowCounts)
{
    if ((nullptr == context) || isBatchedSelects)
    {
        throw SEInvalidArgumentException("ETResultFactory", SOURCE_UNIT, __LINE__);
    }
}

void ETResultFactory::SetParameterSetCount(uint64_t count)
{
    // The error names StartExecution, the call that brings the count. A refused 0 leaves the
    // previous count in place.
    if (0 == count)
    {
        throw SEInvalidArgumentException("StartExecution", SOURCE_UNIT, __LINE__);
    }
    m_parameterSetCount = count;
}

bool ETResultFactory::HasParameters() const
{
    return !m_context->GetDataEngineContext()->GetInputParameters().empty();
}

// UpdateParameters looks up output values here as well as input values, so the list has to hold
// output markers too. Only the first node of a number is returned; code that must reach its twins
// goes through GetAllParameters.
AEParameter* ETResultFactory::FindParameter(uint16_t number) const
{
    for (AEParameter* parameter : m_context->GetDataEngineContext()->GetInputParameters())
    {
        if (parameter->GetParameterNumber() == number)
        {
            return parameter;
        }
    }
    return nullptr;
}

const void* ETResultFactory::GetInputBytes(DSI::IParameterSource* value,
                                           const DSIExtPushedParamStore::ParameterPieces* pushed,
                                           uint32_t& length)
{
    length = 0;
    // Pushed data takes precedence over the value's own buffer and its null indicator. An entry
    // without pieces falls through to the value itself, whereas a piece with null data is a NULL
    // and returns null with length 0. The pointer is borrowed from the store or the value, so the
    // caller must not free it.
    if (nullptr != pushed)
    {
        auto entry = pushed->find(value->GetParameterNumber());
        if ((pushed->end() != entry) && !entry->second.empty())
        {
            // Joined into one piece when the pushing ended.
            const DSIExtPushedParamStore::Piece& piece = entry->second.front();
            if (nullptr == piece.m_data)
            {
                return nullptr;
            }
            length = piece.m_length;
            return piece.m_data.get();
        }
    }
    if (value->IsNull())
    {
        return nullptr;
    }
    return value->GetInputBuffer(length);
}

void ETResultFactory::UpdateParameters(const ParameterValues& inputValues,
                                       const ParameterValues& outputValues,
                                       const DSIExtPushedParamStore::ParameterPieces* pushed, bool isFirst)
{
    // Cleared for each set and raised again at the end of CheckInputValues, so a set whose check
    // failed or was not run leaves it false.
    m_context->SetInputValuesWarned(false);
    const size_t parameterCount = m_context->GetDataEngineContext()->GetInputParameters().size();
    for (const ParameterValues* values : {&inputValues, &outputValues})
    {
        for (DSI::IParameterSource* value : *values)
        {
            AEParameter* node = FindParameter(value->GetParameterNumber());
            if (nullptr == node)
            {
                // An unknown number is an error on the first set, and the message carries the
                // count of parameters the statement has. On later sets it is passed over;
                // BindParameterValues walks the nodes rather than the values, so such a value is
                // bound to nothing.
                if (!isFirst)
                {
                    continue;
                }
                throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidNumberParameters),
                                          {orvel_wstring::FromAscii(std::to_string(parameterCount))});
            }
            // Types and directions are checked once per execution, but whether a value is the
            // default can differ from set to set, so that part runs for each one.
            if (isFirst)
            {
                ValidateParameterValue(value, node);
            }
            else
            {
                MarkDefault(value, node);
            }
        }
    }
    // Binding waits until both lists have passed, so a refused value ends the call before any node
    // takes new data or a new type. Default marks may have changed by then.
    BindParameterValues(inputValues, outputValues, pushed, isFirst);
    if (isFirst)
    {
        // Set only after validation and binding, because both ask IsDescriptionNew, which has to
        // answer true throughout the first run of this plan. The expression types come last since
        // they are derived from the types the binding has just given the nodes.
        m_hasTakenDescriptions = true;
        UpdateExpressionTypes();
    }
}

void ETResultFactory::CheckInputValues()
{
    for (AEParameter* node : m_context->GetDataEngineContext()->GetAllParameters())
    {
        // Output-only parameters have no value to convert, and input values the materializer does
        // not read at execution are left out as well.
        if (!IsInputType(node->GetParameterType()) || !ETOrvelMaterializer::IsReadAtExecution(node))
        {
            continue;
        }
        uint32_t length = 0;
        const void* bytes = node->GetInputData(length);
        SqlTypeMetadata* own = node->GetMetadata();
        // A NULL has no bytes, so there is nothing whose conversion could fail.
        if (nullptr == bytes)
        {
            continue;
        }
        // The digits a value loses are told to this execution, the call
        // whose value lost them.
        SharedPtr<ETValueExpr> read = ETOrvelMaterializer::ReadParameterValue(
            node,
            SharedPtr<ETValueExpr>(new ETParameter(
                SharedPtr<ETParameterData>(new ETParameterData(bytes, length, false, nullptr)))),
            m_context->GetWarningListener());
        ETDataRequest request(own, true);
        request.SetMaxSize(-1);
        // The converted value is discarded; what matters is the error or warning that retrieving
        // it raises. An error leaves the method at once, so the parameters after it are not
        // checked and the flag below stays false.
        read->Open();
        read->RetrieveData(request);
        read->Close();
    }
    m_context->SetInputValuesWarned(true);
}

bool ETResultFactory::IsDescriptionNew(DSI::IParameterSource* value) const
{
    return !m_hasTakenDescriptions || value->IsMetadataChanged();
}

void ETResultFactory::MarkDefault(DSI::IParameterSource* value, AEParameter* node)
{
    bool isDefault = value->IsDefault();
    // An input/output parameter has an entry in both value lists. A mark it already carries is
    // kept, so that its output entry, handled second, cannot undo what its input entry set.
    if ((AEParameter::PARAM_INPUT_OUTPUT == node->GetParameterType()) && node->IsDefaultValue())
    {
        isDefault = true;
    }
    if (isDefault)
    {
        // The message takes a position counted from 0: parameter 3 is reported as 2.
        // ValidateParameterValue reports the number itself.
        const orvel_wstring position =
            orvel_wstring::FromAscii(std::to_string(static_cast<uint32_t>(node->GetParameterNumber()) - 1));
        // An output parameter takes no value in, so it cannot ask for a default; an input one may
        // do so only if the node has a default to offer.
        if (AEParameter::PARAM_OUTPUT == node->GetParameterType())
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidDefaultParam), {position});
        }
        if (!node->HasDefault())
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(DefaultSpecForNonDefaultParam), {position});
        }
    }
    // Every node of the number: the builder may have made one marker into
    // several nodes.
    for (AEParameter* each : m_context->GetDataEngineContext()->GetAllParameters())
    {
        if (each->GetParameterNumber() == node->GetParameterNumber())
        {
            each->SetDefaultValue(isDefault);
        }
    }
}

void ETResultFactory::ValidateParameterValue(DSI::IParameterSource* value, AEParameter* node)
{
    // Comes first, so an error about defaults is raised ahead of any about direction or type, and
    // the default mark is set even when the types match and the method returns early.
    MarkDefault(value, node);
    const int32_t nodeType = AsOutput(node->GetParameterType());
    const int32_t valueType = AsOutput(value->GetParameterType());
    const orvel_wstring number = orvel_wstring::FromAscii(std::to_string(node->GetParameterNumber()));
    // A binding declared input/output fits a marker of any direction; otherwise the two must agree
    // once a return value counts as output. An output marker bound as input is refused, and so is
    // an input/output marker bound as input only.
    if ((nodeType != valueType) && (AEParameter::PARAM_INPUT_OUTPUT != valueType))
    {
        throw DSI::DSIException(DIAG_HY105, orvel_wstring(u"IncompatibleParameterTypes"), {number});
    }
    // The type the statement gives the parameter, not the one an earlier
    // binding left.
    SqlTypeMetadata* nodeMetadata = node->GetDescribedMetadata();
    if (value->GetSqlType() == nodeMetadata->GetSqlType())
    {
        return;
    }
    // Asked only of values that go in and whose description is new. A default is exempt because
    // the application's value is not used for it.
    if (IsInputType(valueType) && IsDescriptionNew(value) && !value->IsDefault() &&
        !IsAcceptedFor(nodeMetadata->GetSqlType(), value->GetSqlType()))
    {
        // A value that cannot stand where its marker is (an integer for a
        // timestamp column) is refused before anything runs.
        orvel_wstring valueTypeName;
        SqlDataTypeUtilities::AssignSqlTypeName(value->GetSqlType(), valueTypeName);
        orvel_wstring nodeTypeName;
        SqlDataTypeUtilities::AssignSqlTypeName(nodeMetadata->GetSqlType(), nodeTypeName);
        throw DSI::DSIException(DIAG_07006, orvel_wstring(u"RestrictedParameterType"),
                                {number, valueTypeName, nodeTypeName});
    }
    // For a pure input the compatibility test above is enough. Parameters that give data back must
    // also pass the stricter class test below.
    if (AEParameter::PARAM_INPUT == nodeType)
    {
        return;
    }
    AutoPtr<SqlTypeMetadata> valueMetadata = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
        value->GetSqlType(), value->IsUnsigned(), 0);
    // Differing types are allowed only within one class: SQL_VARCHAR bound to a SQL_CHAR marker
    // passes, but SQL_DOUBLE bound to a SQL_INTEGER marker is refused because neither has any of
    // these flags.
    const bool isSameClass = (nodeMetadata->m_isCharacter && valueMetadata->m_isCharacter) ||
                             (nodeMetadata->m_isWideCharacter && valueMetadata->m_isWideCharacter) ||
                             (nodeMetadata->m_isBinary && valueMetadata->m_isBinary);
    if (!isSameClass)
    {
        orvel_wstring valueTypeName;
        SqlDataTypeUtilities::AssignSqlTypeName(value->GetSqlType(), valueTypeName);
        throw DSI::DSIException(orvel_wstring(u"IncompatibleParameterSqlTypes"),
                                {number, valueTypeName, nodeMetadata->GetTypeName()});
    }
}

void ETResultFactory::BindParameterValues(const ParameterValues& inputValues,
                                          const ParameterValues& outputValues,
                                          const DSIExtPushedParamStore::ParameterPieces* pushed, bool isFirst)
{
    // Every node of a number gets that number's value (BETWEEN and COALESCE
    // put one marker into two nodes).
    for (AEParameter* node : m_context->GetDataEngineContext()->GetAllParameters())
    {
        // Such a node has no number the application could bind, and looking it up would make
        // FindValue throw.
        if (AEParameter::DEFAULT_PARAMETER_NUMBER == node->GetParameterNumber())
        {
            continue;
        }
        const int32_t parameterType = node->GetParameterType();
        if (IsInputType(parameterType))
        {
            DSI::IParameterSource* value = FindValue(inputValues, node->GetParameterNumber());
            // A default supplies no bytes, so its buffer is not read; MarkDefault has already
            // flagged the node.
            if (!value->IsDefault())
            {
                uint32_t length = 0;
                const void* bytes = GetInputBytes(value, pushed, length);
                node->SetInputData(bytes, length);
            }
            // Types are taken on the first set only. The expression types are derived once from
            // them, so a later set that changed a node's type would no longer agree with the
            // expressions above it.
            if (isFirst)
            {
                TakeBinding(node, value);
            }
        }
        if (IsOutputType(parameterType))
        {
            DSI::IParameterSource* value = FindValue(outputValues, node->GetParameterNumber());
            // An input/output node has already taken its description in the input branch. A return
            // value takes none and keeps the type the statement gives it.
            if (isFirst && (AEParameter::PARAM_OUTPUT == parameterType) && IsDescriptionNew(value))
            {
                TakeBinding(node, value);
            }
            // Asked for again on each set, so the node always points to the buffer of the set
            // being run.
            node->SetOutputData(value->GetOutputData());
        }
    }
}

void ETResultFactory::UpdateExpressionTypes()
{
    DSIExtDataEngineContext* dataEngineContext = m_context->GetDataEngineContext();
    // Climbs from each parameter to the top of its tree. The set folds equal roots together, so a
    // statement with three markers in one tree is walked once, not three times.
    std::set<AENode*> roots;
    for (AEParameter* node : dataEngineContext->GetAllParameters())
    {
        AENode* root = node;
        while (nullptr != root->GetParent())
        {
            root = root->GetParent();
        }
        roots.insert(root);
    }
    std::set<const AENode*> dependent;
    for (AENode* root : roots)
    {
        DeriveTypesOver(root, dataEngineContext, dependent);
    }
}

AutoPtr<AEStatement> ETResultFactory::CloneForExecution(AEStatement* statement) const
{
    // The copy is owned from the start, so it is released if a table below cannot be reopened, and
    // only the copy has its tables replaced.
    AutoPtr<AEStatement> clone(statement->Clone()->GetAsStatement());
    DSIExtSqlDataEngine* engine = m_context->GetDataEngineContext()->GetEngine();
    // An INSERT's target is written without a DML usage mark: it is the
    // statement's first operand.
    const AENodeType kind = clone->GetNodeType();
    const AENode* insertTarget =
        ((AE_NT_INSERT == kind) || (AE_NT_INSERT_DEFAULTS == kind)) ? clone->GetChild(0) : nullptr;
    AETreeWalker walker(clone.Get());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_TABLE != node->GetNodeType())
        {
            continue;
        }
        AETable* table = node->GetAsRelationalExpr()->GetAsTable();
        SharedPtr<DSIExtResultSet> current = table->GetTable();
        orvel_wstring catalog;
        orvel_wstring schema;
        orvel_wstring name;
        current->GetCatalogName(catalog);
        current->GetSchemaName(schema);
        current->GetTableName(name);
        // The names come from the table already resolved at preparation, so no default catalog or
        // schema is applied again. For INSERT INTO t SELECT * FROM s, t is opened for writing as
        // the insert target, and s, with a usage of 0, for reading only.
        SharedPtr<DSIExtResultSet> fresh = engine->OpenTableByExactName(
            catalog, schema, name,
            ((0 != table->GetDmlUsage()) || (insertTarget == node)) ? TABLE_OPEN_READ_WRITE
                                                                    : TABLE_OPEN_READ_ONLY);
        if (fresh.IsNull())
        {
            // Dropped since the statement was prepared.
            throw SESqlErrorException(SEUtils::MakeErrorInfo(TableOrViewNotFound), {name});
        }
        table->ReplaceTable(fresh);
    }
    return clone;
}

void ETResultFactory::Optimize(AEStatement* statement, uint64_t parameterSetCount)
{
    // The optimizer is built for this one call and changes the statement in place, so the semantic
    // check and the column marking have to follow it to see the final tree.
    AEOrvelOptimizer optimizer(m_context->GetOperationHandlerFactory(), m_context->GetPassdownInformation(),
                               m_context->GetDataEngineContext(), parameterSetCount);
    optimizer.Optimize(statement);
    statement->ValidateSemantics();
    // Marks every column a reference reads as needed on the node it names.
    statement->GetReferencedTables();
}

AutoPtr<ETStatement> ETResultFactory::Materialize(AEStatement* statement)
{
    // The materializer lives only for this call, so the tree it returns must not keep a pointer to
    // it.
    AutoPtr<ETOrvelMaterializer> materializer = m_context->GetExecutor()->CreateMaterializer();
    return ETStatementMaterializer(materializer.Get()).Materialize(statement);
}

void ETResultFactory::LogETree(ETNode* root)
{
    // The property is read on each call, and no log object is created unless it is set.
    if (!DSIExtDataEngineContext::IsExactlyYes(
            m_context->GetDataEngineContext()->GetEngineProperty(ENGINE_PROPERTY_ETREE_LOG)))
    {
        return;
    }
    ETTreeLog log(orvel_wstring(u"ETree.log"));
    log.LogTrace("Orvel::SQLEngine", "ETResult", "LogETree", "%s",
                 "ETree ==========================================================");
    log.LogTree(root);
}

} // namespace SQLEngine
} // namespace Orvel
