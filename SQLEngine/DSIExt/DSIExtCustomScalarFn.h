#pragma once

#include <vector>

#include "SQLEngine/DSIExt/DSIExtInputParameterValue.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class SqlData;
}
namespace SQLEngine {

// A scalar function a data store adds to the engine; shared through SharedPtr.
class DSIExtCustomScalarFn : public Support::SharedObject
{
public:
    ~DSIExtCustomScalarFn() override = default;

    virtual void GetName(Support::orvel_wstring& name) = 0;
    // The argument types the function holds.
    virtual const std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() = 0;
    // The result type, borrowed; may be null.
    virtual Support::SqlTypeMetadata* GetOutputMetadata() = 0;
    // Retypes from the arguments; true when the result type changed.
    virtual bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>& arguments,
                                bool isFirstTime) = 0;
    // Computes the result over the inputs (one per input type, in order);
    // each input reads its argument when the function asks for it. A data
    // store that cannot run the function answers "FuncNotSupported" (HYC00).
    virtual void Execute(std::vector<DSIExtInputParameterValue>& inputs);
    // Copies the last execution's result from the offset, at most maxSize
    // bytes of a character or binary value; true when more remains.
    // "FuncNotSupported" (HYC00) by default.
    virtual bool RetrieveData(Support::SqlData* data, int64_t offset, int64_t maxSize);
};

} // namespace SQLEngine
} // namespace Orvel
