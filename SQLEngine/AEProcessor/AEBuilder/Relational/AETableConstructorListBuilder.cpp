/*
 * Turns the rows of a VALUES list into one relational expression. One AERowValueListBuilder builds
 * the rows in turn; each row is checked against the width of the first and wrapped in an
 * AETableConstructor. Neighbouring expressions are then paired under AEUnion nodes until a single
 * tree is left. m_result is set only at the very end, so a row that fails leaves no partial tree
 * behind.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableConstructorListBuilder.h"

#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AETableConstructorListBuilder.cpp";

} // namespace

AETableConstructorListBuilder::AETableConstructorListBuilder(AEQueryScope* scope)
    : AEBuilderBaseT(RequireScope(scope, "AETableConstructorListBuilder"))
{}

void AETableConstructorListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    const uint64_t rowCount = node->GetChildCount();
    // The last statement takes level.front(), which needs at least one row.
    if (0 == rowCount)
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    std::vector<AutoPtr<AERelationalExpr>> level;
    level.reserve(rowCount);
    AERowValueListBuilder rowBuilder(m_queryScope);
    uint64_t width = 0;
    for (uint64_t i = 0; i < rowCount; ++i)
    {
        AutoPtr<AEValueList> row = rowBuilder.Build(node->GetChild(i));
        // Row 0 sets the width: VALUES (1, 2), (3) throws at i = 1, because 1 differs from 2.
        if (0 == i)
        {
            width = row->GetNumChildren();
        }
        else if (row->GetNumChildren() != width)
        {
            // The union would take its columns from the left row alone.
            throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidNumberColumnsSet),
                                      {orvel_wstring(u"VALUES")});
        }
        level.emplace_back(new AETableConstructor(std::move(row)));
    }
    ICoercionHandler* handler =
        m_queryScope->GetDataEngine()->GetContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
    // Five rows shrink the level from 5 to 3 to 2 to 1. A single row skips the loop and stays a
    // bare AETableConstructor.
    while (level.size() > 1)
    {
        std::vector<AutoPtr<AERelationalExpr>> next;
        next.reserve((level.size() + 1) / 2);
        for (size_t i = 0; i + 1 < level.size(); i += 2)
        {
            // The last argument makes it UNION ALL, so equal rows are kept.
            next.emplace_back(new AEUnion(handler, std::move(level[i]), std::move(level[i + 1]), true));
        }
        if (1 == (level.size() % 2))
        {
            // The odd last row joins the next level at its place: the order
            // of the rows is kept.
            next.push_back(std::move(level.back()));
        }
        level.swap(next);
    }
    m_result = std::move(level.front());
}

} // namespace SQLEngine
} // namespace Orvel
