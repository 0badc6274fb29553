#pragma once

#include <vector>

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// INSERT INTO table [(columns)] VALUES (...) | query. Built, it checks that
// the source has as many columns as there are targets and gives DEFAULT and
// numeric literal values of VALUES rows their target columns' types; its
// validation checks the column types and, the first time, that no target
// column is named twice.
class AEInsert : public AEBinaryExprT<AERowCountStatement, AETable, AERelationalExpr,
                                      Support::AutoPtr<AETable>, Support::AutoPtr<AERelationalExpr>>
{
public:
    // A null column list counts as an empty one (all the table's columns in
    // table order).
    AEInsert(Support::AutoPtr<AETable> table, Support::AutoPtr<AEValueList> columnList,
             Support::AutoPtr<AERelationalExpr> source, DSIExtDataEngineContext* context);
    ~AEInsert() override;

    void Accept(AENodeVisitor* visitor) override;
    // A copy whose column references name its own relational nodes.
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_INSERT; }
    Support::orvel_wstring GetLogString() const override;
    void ValidateSemantics() override;
    AE_ANSWER_DOWNCAST(AEInsert, GetAsInsert)

    // 3 with target columns named, else 2.
    uint64_t GetNumChildren() const override;
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    // Whether the source reads the target table (computed once).
    bool IsTargetTableInSource();

    AEValueList* GetColumnList() const noexcept { return m_columnList.Get(); }
    // The columns written, in the order of the source's columns.
    uint16_t GetTargetCount() const;
    DSI::IColumn* GetTargetColumn(uint16_t index) const;
    DSIExtDataEngineContext* GetContext() const noexcept { return m_context; }

protected:
    AEInsert(const AEInsert& other);

private:
    using Template = AEBinaryExprT<AERowCountStatement, AETable, AERelationalExpr, Support::AutoPtr<AETable>,
                                   Support::AutoPtr<AERelationalExpr>>;

    void CheckValueCount();
    void ApplyTargetTypes();
    // One VALUES row: DEFAULT items take their target's type, numeric
    // literals a type that suits it; a value of a type the target does not
    // accept (by the SQL types or the data store's word) is refused
    // ("IncompatibleInsertType" naming the column).
    void ApplyTargetTypes(AENode* row, const std::vector<DSI::IColumn*>& targets) const;

    Support::AutoPtr<AEValueList> m_columnList;
    DSIExtDataEngineContext* m_context;
    bool m_isSourceScanned;
    bool m_isTargetInSource;
    bool m_isValidated;
};

} // namespace SQLEngine
} // namespace Orvel
