/*
 * Implements what value nodes have in common: two owned metadata records, an intrusive reference
 * count, and column answers read from those records. The column record exists from construction
 * on, while the type record stays null until a concrete class sets it, so type questions can raise
 * where column questions cannot. Subclasses replace the records through the setters, which delete
 * the old one. Name matching goes through the virtual getters, so a subclass that overrides a name
 * is matched by its own answer.
 */
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include "DSI/DSITrace.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEValueExpr.cpp";

// A qualifier given in the reference must be present and equal in the
// expression; an empty or NULL one matches anything.
bool QualifierMatches(const orvel_wstring& reference, const orvel_wstring& own, bool caseSensitive)
{
    // The NULL test keeps an expression without a qualifier from matching a given one: reference
    // "T" against a NULL table name is false, while an empty reference is true against anything.
    return reference.IsEmpty() || (!own.IsNull() && AENamesEqual(own, reference, caseSensitive));
}

} // namespace

AEValueExpr::AEValueExpr()
    : m_metadata(nullptr), m_columnMetadata(new DSI::DSIColumnMetadata()), m_containsParameter(false),
      m_refCount(0), m_executionNode(nullptr)
{}

// The copy starts with a count of zero, because the holders of the original do not hold the copy,
// and without an execution node, which belongs to the original.
AEValueExpr::AEValueExpr(const AEValueExpr& other)
    : AENode(other), DSI::IColumn(), m_metadata(nullptr),
      m_columnMetadata(new DSI::DSIColumnMetadata(*other.m_columnMetadata)),
      m_containsParameter(other.m_containsParameter), m_refCount(0), m_executionNode(nullptr)
{
    if (nullptr != other.m_metadata)
    {
        try
        {
            m_metadata = new SqlTypeMetadata(*other.m_metadata);
        }
        catch (...)
        {
            // The destructor does not run for an object whose constructor throws, so the column
            // record allocated in the initializer list has to be freed here.
            delete m_columnMetadata;
            throw;
        }
    }
}

AEValueExpr::~AEValueExpr()
{
    delete m_columnMetadata;
    delete m_metadata;
}

AENode* AEValueExpr::GetArgumentsChild(AEValueList* arguments, uint64_t index, const char* sourceUnit,
                                       int32_t line)
{
    // The index is tested before the list, so index 1 is an invalid argument even when there is no
    // list.
    if (0 != index)
    {
        RaiseInvalidArgument("GetChild", sourceUnit, line);
    }
    if (nullptr == arguments)
    {
        RaiseInvalidOperation("GetChild", sourceUnit, line);
    }
    return arguments;
}

void AEValueExpr::StoreArguments(AutoPtr<AEValueList>& slot, AutoPtr<AEValueList> arguments,
                                 const char* sourceUnit, int32_t line)
{
    if (arguments.IsNull())
    {
        RaiseInvalidArgument("SetArguments", sourceUnit, line);
    }
    if (!slot.IsNull())
    {
        RaiseInvalidOperation("SetArguments", sourceUnit, line);
    }
    // Checked before the slot is filled: if this raises, the slot is still empty and the list is
    // freed with its AutoPtr. Adopt follows the move because it takes the list from the slot.
    CheckRoomFor(arguments.Get());
    slot = std::move(arguments);
    Adopt(slot.Get());
}

void AEValueExpr::Release()
{
    // The count is tested first so that a release at zero neither goes negative nor deletes. With
    // two holders the first release leaves 1, and the second reaches 0 and deletes the node;
    // nothing may touch it afterwards.
    if ((m_refCount > 0) && (0 == --m_refCount))
    {
        delete this;
    }
}

void AEValueExpr::SetMetadata(SqlTypeMetadata* metadata)
{
    // The node takes ownership of the record. Setting the record it already holds must do nothing,
    // or the pointer kept would be to deleted memory.
    if (metadata != m_metadata)
    {
        delete m_metadata;
        m_metadata = metadata;
    }
}

void AEValueExpr::SetColumnMetadata(DSI::DSIColumnMetadata* columnMetadata)
{
    // Refused because the column getters read this record without a null test.
    if (nullptr == columnMetadata)
    {
        RaiseInvalidArgument("SetColumnMetadata", SOURCE_UNIT, __LINE__);
    }
    if (columnMetadata != m_columnMetadata)
    {
        delete m_columnMetadata;
        m_columnMetadata = columnMetadata;
    }
}

bool AEValueExpr::IsBinaryValueExpr() const
{
    return false;
}

bool AEValueExpr::IsUnaryValueExpr() const
{
    return false;
}

bool AEValueExpr::UpdateMetadata(DSIExtDataEngineContext*)
{
    return false;
}

// Default answers for the downcasts declared in the class; a node class that is the requested type
// overrides its own with AE_ANSWER_DOWNCAST.
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AEBinaryValueExpr, GetAsBinaryValueExpr, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AEUnaryValueExpr, GetAsUnaryValueExpr, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AEAggrFunction, GetAsAggrFunction, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AEColumn, GetAsColumn, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AECountStarAggrFunction, GetAsCountStarAggrFunction, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AEDefault, GetAsDefault, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AELiteral, GetAsLiteral, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AEIntervalLiteral, GetAsIntervalLiteral, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AEParameter, GetAsParameter, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AEProxyColumn, GetAsProxyColumn, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AESearchedCase, GetAsSearchedCase, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AESearchedWhenClause, GetAsSearchedWhenClause, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AESimpleCase, GetAsSimpleCase, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AESimpleWhenClause, GetAsSimpleWhenClause, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AECustomAggregateFn, GetAsCustomAggregateFn, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AECustomScalarFn, GetAsCustomScalarFn, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEValueExpr, AEScalarFn, GetAsScalarFn, SOURCE_UNIT)

uint64_t AEValueExpr::GetColumnSize()
{
    // Unlike GetMetadata this does not raise without a type: the stored column length is the
    // answer then. With a type, the type record works out the size and gets that length as input.
    if (nullptr == m_metadata)
    {
        return m_columnMetadata->m_columnLength;
    }
    return m_metadata->GetColumnSize(m_columnMetadata->m_columnLength);
}

int32_t AEValueExpr::GetSearchable()
{
    return m_columnMetadata->m_searchable;
}

void AEValueExpr::GetLabel(orvel_wstring& label)
{
    label = m_columnMetadata->m_label;
}

void AEValueExpr::GetName(orvel_wstring& name)
{
    name = m_columnMetadata->m_name;
}

void AEValueExpr::GetBaseColumnName(orvel_wstring& name)
{
    // The test is for NULL, not for empty, so a base name set to an empty string is returned as it
    // is and the fallback below is not tried.
    if (!m_columnMetadata->m_baseName.IsNull())
    {
        name = m_columnMetadata->m_baseName;
        return;
    }
    // Only a column names a table column: an aggregate or another expression
    // may carry its argument's name in its copied metadata.
    if (AE_NT_COLUMN == GetNodeType())
    {
        GetName(name);
        return;
    }
    name = orvel_wstring(u"");
}

void AEValueExpr::GetTableName(orvel_wstring& tableName)
{
    tableName = m_columnMetadata->m_tableName;
}

void AEValueExpr::GetCatalogName(orvel_wstring& catalogName)
{
    catalogName = m_columnMetadata->m_catalogName;
}

void AEValueExpr::GetSchemaName(orvel_wstring& schemaName)
{
    schemaName = m_columnMetadata->m_schemaName;
}

SqlTypeMetadata* AEValueExpr::GetMetadata()
{
    if (nullptr == m_metadata)
    {
        RaiseInvalidOperation("GetMetadata", SOURCE_UNIT, __LINE__);
    }
    return m_metadata;
}

DSI::DSIColumnMetadata* AEValueExpr::GetColumnMetadata()
{
    if (nullptr == m_columnMetadata)
    {
        RaiseInvalidOperation("GetColumnMetadata", SOURCE_UNIT, __LINE__);
    }
    return m_columnMetadata;
}

int32_t AEValueExpr::GetUpdatable()
{
    return m_columnMetadata->m_updatable;
}

void AEValueExpr::LogColumn(ILogger* logger)
{
    DSI::DSITrace::LogEntry(logger, "Orvel::SQLEngine", "AEValueExpr", "LogColumn");
    // The lines carry the data-store column's class, so that they read like
    // those written for a table column.
    orvel_wstring name;
    GetName(name);
    DSI::DSITrace::LogLine(logger, "DSIColumn", "LogColumn", "\tName: " + name.ToAnsiString());
    // GetMetadata raises while no type is set, in which case the name line above has already been
    // written.
    DSI::DSITrace::LogLine(logger, "DSIColumn", "LogColumn",
                           "\tType: " + GetMetadata()->GetTypeName().ToAnsiString());
}

bool AEValueExpr::IsAutoUnique()
{
    return m_columnMetadata->m_autoUnique;
}

bool AEValueExpr::IsCaseSensitive()
{
    return m_columnMetadata->m_caseSensitive;
}

int32_t AEValueExpr::IsNullable()
{
    return m_columnMetadata->m_nullable;
}

bool AEValueExpr::IsUnnamed()
{
    return m_columnMetadata->m_unnamed;
}

bool AEValueExpr::IsReservedFlagSet()
{
    return m_columnMetadata->m_reservedFlag;
}

int32_t AEValueExpr::GetCollatingCoercibility()
{
    return m_columnMetadata->m_collatingCoercibility;
}

SharedPtr<DSI::ICollation> AEValueExpr::GetCollation()
{
    return m_columnMetadata->GetCollation();
}

// Qualifiers only decide between match and no match; the grade comes from the column name alone.
// For an expression C with table T and a NULL schema, the reference T.C is graded, but S.T.C gives
// 0 because the schema S finds no counterpart.
int32_t AEValueExpr::GradeQualifiedName(const AEColumnName& name, bool caseSensitive)
{
    orvel_wstring ownName;
    orvel_wstring ownTable;
    orvel_wstring ownSchema;
    orvel_wstring ownCatalog;
    GetName(ownName);
    GetTableName(ownTable);
    GetSchemaName(ownSchema);
    GetCatalogName(ownCatalog);
    // An aggregate keeps its operand's name for its description but is not
    // that column.
    if (IsUnnamed() || ownName.IsEmpty() || !QualifierMatches(name.m_tableName, ownTable, caseSensitive) ||
        !QualifierMatches(name.m_schemaName, ownSchema, caseSensitive) ||
        !QualifierMatches(name.m_catalogName, ownCatalog, caseSensitive))
    {
        return 0;
    }
    return AEColumnNameMatcher(name, caseSensitive).Grade(ownName);
}

} // namespace SQLEngine
} // namespace Orvel
