#include "SQLEngine/Executor/Materializer/ETTableMaterializer.h"

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETTableMaterializer.cpp";

// Engine properties read here.
constexpr int32_t CACHE_NULL_SUPPLYING_TABLES = 2;
constexpr int32_t TRY_INDEX_ACCESS = 9;

} // namespace

ETTableMaterializer::ETTableMaterializer(ETOrvelMaterializer* materializer) : m_materializer(materializer)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETTableMaterializer", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<ETRelationalExpr> ETTableMaterializer::Materialize(AETable* table, IPushDownContainer* container)
{
    if (nullptr == table)
    {
        ETNode::RaiseInvalidArgument("Materialize", SOURCE_UNIT, __LINE__);
    }
    AutoPtr<ETRelationalExpr> result;
    if (table->IsOuterJoinNullable() && m_materializer->IsEnginePropertySet(CACHE_NULL_SUPPLYING_TABLES))
    {
        result = AutoPtr<ETRelationalExpr>(new ETCachedTable(table->GetTable(), table->IsOuterJoinOperand()));
    }
    else
    {
        if (m_materializer->IsEnginePropertySet(TRY_INDEX_ACCESS))
        {
            result = MaterializeTable(table, container);
        }
        if (result.IsNull())
        {
            result = AutoPtr<ETRelationalExpr>(new ETTable(table->GetTable(), table->IsOuterJoinOperand()));
        }
    }
    table->SetExecutionNode(result.Get());
    return result;
}

AutoPtr<ETRelationalExpr> ETTableMaterializer::MaterializeTable(AETable*, IPushDownContainer*)
{
    return AutoPtr<ETRelationalExpr>();
}

} // namespace SQLEngine
} // namespace Orvel
