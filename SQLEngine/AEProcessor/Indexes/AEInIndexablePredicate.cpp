/*
 * Gathers the values a column may equal into one IN predicate, either by reading them off an IN
 * node or by taking a vector the caller has already collected.
 */
#include "SQLEngine/AEProcessor/Indexes/AEInIndexablePredicate.h"

#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/Indexes/AEInIndexablePredicate.cpp";
} // namespace

AEInIndexablePredicate::AEInIndexablePredicate(AEInPredicate* source, AETable* table, uint16_t column)
    : AEIndexablePredicate(AE_INDEX_IN, source, table, column)
{
    AENode* list = source->GetRightOperand();
    // The operand must already be a value list node; a sub-query, for one, has no elements to
    // copy.
    if ((nullptr == list) || (AE_NT_VALUE_LIST != list->GetNodeType()))
    {
        throw SEInvalidArgumentException("AEInIndexablePredicate", SOURCE_UNIT, __LINE__);
    }
    for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
    {
        m_values.push_back(list->GetChild(i)->GetAsValueExpr());
    }
}

AEInIndexablePredicate::AEInIndexablePredicate(AEBooleanExpr* source, AETable* table, uint16_t column,
                                               std::vector<AEValueExpr*> values)
    : AEIndexablePredicate(AE_INDEX_IN, source, table, column), m_values(std::move(values))
{
    // Tests the member, not the parameter: the parameter was moved from in the initializer list
    // and no longer holds the values.
    if (m_values.empty())
    {
        throw SEInvalidArgumentException("AEInIndexablePredicate", SOURCE_UNIT, __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
