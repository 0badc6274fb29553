#pragma once

#include <cstdint>
#include <vector>

#include "DSI/Client/DSIMetadataColumn.h"
#include "DSI/Client/DSIMetadataRestrictions.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/IMetadataFilter.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/Variant.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// A statement's data engine: prepares SQL text and answers the catalog
// functions. The statement creates it and keeps it for its life.
class IDataEngine
{
public:
    virtual ~IDataEngine() {}

    // The result of a catalog call, owned by the caller: the table id is the
    // catalog function's number, the arguments its arguments in ODBC order.
    virtual Support::AutoPtr<IResult> MakeNewMetadataResult(int32_t tableId,
                                                            const std::vector<Support::Variant>& arguments,
                                                            const Support::orvel_wstring& patternEscape,
                                                            const Support::orvel_wstring& identifierQuote,
                                                            bool metadataId) = 0;
    // The engine may let the text go as soon as it no longer needs it: a
    // caller that moves its text in holds no copy meanwhile.
    virtual Support::AutoPtr<IQueryExecutor> Prepare(Support::orvel_wstring sqlText) = 0;
    // Called before Prepare on a statement executed directly.
    virtual void SetDirectExecution() = 0;
    // The data store's rows of a catalog table, owned by the caller; null when
    // it has none for that table.
    virtual Support::AutoPtr<DSIMetadataSource>
    MakeNewMetadataTable(int32_t tableId, const DSIMetadataRestrictions& restrictions,
                         const Support::orvel_wstring& patternEscape,
                         const Support::orvel_wstring& identifierQuote, bool metadataId) = 0;
    // Builds the result over a source (which may be null); takes the source
    // and the contents of both vectors.
    virtual Support::AutoPtr<IResult> CreateMetadataResult(int32_t tableId,
                                                           const DSIMetadataRestrictions& restrictions,
                                                           Support::AutoPtr<DSIMetadataSource> source,
                                                           Support::AutoVector<DSIMetadataColumn>& columns,
                                                           Support::AutoVector<IMetadataFilter>& filters) = 0;
    virtual bool IsOdbc3Behavior() = 0;
};

} // namespace DSI
} // namespace Orvel
