#pragma once

#include <cstdint>

#include "DSI/ICollation.h"
#include "SQLEngine/Executor/ETree/Boolean/IComparisonFunctor.h"
#include "SQLEngine/Executor/ETree/Value/IBinaryArithmeticFunctor.h"
#include "SQLEngine/Executor/ETree/Value/IUnaryArithmeticFunctor.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// A data store's own functors for operators on its types; the materializer
// asks before it builds the engine's. Each answer is owned by the caller; an
// empty pointer means "use the engine's own".
class IFunctorFactory
{
public:
    virtual ~IFunctorFactory() = default;

    // Arithmetic of the operator (0 addition, 1 subtraction, 2 multiplication,
    // 3 division) with the result's type.
    virtual Support::AutoPtr<IBinaryArithmeticFunctor>
    CreateBinaryArithmeticFunctor(int32_t operatorCode, Support::SqlTypeMetadata* resultMetadata) = 0;
    // A comparison of the operator (SEComparisonType codes) on values of the
    // type under the collation.
    virtual Support::AutoPtr<IComparisonFunctor>
    CreateComparisonFunctor(int32_t operatorCode, Support::SqlTypeMetadata* metadata,
                            Support::SharedPtr<DSI::ICollation>& collation) = 0;
    // Negation with the result's type.
    virtual Support::AutoPtr<IUnaryArithmeticFunctor>
    CreateUnaryArithmeticFunctor(Support::SqlTypeMetadata* resultMetadata) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
