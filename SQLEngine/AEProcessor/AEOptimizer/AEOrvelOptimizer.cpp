/*
 * Runs the optimizer stages over one statement in a fixed order, each working in place on the tree
 * the one before it left. Reordering and filter optimization depend on the statement being a query
 * and on an engine property, pass-down on a handler factory, and the nullability update on another
 * property. After each of the first three, the tree may be written to a log, as chosen by a bit
 * mask read once at the start. The log object is shared by those stages and lives until Optimize
 * returns.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AEOrvelOptimizer.h"

#include <string>

#include "SQLEngine/AEProcessor/AEOptimizer/AEFilterOptimizer.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownOpOptimizer.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEReorderer.h"
#include "SQLEngine/AETree/AEGraphVizLogVisitor.h"
#include "SQLEngine/AETree/AETreeLog.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"
#include "Support/AutoPtr.h"
#include "Support/DiskFile.h"
#include "Support/OrvelSettingReader.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

constexpr int32_t ENGINE_PROPERTY_OUTER_JOIN_NULLABILITY = 2;
constexpr int32_t ENGINE_PROPERTY_REORDER_AND_FILTER = 3;
constexpr int32_t ENGINE_PROPERTY_AE_TREE_LOG = 4;

// Bits of the tree-log mask written here (0x1 is the prepare-time tree).
constexpr uint32_t AE_TREE_LOG_POST_REORDER = 0x2;
constexpr uint32_t AE_TREE_LOG_POST_OPTIMIZE = 0x4;
constexpr uint32_t AE_TREE_LOG_POST_PASSDOWN = 0x8;
constexpr uint32_t AE_TREE_LOG_GRAPHVIZ = 0x10;

// The rule after a stage word in the banner line.
constexpr size_t TREE_LOG_RULE_LENGTH = 58;

// The reorderer lives only for this call, so nothing it gathers is carried into the filter stage.
void RunReorderStage(AEStatement* statement)
{
    AEReorderer reorderer;
    reorderer.Optimize(statement);
}

void RunFilterStage(AEStatement* statement, DSIExtDataEngineContext* context,
                    DSIExtPassdownInformation* passdownInformation)
{
    AEFilterOptimizer optimizer(context, passdownInformation);
    optimizer.Optimize(statement);
}

} // namespace

AEOrvelOptimizer::AEOrvelOptimizer(DSIExtOperationHandlerFactory* handlerFactory,
                                   DSIExtPassdownInformation* passdownInformation,
                                   DSIExtDataEngineContext* context, uint64_t parameterSetCount)
    : m_handlerFactory(handlerFactory), m_passdownInformation(passdownInformation), m_context(context),
      m_parameterSetCount(parameterSetCount)
{}

void AEOrvelOptimizer::Optimize(AEStatement* statement)
{
    const uint32_t logMask = m_context->GetEngineProperty(ENGINE_PROPERTY_AE_TREE_LOG)->GetUInt32Value();
    AutoPtr<AETreeLog> log;
    if (0 != logMask)
    {
        // With a zero mask no log object is made; the pointer stays null and LogStage returns at
        // once for every stage.
        log.Reset(new AETreeLog(orvel_wstring(u"AETree.log")));
    }
    // Property 3 is read for queries only: other statements never fail on it.
    if ((AE_NT_QUERY == statement->GetNodeType()) &&
        DSIExtDataEngineContext::IsExactlyYes(
            m_context->GetEngineProperty(ENGINE_PROPERTY_REORDER_AND_FILTER)))
    {
        RunReorderStage(statement);
        LogStage(log.Get(), logMask, AE_TREE_LOG_POST_REORDER, "Post-ReOrder", u"AETreePostReOrder.dot",
                 statement);
        RunFilterStage(statement, m_context, m_passdownInformation);
        LogStage(log.Get(), logMask, AE_TREE_LOG_POST_OPTIMIZE, "Post-Optimize", u"AETreePostOptimize.dot",
                 statement);
    }
    if (nullptr != m_handlerFactory)
    {
        // The parameter-set count is given to the factory before the pass-down stage starts,
        // because that stage asks this same factory for its handlers.
        m_handlerFactory->SetPassdownContext(static_cast<int64_t>(m_parameterSetCount));
        AEPassdownOpOptimizer passdown(m_handlerFactory);
        passdown.Optimize(statement);
        LogStage(log.Get(), logMask, AE_TREE_LOG_POST_PASSDOWN, "Post-Passdown", u"AETreePostPassdown.dot",
                 statement);
    }
    // Applies to any statement type and comes last, so it visits the nodes the earlier stages put
    // into the tree rather than those they replaced.
    if (DSIExtDataEngineContext::IsExactlyYes(
            m_context->GetEngineProperty(ENGINE_PROPERTY_OUTER_JOIN_NULLABILITY)))
    {
        UpdateOuterJoinNullability(statement);
    }
}

void AEOrvelOptimizer::LogStage(AETreeLog* log, uint32_t logMask, uint32_t stageBit, const char* stageWord,
                                const char16_t* graphVizFileName, AEStatement* statement)
{
    // The GraphViz bit has no effect without a stage bit. Mask 0x12 is 0x10 + 0x2: the tree after
    // reordering goes to the log and to its GraphViz file, and the other stages write nothing.
    // Mask 0x10 alone makes the log object, but every stage returns here.
    if ((nullptr == log) || (0 == (logMask & stageBit)))
    {
        return;
    }
    // The line is the stage word, a space and 58 equals signs. The temporary string lives until
    // the call ends, so the pointer from c_str stays valid while the text is formatted.
    log->LogTrace("Orvel::SQLEngine", "AEOrvelOptimizer", "Optimize", "%s %s", stageWord,
                  std::string(TREE_LOG_RULE_LENGTH, '=').c_str());
    log->LogTree(statement);
    if (0 != (logMask & AE_TREE_LOG_GRAPHVIZ))
    {
        DiskFile file(orvel_wstring(OrvelSettingReader::GetLogPath()) + graphVizFileName, FILE_MODE_WRITE);
        AEGraphVizLogVisitor::WriteTree(&file, statement);
    }
}

void AEOrvelOptimizer::UpdateOuterJoinNullability(AEStatement* statement)
{
    // Starts at the statement, so relational nodes inside sub-queries are updated as well as those
    // of the main query.
    AETreeWalker walker(statement);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (node->IsRelationalExpr())
        {
            node->GetAsRelationalExpr()->UpdateOuterJoinNullability();
        }
    }
}

} // namespace SQLEngine
} // namespace Orvel
