#pragma once

#include <cstdint>
#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// A data store's hooks into the engine's typing. Each type operation answers
// new metadata for the result (owned by the caller) or null to let the engine
// apply its own rule; each column operation may adjust the result record it
// is given. Sizes are column sizes.
class ICoercionHandler
{
public:
    virtual ~ICoercionHandler() = default;

    // Comparisons and quantified comparisons.
    virtual Support::AutoPtr<Support::SqlTypeMetadata>
    GetComparisonResultMetadata(Support::SqlTypeMetadata* left, Support::SqlTypeMetadata* right,
                                uint64_t leftSize, uint64_t rightSize) = 0;
    virtual Support::AutoPtr<Support::SqlTypeMetadata>
    GetInPredicateResultMetadata(Support::SqlTypeMetadata* left,
                                 const std::vector<Support::SqlTypeMetadata*>& rights, uint64_t leftSize,
                                 const std::vector<uint64_t>& rightSizes) = 0;
    virtual Support::AutoPtr<Support::SqlTypeMetadata> GetLikeResultMetadata(Support::SqlTypeMetadata* left,
                                                                             Support::SqlTypeMetadata* right,
                                                                             uint64_t leftSize,
                                                                             uint64_t rightSize) = 0;
    // The escape record is null without ESCAPE.
    virtual void UpdateLikeColumnMetadata(DSI::DSIColumnMetadata* value, DSI::DSIColumnMetadata* pattern,
                                          DSI::DSIColumnMetadata* escape, DSI::DSIColumnMetadata* result) = 0;
    virtual Support::AutoPtr<Support::SqlTypeMetadata>
    GetDivideResultMetadata(Support::SqlTypeMetadata* left, Support::SqlTypeMetadata* right,
                            uint64_t leftSize, uint64_t rightSize) = 0;
    virtual void UpdateDivideColumnMetadata(DSI::DSIColumnMetadata* left, DSI::DSIColumnMetadata* right,
                                            DSI::DSIColumnMetadata* result) = 0;
    virtual Support::AutoPtr<Support::SqlTypeMetadata>
    GetSubtractResultMetadata(Support::SqlTypeMetadata* left, Support::SqlTypeMetadata* right,
                              uint64_t leftSize, uint64_t rightSize) = 0;
    virtual void UpdateSubtractColumnMetadata(DSI::DSIColumnMetadata* left, DSI::DSIColumnMetadata* right,
                                              DSI::DSIColumnMetadata* result) = 0;
    virtual Support::AutoPtr<Support::SqlTypeMetadata>
    GetMultiplyResultMetadata(Support::SqlTypeMetadata* left, Support::SqlTypeMetadata* right,
                              uint64_t leftSize, uint64_t rightSize) = 0;
    virtual void UpdateMultiplyColumnMetadata(DSI::DSIColumnMetadata* left, DSI::DSIColumnMetadata* right,
                                              DSI::DSIColumnMetadata* result) = 0;
    virtual Support::AutoPtr<Support::SqlTypeMetadata> GetAddResultMetadata(Support::SqlTypeMetadata* left,
                                                                            Support::SqlTypeMetadata* right,
                                                                            uint64_t leftSize,
                                                                            uint64_t rightSize) = 0;
    virtual void UpdateAddColumnMetadata(DSI::DSIColumnMetadata* left, DSI::DSIColumnMetadata* right,
                                         DSI::DSIColumnMetadata* result) = 0;
    // UNION columns and the branches of CASE: the accumulated type with the
    // next one.
    virtual Support::AutoPtr<Support::SqlTypeMetadata>
    GetUnionResultMetadata(Support::SqlTypeMetadata* accumulated, Support::SqlTypeMetadata* next,
                           uint64_t accumulatedSize, uint64_t nextSize) = 0;
    // previous: the accumulated record before the next branch was merged in.
    virtual void UpdateUnionColumnMetadata(DSI::DSIColumnMetadata* previous, DSI::DSIColumnMetadata* next,
                                           DSI::DSIColumnMetadata* accumulated) = 0;
    // Kept for data stores that type further operations; the engine does not
    // call it.
    virtual Support::AutoPtr<Support::SqlTypeMetadata>
    GetCustomResultMetadata(Support::SqlTypeMetadata* left, Support::SqlTypeMetadata* right,
                            uint64_t leftSize, uint64_t rightSize) = 0;
    // Comparisons, quantified comparisons and IN predicates.
    virtual void UpdateComparisonColumnMetadata(DSI::DSIColumnMetadata* left, DSI::DSIColumnMetadata* right,
                                                DSI::DSIColumnMetadata* result) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
