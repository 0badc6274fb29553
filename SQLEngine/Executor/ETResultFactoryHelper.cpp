/*
 * Picks the result factory for a statement by visiting its top node. MakeResultFactory reads two
 * connection properties, lets the statement accept an ETResultFactoryHelper and takes the factory
 * the visit left in m_factory. Queries and procedure calls have visits of their own, seven kinds
 * of statement throw, and whatever reaches DefaultVisit is answered with row counts. The visit has
 * to run before TakeFactory, because nothing else fills m_factory.
 */
#include "SQLEngine/Executor/ETResultFactoryHelper.h"

#include <string>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/Executor/ETProcedureResultFactory.h"
#include "SQLEngine/Executor/ETResultSetFactory.h"
#include "SQLEngine/Executor/ETRowCountResultFactory.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETResultFactoryHelper.cpp";
// 2: one row count for all parameter sets (default 1: one per set).
constexpr int32_t CONNECTION_PROPERTY_ROW_COUNTS = 95;
// 2: the results of a batch's SELECTs come as one (default 3).
constexpr int32_t CONNECTION_PROPERTY_BATCHED_SELECTS = 149;
// Both properties use the same number for the behaviour that has to be asked for, so one test
// serves them.
constexpr uint32_t PROPERTY_VALUE_ASKED = 2;

// A property that is absent counts as not asked, as does any value other than 2: the defaults 1
// and 3 both give false.
bool IsPropertyAsked(DSIExtDataEngineContext* context, int32_t propertyId)
{
    AttributeData* value = context->GetConnectionProperty(propertyId);
    return (nullptr != value) && (PROPERTY_VALUE_ASKED == value->GetUInt32Value());
}

} // namespace

ETResultFactoryHelper::ETResultFactoryHelper(DSIExtExecutorContext* context, bool isCumulativeRowCounts,
                                             bool isBatchedSelects)
    : m_context(context), m_isCumulativeRowCounts(isCumulativeRowCounts), m_isBatchedSelects(isBatchedSelects)
{}

void ETResultFactoryHelper::VisitQuery(AEQuery* node)
{
    m_factory.Reset(new ETResultSetFactory(node, m_context, m_isCumulativeRowCounts, m_isBatchedSelects));
}

void ETResultFactoryHelper::VisitProcedureCall(AEProcedureCall* node)
{
    m_factory.Reset(
        new ETProcedureResultFactory(node, m_context, m_isCumulativeRowCounts, m_isBatchedSelects));
}

// Throws instead of leaving the node to DefaultVisit, which would build a row count factory for
// it. The same holds for the six visits that follow.
void ETResultFactoryHelper::VisitAlterTable(AEAlterTable*)
{
    throw SEInvalidOperationException("VisitAlterTable", SOURCE_UNIT, __LINE__);
}

void ETResultFactoryHelper::VisitCreateView(AECreateView*)
{
    throw SEInvalidOperationException("VisitCreateView", SOURCE_UNIT, __LINE__);
}

void ETResultFactoryHelper::VisitDropView(AEDropView*)
{
    throw SEInvalidOperationException("VisitDropView", SOURCE_UNIT, __LINE__);
}

void ETResultFactoryHelper::VisitGrant(AEGrant*)
{
    throw SEInvalidOperationException("VisitGrant", SOURCE_UNIT, __LINE__);
}

void ETResultFactoryHelper::VisitRevoke(AERevoke*)
{
    throw SEInvalidOperationException("VisitRevoke", SOURCE_UNIT, __LINE__);
}

void ETResultFactoryHelper::VisitSetCatalog(AESetCatalog*)
{
    throw SEInvalidOperationException("VisitSetCatalog", SOURCE_UNIT, __LINE__);
}

void ETResultFactoryHelper::VisitSetSchema(AESetSchema*)
{
    throw SEInvalidOperationException("VisitSetSchema", SOURCE_UNIT, __LINE__);
}

// Expects a statement node, since the row count factory is built from its statement view. A new
// kind of statement without a visit of its own would end up here and be treated as one that counts
// rows.
void ETResultFactoryHelper::DefaultVisit(AENode* node)
{
    m_factory.Reset(new ETRowCountResultFactory(node->GetAsStatement(), m_context, m_isCumulativeRowCounts,
                                                m_isBatchedSelects));
}

AutoPtr<ETResultFactory> MakeResultFactory(AEStatement* statement, DSIExtExecutorContext* context)
{
    if ((nullptr == statement) || (nullptr == context))
    {
        throw SEInvalidArgumentException("MakeResultFactory", SOURCE_UNIT, __LINE__);
    }
    DSIExtDataEngineContext* dataEngineContext = context->GetDataEngineContext();
    // The flags are only stored by the helper and passed on to the factory; ETResultFactory's
    // constructor raises "InvalidArgument" when it receives the batched one. A refused kind of
    // statement throws from its visit whatever the two properties say.
    ETResultFactoryHelper helper(context, IsPropertyAsked(dataEngineContext, CONNECTION_PROPERTY_ROW_COUNTS),
                                 IsPropertyAsked(dataEngineContext, CONNECTION_PROPERTY_BATCHED_SELECTS));
    statement->Accept(&helper);
    AutoPtr<ETResultFactory> factory = helper.TakeFactory();
    // Each visit here either sets a factory or throws, so a null means that the statement's Accept
    // reached none of them.
    if (factory.IsNull())
    {
        throw SELogicErrorException(
            {orvel_wstring::FromAscii(SOURCE_UNIT), orvel_wstring::FromAscii(std::to_string(__LINE__))});
    }
    return factory;
}

} // namespace SQLEngine
} // namespace Orvel
