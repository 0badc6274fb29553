#pragma once

#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;

// An ORDER BY list: one sort key per entry (the result list) and one
// AESortSpec per key. A key that names a select-list column by its name
// or alias, or by its 1-based position, sorts by that column; any other key
// is an expression over the FROM tables whose column number is
// NOT_IN_SELECT_LIST until the query-block builder places it.
class AESortKeyListBuilder : public AEBuilderBaseT<AEValueList, Support::AutoPtr<AEValueList>>
{
public:
    // The column number of a key that is not (yet) a select-list column.
    static constexpr uint16_t NOT_IN_SELECT_LIST = 0xFFFF;

    // The select list is not owned.
    AESortKeyListBuilder(AEQueryScope* scope, AEValueList* selectList);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    // The sort keys of the last build; a second call is
    // "InvalidOperation".
    Support::AutoPtr<std::vector<AESortSpec>> TakeSortSpecs();

private:
    // The 0-based select-list position of the column a reference names, or
    // -1; "InvalidOrderByColumn" for an unsortable item, "NonUniqueColRef"
    // for several.
    int32_t FindSelectListColumn(PSParseNode* reference);
    // The column number of an integer-literal key.
    uint16_t GetSortPosition(AEValueExpr* key);
    static bool IsAscending(PSParseNode* ordering);

    Support::AutoPtr<std::vector<AESortSpec>> m_sortSpecs;
    AEValueList* m_selectList;
};

} // namespace SQLEngine
} // namespace Orvel
