/*
 * Represents a stored procedure call as a relational expression. Construction stores the argument
 * list, turns the procedure's parameter descriptions into a table of expected types, and then
 * validates the call against both; this order matters because validation takes the expected count
 * from that table. Validation lines up parameters with arguments, allowing for a return value or a
 * return placeholder that only one side has. Column access goes through to the procedure's current
 * result each time, with nothing cached in the node.
 */
#include "SQLEngine/AETree/Relational/AEProcedure.h"

#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEProcedure.cpp";

[[noreturn]] void Raise(SESqlError code, const std::vector<orvel_wstring>& parameters = {})
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(code), parameters);
}

// Takes a signed 64-bit value, so positions, counts and argument offsets can all be passed without
// narrowing.
orvel_wstring Text(int64_t value)
{
    return NumberConverter::ConvertInt64ToWString(value);
}

} // namespace

AEProcedure::AEProcedure(SharedPtr<DSIExtProcedure> procedure, AutoPtr<AEValueList> arguments,
                         bool hasReturnPlaceholder)
    : m_procedure(procedure), m_hasReturnPlaceholder(hasReturnPlaceholder)
{
    if (!arguments.IsNull())
    {
        SetArguments(std::move(arguments));
    }
    // A null procedure is refused here, before validation uses it.
    InitializeExpectedArgMetadata();
    // The qualified name fixes the call to this class's version; a subclass override does not take
    // part during construction.
    AEProcedure::ValidateSemantics();
}

AEProcedure::AEProcedure(const AEProcedure& other)
    : AERelationalExpr(other), m_procedure(other.m_procedure), m_hasReturnPlaceholder(other.m_hasReturnPlaceholder)
{
    if (!other.m_arguments.IsNull())
    {
        SetArguments(AEOperandPtr::CloneOf(other.m_arguments));
    }
    // The metadata is owned by each node, so the copy builds its own set. Its plain pointer view
    // then refers to its own objects and does not depend on the original's lifetime.
    InitializeExpectedArgMetadata();
}

// Defined here because the header only forward-declares DSIExtProcedure, while this file includes
// its full definition.
AEProcedure::~AEProcedure() = default;

void AEProcedure::Accept(AENodeVisitor* visitor)
{
    visitor->VisitProcedure(this);
}

AENode* AEProcedure::Clone() const
{
    return new AEProcedure(*this);
}

orvel_wstring AEProcedure::GetLogString() const
{
    return orvel_wstring(u"AEProcedure: ");
}

bool AEProcedure::IsNodeEqual(const AENode* other) const
{
    if (!AENode::IsNodeEqual(other))
    {
        return false;
    }
    const AEProcedure* procedure = const_cast<AENode*>(other)->GetAsRelationalExpr()->GetAsProcedure();
    // Procedures are compared by object identity, not by name. A clone shares the object and so
    // agrees with its original on this point.
    return (m_procedure.Get() == procedure->m_procedure.Get()) &&
           (m_hasReturnPlaceholder == procedure->m_hasReturnPlaceholder);
}

uint64_t AEProcedure::GetNumChildren() const
{
    // The whole list is the single child, and the arguments are its children. An empty list still
    // counts as a child here, although validation treats it as no arguments.
    return m_arguments.IsNull() ? 0 : 1;
}

const AENode* AEProcedure::GetChild(uint64_t index) const
{
    return const_cast<AEProcedure*>(this)->GetChild(index);
}

AENode* AEProcedure::GetChild(uint64_t index)
{
    if (0 != index)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    // Index 0 is valid in form but has nothing behind it when no list was given, hence a different
    // error from a bad index.
    if (m_arguments.IsNull())
    {
        RaiseInvalidOperation("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_arguments.Get();
}

AEValueList* AEProcedure::GetArguments() const
{
    if (m_arguments.IsNull())
    {
        RaiseInvalidOperation("GetArguments", SOURCE_UNIT, __LINE__);
    }
    return m_arguments.Get();
}

DSIExtProcedure* AEProcedure::GetProcedure() const
{
    if (m_procedure.IsNull())
    {
        RaiseInvalidOperation("GetProcedure", SOURCE_UNIT, __LINE__);
    }
    return m_procedure.Get();
}

void AEProcedure::SetArguments(AutoPtr<AEValueList> arguments)
{
    // Only a list that has values blocks a new one; an empty list may be replaced. When blocked, a
    // null argument is still reported as an invalid argument rather than an invalid operation.
    if (!m_arguments.IsNull() && (m_arguments->GetNumChildren() > 0))
    {
        if (arguments.IsNull())
        {
            RaiseInvalidArgument("SetArguments", SOURCE_UNIT, __LINE__);
        }
        RaiseInvalidOperation("SetArguments", SOURCE_UNIT, __LINE__);
    }
    if (arguments.IsNull())
    {
        RaiseInvalidArgument("SetArguments", SOURCE_UNIT, __LINE__);
    }
    // Done before the move, so a refusal leaves the present list in place.
    CheckRoomFor(arguments.Get());
    m_arguments = std::move(arguments);
    Adopt(m_arguments.Get());
}

void AEProcedure::InitializeExpectedArgMetadata()
{
    if (m_procedure.IsNull())
    {
        RaiseInvalidOperation("InitializeExpectedArgMetadata", SOURCE_UNIT, __LINE__);
    }
    std::vector<DSIExtProcedureParameter>* parameters = m_procedure->GetParameters();
    if (nullptr == parameters)
    {
        return;
    }
    const size_t count = parameters->size();
    // Starts with one null slot per parameter; null marks a position not yet described, which the
    // duplicate test below relies on.
    AutoVector<SqlTypeMetadata> metadata(count);
    for (const DSIExtProcedureParameter& parameter : *parameters)
    {
        const int32_t type = parameter.GetParameterType();
        const uint16_t position = parameter.GetPosition();
        const bool isOutput = (AEParameter::PARAM_OUTPUT == type) || (AEParameter::PARAM_RETURN_VALUE == type);
        // An output or return value receives data from the procedure, so a default for it is
        // rejected.
        if (isOutput && parameter.HasDefaultValue())
        {
            Raise(InvalidDefaultParam, {Text(position)});
        }
        if ((AEParameter::PARAM_RETURN_VALUE == type) && (0 != position))
        {
            Raise(InvalidReturnValueIndex);
        }
        // Must precede the indexing below. With three parameters, positions 0 to 2 are accepted.
        // Together with the duplicate test this means that count parameters fill all count slots,
        // leaving no gaps.
        if (position >= count)
        {
            Raise(InvalidParameterIndex, {Text(position)});
        }
        AutoPtr<SqlTypeMetadata> expectedType = parameter.MakeTypeMetadata();
        if (nullptr != metadata[position])
        {
            Raise(DuplicateParameterIndex, {Text(position)});
        }
        metadata[position] = expectedType.Detach();
    }
    // The members change only after every description has passed, so an error above leaves them as
    // they were.
    m_expectedArgMetadata = std::move(metadata);
    // These pointers are borrowed from m_expectedArgMetadata and have to be refilled whenever that
    // vector is replaced.
    m_expectedArgTypes.assign(m_expectedArgMetadata.begin(), m_expectedArgMetadata.end());
}

void AEProcedure::ValidateSemantics()
{
    DSIExtProcedure* procedure = GetProcedure();
    const bool hasReturnValue = procedure->HasReturnValue();
    // Return value and placeholder are left out of both counts. A procedure with a return value
    // and two inputs has three entries, so 2 are expected; a call with a placeholder and two
    // values has three children, so 2 are given.
    const int64_t expected = static_cast<int64_t>(m_expectedArgMetadata.size()) - (hasReturnValue ? 1 : 0);
    const bool hasArguments = !m_arguments.IsNull() && (m_arguments->GetNumChildren() > 0);
    const int64_t given =
        hasArguments ? static_cast<int64_t>(m_arguments->GetNumChildren()) - (m_hasReturnPlaceholder ? 1 : 0) : 0;
    orvel_wstring name;
    if (static_cast<int32_t>(expected) != static_cast<int32_t>(given))
    {
        procedure->GetProcedureName(name);
        Raise(InvalidNumberProcedureParameters, {name, Text(expected), Text(given)});
    }
    // Shifts a parameter index to its argument index when only one side has the return slot. A
    // placeholder without a return value pairs parameter 0 with argument 1; a return value without
    // a placeholder pairs parameter 1 with argument 0. If both or neither have it, the indexes
    // agree.
    int64_t offset = 0;
    if (m_hasReturnPlaceholder && !hasReturnValue)
    {
        offset = 1;
    }
    else if (!m_hasReturnPlaceholder && hasReturnValue)
    {
        offset = -1;
    }
    std::vector<DSIExtProcedureParameter>* parameters = procedure->GetParameters();
    if (nullptr != parameters)
    {
        for (size_t i = 0; i < parameters->size(); ++i)
        {
            const DSIExtProcedureParameter& parameter = (*parameters)[i];
            const int32_t type = parameter.GetParameterType();
            // With no placeholder in the call, the return value has no argument to be checked
            // against.
            if ((AEParameter::PARAM_RETURN_VALUE == type) && !m_hasReturnPlaceholder)
            {
                continue;
            }
            const int64_t k = static_cast<int64_t>(i) + offset;
            // Equal counts do not guarantee a partner for each parameter, so the index is tested
            // before GetChild. The sign test comes before the cast, which would turn -1 into a
            // huge unsigned number.
            if (!hasArguments || (k < 0) || (static_cast<uint64_t>(k) >= m_arguments->GetNumChildren()))
            {
                // The description pairs a parameter with an argument the call
                // does not have.
                procedure->GetProcedureName(name);
                Raise(InvalidNumberProcedureParameters, {name, Text(expected), Text(given)});
            }
            AENode* argument = m_arguments->GetChild(static_cast<uint64_t>(k));
            const bool isOutput = (AEParameter::PARAM_OUTPUT == type) || (AEParameter::PARAM_RETURN_VALUE == type);
            if (AE_NT_PARAMETER == argument->GetNodeType())
            {
                AEParameter* marker = argument->GetAsValueExpr()->GetAsParameter();
                const int32_t markerType = marker->GetParameterType();
                // DEFAULT is acceptable only where the description supplies a default value.
                // Markers already typed as output or return value are exempt from this test.
                if ((AEParameter::PARAM_OUTPUT != markerType) && (AEParameter::PARAM_RETURN_VALUE != markerType) &&
                    marker->IsDefaultValue() && !parameter.HasDefaultValue())
                {
                    Raise(DefaultSpecForNonDefaultParam, {Text(k + 1)});
                }
            }
            else if (isOutput)
            {
                Raise(InvalidOutputParameter, {Text(k)});
            }
        }
    }
    // The node exposes one set of columns, so a procedure with no result or with several cannot be
    // used as a relation.
    if (1 != procedure->GetResults()->GetResultCount())
    {
        Raise(InvalidNumberStoredProcedureResults);
    }
    AENode::ValidateSemantics();
}

DSI::IColumns* AEProcedure::GetSelectColumns() const
{
    DSI::IResult* result = GetProcedure()->GetResults()->GetCurrentResult();
    // A missing result and a result without columns are both treated as an invalid tree, so the
    // column methods below can use the returned pointer without a null test.
    DSI::IColumns* columns = (nullptr == result) ? nullptr : result->GetSelectColumns();
    if (nullptr == columns)
    {
        throw AEInvalidAetException(MakeSourcePositionParameters("GetSelectColumns", SOURCE_UNIT, __LINE__));
    }
    return columns;
}

uint16_t AEProcedure::GetColumnCount() const
{
    return GetSelectColumns()->GetColumnCount();
}

DSI::IColumn* AEProcedure::GetColumn(uint16_t columnNumber)
{
    return GetSelectColumns()->GetColumn(columnNumber);
}

} // namespace SQLEngine
} // namespace Orvel
