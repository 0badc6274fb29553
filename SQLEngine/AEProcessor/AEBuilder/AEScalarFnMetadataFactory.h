#pragma once

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEValueList;
class DSIExtDataEngineContext;

// The typing rules of the built-in scalar functions.
//
// Interim form: the interface only; the per-function rules come with the
// scalar-function metadata. Until then every function is unknown
// ("InvalidScalarFnName" with the function's name).
class AEScalarFnMetadataFactory
{
public:
    // A new result type, optional column metadata and the metadata expected
    // of each argument.
    static void MakeResultMetadata(DSIExtDataEngineContext* context, const Support::orvel_wstring& name,
                                   ScalarFnId id, AEValueList* arguments,
                                   Support::AutoPtr<Support::SqlTypeMetadata>& resultMetadata,
                                   Support::AutoPtr<DSI::DSIColumnMetadata>& columnMetadata,
                                   Support::AutoVector<Support::SqlTypeMetadata>& argumentMetadata);
    // The function's argument errors (counts, types, literal domains).
    static void CheckArguments(DSIExtDataEngineContext* context, const Support::orvel_wstring& name,
                               ScalarFnId id, AEValueList* arguments);
};

} // namespace SQLEngine
} // namespace Orvel
