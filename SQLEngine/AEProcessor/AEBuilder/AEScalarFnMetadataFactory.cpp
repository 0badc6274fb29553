#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"

namespace Orvel {
namespace SQLEngine {

void AEScalarFnMetadataFactory::MakeResultMetadata(DSIExtDataEngineContext*,
                                                   const Support::orvel_wstring& name, ScalarFnId,
                                                   AEValueList*, Support::AutoPtr<Support::SqlTypeMetadata>&,
                                                   Support::AutoPtr<DSI::DSIColumnMetadata>&,
                                                   Support::AutoVector<Support::SqlTypeMetadata>&)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidScalarFnName), {name});
}

void AEScalarFnMetadataFactory::CheckArguments(DSIExtDataEngineContext*, const Support::orvel_wstring& name,
                                               ScalarFnId, AEValueList*)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidScalarFnName), {name});
}

} // namespace SQLEngine
} // namespace Orvel
