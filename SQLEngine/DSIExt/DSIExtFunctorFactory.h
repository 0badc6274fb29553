#pragma once

#include "SQLEngine/DSIExt/IFunctorFactory.h"

namespace Orvel {
namespace SQLEngine {

// The default factory: no functor of the data store's own, so the engine's
// functors evaluate every operator.
class DSIExtFunctorFactory : public IFunctorFactory
{
public:
    Support::AutoPtr<IBinaryArithmeticFunctor> CreateBinaryArithmeticFunctor(int32_t,
                                                                            Support::SqlTypeMetadata*) override
    {
        return Support::AutoPtr<IBinaryArithmeticFunctor>();
    }
    Support::AutoPtr<IComparisonFunctor> CreateComparisonFunctor(int32_t, Support::SqlTypeMetadata*,
                                                                 Support::SharedPtr<DSI::ICollation>&) override
    {
        return Support::AutoPtr<IComparisonFunctor>();
    }
    Support::AutoPtr<IUnaryArithmeticFunctor> CreateUnaryArithmeticFunctor(Support::SqlTypeMetadata*) override
    {
        return Support::AutoPtr<IUnaryArithmeticFunctor>();
    }
};

} // namespace SQLEngine
} // namespace Orvel
