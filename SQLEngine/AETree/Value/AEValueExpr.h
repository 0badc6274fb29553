#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/AEColumnName.h"
#include "SQLEngine/AETree/AENode.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;
class ETValueExpr;
class AEBinaryValueExpr;
class AEUnaryValueExpr;
class AEAggrFunction;
class AEColumn;
class AECountStarAggrFunction;
class AEDefault;
class AELiteral;
class AEIntervalLiteral;
class AEParameter;
class AEProxyColumn;
class AESearchedCase;
class AESearchedWhenClause;
class AESimpleCase;
class AESimpleWhenClause;
class AECustomAggregateFn;
class AECustomScalarFn;
class AEScalarFn;

// The base of every value node. A value expression is also a result column:
// it answers the column interface from its type metadata (set by the concrete
// class) and its column metadata (defaults until the class sets what it knows).
//
// Value expressions are shared through SharedPtr; the count lives here and is
// not atomic: a tree belongs to one statement and one thread at a time.
class AEValueExpr : public AENode, public DSI::IColumn
{
public:
    ~AEValueExpr() override;

    bool IsValueExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AEValueExpr, GetAsValueExpr)

    virtual bool IsBinaryValueExpr() const;
    AE_DECLARE_DOWNCAST(AEBinaryValueExpr, GetAsBinaryValueExpr)
    virtual bool IsUnaryValueExpr() const;
    AE_DECLARE_DOWNCAST(AEUnaryValueExpr, GetAsUnaryValueExpr)
    // Recomputes the metadata from the operands and answers whether it
    // changed; the base has nothing to recompute.
    virtual bool UpdateMetadata(DSIExtDataEngineContext* context);
    AE_DECLARE_DOWNCAST(AEAggrFunction, GetAsAggrFunction)
    AE_DECLARE_DOWNCAST(AEColumn, GetAsColumn)
    AE_DECLARE_DOWNCAST(AECountStarAggrFunction, GetAsCountStarAggrFunction)
    AE_DECLARE_DOWNCAST(AEDefault, GetAsDefault)
    AE_DECLARE_DOWNCAST(AELiteral, GetAsLiteral)
    AE_DECLARE_DOWNCAST(AEIntervalLiteral, GetAsIntervalLiteral)
    AE_DECLARE_DOWNCAST(AEParameter, GetAsParameter)
    AE_DECLARE_DOWNCAST(AEProxyColumn, GetAsProxyColumn)
    AE_DECLARE_DOWNCAST(AESearchedCase, GetAsSearchedCase)
    AE_DECLARE_DOWNCAST(AESearchedWhenClause, GetAsSearchedWhenClause)
    AE_DECLARE_DOWNCAST(AESimpleCase, GetAsSimpleCase)
    AE_DECLARE_DOWNCAST(AESimpleWhenClause, GetAsSimpleWhenClause)
    AE_DECLARE_DOWNCAST(AECustomAggregateFn, GetAsCustomAggregateFn)
    AE_DECLARE_DOWNCAST(AECustomScalarFn, GetAsCustomScalarFn)
    AE_DECLARE_DOWNCAST(AEScalarFn, GetAsScalarFn)

    // The column face.
    uint64_t GetColumnSize() override;
    int32_t GetSearchable() override;
    void GetLabel(Support::orvel_wstring& label) override;
    void GetName(Support::orvel_wstring& name) override;
    void GetBaseColumnName(Support::orvel_wstring& name) override;
    void GetTableName(Support::orvel_wstring& tableName) override;
    void GetCatalogName(Support::orvel_wstring& catalogName) override;
    void GetSchemaName(Support::orvel_wstring& schemaName) override;
    // Raises "InvalidOperation" ("GetMetadata") while the type is not known.
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;
    int32_t GetUpdatable() override;
    void LogColumn(Support::ILogger* logger) override;
    bool IsAutoUnique() override;
    bool IsCaseSensitive() override;
    int32_t IsNullable() override;
    bool IsUnnamed() override;
    // Whether the column can be sorted on.
    bool IsReservedFlagSet() override;
    int32_t GetCollatingCoercibility() override;
    Support::SharedPtr<DSI::ICollation> GetCollation() override;

    // How well this expression, seen as a column, answers a qualified
    // reference: the qualifiers given must be equal (exact or ICU case-folded
    // comparison), and the column name is graded by AEColumnNameMatcher (0 no
    // match). An unnamed expression matches no name.
    int32_t GradeQualifiedName(const AEColumnName& name, bool caseSensitive);

    bool ContainsParameter() const noexcept { return m_containsParameter; }
    void SetContainsParameter(bool containsParameter) noexcept { m_containsParameter = containsParameter; }

    ETValueExpr* GetExecutionNode() const noexcept { return m_executionNode; }
    void SetExecutionNode(ETValueExpr* node) noexcept { m_executionNode = node; }

    // The reference count of SharedPtr<AEValueExpr>: the last release deletes.
    void Retain() noexcept { ++m_refCount; }
    void Release();
    int64_t GetRefCount() const noexcept { return m_refCount; }

protected:
    // Runs recompute (which sets the metadata anew); whether the type,
    // precision or scale changed.
    template <typename Recompute> bool IsRetyped(Recompute recompute)
    {
        const Support::SqlTypeMetadata* before = GetMetadata();
        const int16_t type = before->GetSqlType();
        const int16_t precision = before->m_precision;
        const int16_t scale = before->m_scale;
        recompute();
        const Support::SqlTypeMetadata* after = GetMetadata();
        return (after->GetSqlType() != type) || (after->m_precision != precision) || (after->m_scale != scale);
    }
    AEValueExpr();
    // Own copies of both metadata records (the collation shared), the
    // contains-parameter flag; no references, no execution node.
    AEValueExpr(const AEValueExpr& other);

    // Replaces the type metadata (the old record is deleted); null clears it.
    void SetMetadata(Support::SqlTypeMetadata* metadata);
    // Replaces the column metadata (the old record is deleted); null is refused.
    void SetColumnMetadata(DSI::DSIColumnMetadata* columnMetadata);
    // For functions whose one optional child is their argument list: child 0
    // is the list ("InvalidOperation" without one), any other index
    // "InvalidArgument".
    AENode* GetArgumentsChild(AEValueList* arguments, uint64_t index, const char* sourceUnit, int32_t line);
    // Fills the empty argument slot and adopts the list: a null list is
    // "InvalidArgument", a filled slot "InvalidOperation" ("SetArguments").
    void StoreArguments(Support::AutoPtr<AEValueList>& slot, Support::AutoPtr<AEValueList> arguments,
                        const char* sourceUnit, int32_t line);
    Support::SqlTypeMetadata* GetOwnMetadata() const noexcept { return m_metadata; }
    DSI::DSIColumnMetadata* GetOwnColumnMetadata() const noexcept { return m_columnMetadata; }

private:
    Support::SqlTypeMetadata* m_metadata;
    DSI::DSIColumnMetadata* m_columnMetadata;
    bool m_containsParameter;
    int64_t m_refCount;
    ETValueExpr* m_executionNode;
};

} // namespace SQLEngine
} // namespace Orvel
