/*
 * Keeps statement trees in an owning list and lends them out by index, refusing null statements
 * and indexes past the end.
 */
#include "SQLEngine/AETree/Statement/AEStatements.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Statement/AEStatements.cpp";
} // namespace

void AEStatements::AddStatement(Support::AutoPtr<AEStatement> statement)
{
    if (statement.IsNull())
    {
        AENode::RaiseInvalidArgument("AddStatement", SOURCE_UNIT, __LINE__);
    }
    m_statements.push_back(statement.Get());
    // Let go only after the push, so until then the AutoPtr still owns the statement.
    statement.Detach();
}

AEStatement* AEStatements::GetStatement(uint64_t index) const
{
    if (index >= m_statements.size())
    {
        AENode::RaiseInvalidArgument("GetStatement", SOURCE_UNIT, __LINE__);
    }
    return m_statements[index];
}

} // namespace SQLEngine
} // namespace Orvel
