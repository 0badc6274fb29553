#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;

// A GROUP BY list: each key is entered into the scope as a grouping
// expression, and the result list holds the proxy columns that stand for
// them (a repeat merged with an earlier key has none). A key written as a
// 1-based position is the select-list expression at that position, built
// afresh in the GROUP BY clause; the position map records those keys.
class AEGroupListBuilder : public AEBuilderBaseT<AEValueList, Support::AutoPtr<AEValueList>>
{
public:
    // A null scope is "InvalidArgument".
    explicit AEGroupListBuilder(AEQueryScope* scope);

    // Collects the value nodes of the select list's derived columns for
    // positional keys; answers whether the list has a star item (the walk
    // stops there).
    bool CollectSelectListExprs(PSParseNode* selectList);
    void SetHasStar(bool hasStar) noexcept { m_hasStar = hasStar; }

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    // Result-list index of a positional key -> its 0-based select-list position.
    const std::map<uint64_t, uint64_t>& GetPositionMap() const noexcept { return m_positions; }

private:
    // A key that is an integer literal is replaced by the select-list
    // expression it names; position receives it (-1 for other keys).
    Support::SharedPtr<AEValueExpr> ResolvePosition(Support::SharedPtr<AEValueExpr> key, int32_t& position);

    std::vector<PSParseNode*> m_selectListExprs;
    bool m_hasStar;
    std::map<uint64_t, uint64_t> m_positions;
};

} // namespace SQLEngine
} // namespace Orvel
