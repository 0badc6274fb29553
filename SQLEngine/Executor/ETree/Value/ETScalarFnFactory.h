#pragma once

#include <vector>

#include "SQLEngine/AETree/SEUtils.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEScalarFn;
class DSIExtDataEngineContext;
class ETValueExpr;
class ETValueList;

// Makes the execution node of a built-in scalar function from its id and
// the types its typing rules gave: the class by id, the instance of a
// type-generic class by the result's or an argument's type. No state.
class ETScalarFnFactory
{
public:
    // What the choice of node reads of a call.
    struct ScalarFnFacts
    {
        ScalarFnId m_id = 0;
        Support::SqlTypeMetadata* m_resultMetadata = nullptr;
        // The type expected of each argument, in argument order.
        std::vector<Support::SqlTypeMetadata*> m_argumentMetadata;
        // LENGTH: the first argument's own type (not the expected one).
        Support::SqlTypeMetadata* m_firstArgumentType = nullptr;
        // EXTRACT: the field keyword as written.
        Support::orvel_wstring m_extractKeyword;
    };

    // The node of the call over its materialized arguments (in argument
    // order, each already of its expected type), with a share count of
    // zero, owned by the caller; it takes the list. The functions without
    // arguments drop the list. Only DATABASE and USER read the context.
    // Failures leave nothing made and the list deleted: an id outside 0 to
    // 75 is "InvalidArgument", CONVERT and CAST (which the materializer
    // turns into conversions) "LogicError", a type a function has no
    // instance for "InvalidSqlDataType" naming the type, an EXTRACT field
    // that an interval type lacks "InvalidExtractType".
    static ETValueExpr* MakeNewScalarFn(AEScalarFn* node, DSIExtDataEngineContext* context,
                                        Support::AutoPtr<ETValueList> arguments);

    // The same from the facts of a call.
    static ETValueExpr* MakeNewScalarFn(const ScalarFnFacts& facts, DSIExtDataEngineContext* context,
                                        Support::AutoPtr<ETValueList> arguments);
};

} // namespace SQLEngine
} // namespace Orvel
