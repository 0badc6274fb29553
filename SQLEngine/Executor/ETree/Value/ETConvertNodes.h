#pragma once

#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support
namespace SQLEngine {

// A conversion over the expression, read in the source type and converted
// into whatever type its requester asks for; warnings go to the listener.
Support::SharedPtr<ETValueExpr> CreateConvertNode(Support::SqlTypeMetadata* sourceType,
                                                  Support::SharedPtr<ETValueExpr> expression,
                                                  Support::IWarningListener* listener);

// A one-column relation whose column is converted from the column type into
// the reader's; takes the relation over.
Support::AutoPtr<ETRelationalExpr> CreateRelationalConvertNode(Support::SqlTypeMetadata* columnType,
                                                               Support::AutoPtr<ETRelationalExpr> relation,
                                                               Support::IWarningListener* listener);

} // namespace SQLEngine
} // namespace Orvel
