/*
 * Makes conversion nodes over a value or a relation and returns them as base-class pointers, so
 * that callers need only the forward declarations in the header and not the concrete node types;
 * the operand moves into the new node.
 */
#include "SQLEngine/Executor/ETree/Value/ETConvertNodes.h"

#include "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"

namespace Orvel {
namespace SQLEngine {

Support::SharedPtr<ETValueExpr> CreateConvertNode(Support::SqlTypeMetadata* sourceType,
                                                  Support::SharedPtr<ETValueExpr> expression,
                                                  Support::IWarningListener* listener)
{
    return Support::SharedPtr<ETValueExpr>(new ETConvert(sourceType, std::move(expression), listener));
}

Support::AutoPtr<ETRelationalExpr> CreateRelationalConvertNode(Support::SqlTypeMetadata* columnType,
                                                               Support::AutoPtr<ETRelationalExpr> relation,
                                                               Support::IWarningListener* listener)
{
    // The braces form a list with one type, which is why the relation is expected to have one
    // column.
    return Support::AutoPtr<ETRelationalExpr>(
        new ETRelationalConvert(std::move(relation), {columnType}, listener));
}

} // namespace SQLEngine
} // namespace Orvel
