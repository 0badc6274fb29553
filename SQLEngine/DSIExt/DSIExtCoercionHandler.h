/*
 * Answers questions about result types and result columns through two groups of overrides. The Get
 * methods take operand types and hand back a result type in an AutoPtr, so the caller owns
 * whatever comes back. The Update methods take column records by pointer and could change them in
 * place, but here their bodies are empty. The class adds no fields, so no call affects a later one
 * and the methods can be called in any order.
 */
#pragma once

#include "SQLEngine/DSIExt/ICoercionHandler.h"

namespace Orvel {
namespace SQLEngine {

// The default coercion handler: the data store adds no rule of its own, so
// every type operation answers null and every column operation leaves the
// record as it is.
class DSIExtCoercionHandler : public ICoercionHandler
{
public:
    Support::AutoPtr<Support::SqlTypeMetadata> GetComparisonResultMetadata(Support::SqlTypeMetadata*,
                                                                           Support::SqlTypeMetadata*,
                                                                           uint64_t, uint64_t) override;
    // IN compares one operand with a list, so the list's types come as a vector beside the single
    // left type, and the numeric arguments follow the same split. This operation has no Update
    // counterpart in the class.
    Support::AutoPtr<Support::SqlTypeMetadata>
    GetInPredicateResultMetadata(Support::SqlTypeMetadata*, const std::vector<Support::SqlTypeMetadata*>&,
                                 uint64_t, const std::vector<uint64_t>&) override;
    Support::AutoPtr<Support::SqlTypeMetadata>
    GetLikeResultMetadata(Support::SqlTypeMetadata*, Support::SqlTypeMetadata*, uint64_t, uint64_t) override;
    // Takes four column records where the other Update methods take three. None of them is read,
    // so a null pointer makes no difference here.
    void UpdateLikeColumnMetadata(DSI::DSIColumnMetadata*, DSI::DSIColumnMetadata*, DSI::DSIColumnMetadata*,
                                  DSI::DSIColumnMetadata*) override
    {}
    // Divide, subtract, multiply and add share one shape: a type step over two operand types and
    // two numbers, and a column step over three column records.
    Support::AutoPtr<Support::SqlTypeMetadata> GetDivideResultMetadata(Support::SqlTypeMetadata*,
                                                                       Support::SqlTypeMetadata*, uint64_t,
                                                                       uint64_t) override;
    void UpdateDivideColumnMetadata(DSI::DSIColumnMetadata*, DSI::DSIColumnMetadata*,
                                    DSI::DSIColumnMetadata*) override
    {}
    Support::AutoPtr<Support::SqlTypeMetadata> GetSubtractResultMetadata(Support::SqlTypeMetadata*,
                                                                         Support::SqlTypeMetadata*, uint64_t,
                                                                         uint64_t) override;
    void UpdateSubtractColumnMetadata(DSI::DSIColumnMetadata*, DSI::DSIColumnMetadata*,
                                      DSI::DSIColumnMetadata*) override
    {}
    Support::AutoPtr<Support::SqlTypeMetadata> GetMultiplyResultMetadata(Support::SqlTypeMetadata*,
                                                                         Support::SqlTypeMetadata*, uint64_t,
                                                                         uint64_t) override;
    void UpdateMultiplyColumnMetadata(DSI::DSIColumnMetadata*, DSI::DSIColumnMetadata*,
                                      DSI::DSIColumnMetadata*) override
    {}
    Support::AutoPtr<Support::SqlTypeMetadata>
    GetAddResultMetadata(Support::SqlTypeMetadata*, Support::SqlTypeMetadata*, uint64_t, uint64_t) override;
    void UpdateAddColumnMetadata(DSI::DSIColumnMetadata*, DSI::DSIColumnMetadata*,
                                 DSI::DSIColumnMetadata*) override
    {}
    Support::AutoPtr<Support::SqlTypeMetadata>
    GetUnionResultMetadata(Support::SqlTypeMetadata*, Support::SqlTypeMetadata*, uint64_t, uint64_t) override;
    void UpdateUnionColumnMetadata(DSI::DSIColumnMetadata*, DSI::DSIColumnMetadata*,
                                   DSI::DSIColumnMetadata*) override
    {}
    // Like the IN operation, this one has a type step but no column step to go with it.
    Support::AutoPtr<Support::SqlTypeMetadata> GetCustomResultMetadata(Support::SqlTypeMetadata*,
                                                                       Support::SqlTypeMetadata*, uint64_t,
                                                                       uint64_t) override;
    // Counterpart of GetComparisonResultMetadata, which stands first in the class. The override
    // keyword ties the signature to ICoercionHandler: if the interface changes its parameters, the
    // build fails here instead of leaving a stray overload.
    void UpdateComparisonColumnMetadata(DSI::DSIColumnMetadata*, DSI::DSIColumnMetadata*,
                                        DSI::DSIColumnMetadata*) override
    {}
};

} // namespace SQLEngine
} // namespace Orvel
