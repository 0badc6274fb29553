#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IMetadataFilter.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/Variant.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// Turns the arguments of a catalog call into its row filters: one filter per
// argument that restricts rows, its kind chosen by the metadata-id switch
// and the argument's role.
class DSIMetadataFilterFactory
{
public:
    // Appends the filters in argument order. Throws DSIException
    // "InvalidMetadataTableID" for an id outside 0 to 14; a numeric argument
    // that is not a number fails as the text-to-number conversion fails.
    static void MakeFilters(const std::vector<Support::Variant>& arguments, int32_t tableId,
                            const Support::orvel_wstring& patternEscape,
                            const Support::orvel_wstring& identifierQuote, bool metadataId,
                            bool odbc3Behaviour, Support::AutoVector<IMetadataFilter>& filters);
};

} // namespace DSI
} // namespace Orvel
