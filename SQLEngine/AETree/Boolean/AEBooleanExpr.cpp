/*
 * Keeps the state common to all conditions: two owned metadata records, the pushed-down and
 * kept-rows flags, and a link to an execution node that is not owned. Predicates fill the records
 * through the setters, which take ownership, and the destructor frees them. Copying duplicates the
 * records, so original and copy can be changed or deleted independently.
 */
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Boolean/AEBooleanExpr.cpp";
} // namespace

AEBooleanExpr::AEBooleanExpr(const AEBooleanExpr& other)
    : AENode(other), m_isPushedDown(other.m_isPushedDown), m_keepsRowsItRaisesOn(other.m_keepsRowsItRaisesOn),
      m_executionNode(nullptr)
{
    // Both copies stay in AutoPtrs until both exist. If the second allocation throws, the
    // destructor of this class does not run, and the first copy would leak if it were already a
    // raw member.
    AutoPtr<SqlTypeMetadata> metadata((nullptr == other.m_metadata) ? nullptr
                                                                    : new SqlTypeMetadata(*other.m_metadata));
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata(
        (nullptr == other.m_columnMetadata) ? nullptr : new DSI::DSIColumnMetadata(*other.m_columnMetadata));
    m_metadata = metadata.Detach();
    m_columnMetadata = columnMetadata.Detach();
}

// The base test must stand first, because the cast is valid once the types are known to match. The
// pushed-down flag is not compared here.
bool AEBooleanExpr::IsEqual(const AENode* other) const
{
    // Equal nodes are of one type: the other is a boolean expression too.
    return AENode::IsEqual(other) &&
           (m_keepsRowsItRaisesOn == static_cast<const AEBooleanExpr*>(other)->m_keepsRowsItRaisesOn);
}

// The execution node is left alone: this class just refers to it.
AEBooleanExpr::~AEBooleanExpr()
{
    delete m_columnMetadata;
    delete m_metadata;
}

bool AEBooleanExpr::IsBinaryBooleanExpr() const
{
    return false;
}

bool AEBooleanExpr::IsPredicate() const
{
    return false;
}

void AEBooleanExpr::SetMetadata(SqlTypeMetadata* metadata)
{
    // Without this test, setting the record already held would delete it and keep a dangling
    // pointer.
    if (metadata != m_metadata)
    {
        delete m_metadata;
        m_metadata = metadata;
    }
}

SqlTypeMetadata* AEBooleanExpr::GetMetadata()
{
    return m_metadata;
}

void AEBooleanExpr::SetColumnMetadata(DSI::DSIColumnMetadata* metadata)
{
    // The same guard against deleting the record that is being set.
    if (metadata != m_columnMetadata)
    {
        delete m_columnMetadata;
        m_columnMetadata = metadata;
    }
}

const DSI::DSIColumnMetadata* AEBooleanExpr::GetColumnMetadata() const
{
    return m_columnMetadata;
}

DSI::DSIColumnMetadata* AEBooleanExpr::GetColumnMetadata()
{
    return m_columnMetadata;
}

void AEBooleanExpr::MarkPushedDown()
{
    const AENodeType type = GetNodeType();
    // Predicates skip the descent, so conditions inside a sub-query operand stay unmarked. For NOT
    // (p AND q) the marks fall on p, q, the AND and then the NOT.
    if ((AE_NT_AND == type) || (AE_NT_OR == type) || (AE_NT_NOT == type))
    {
        for (uint64_t i = 0; i < GetNumChildren(); ++i)
        {
            AENode* child = GetChild(i);
            if ((nullptr != child) && child->IsBooleanExpr())
            {
                child->GetAsBooleanExpr()->MarkPushedDown();
            }
        }
    }
    SetIsPushedDown(true);
}

void AEBooleanExpr::SetIsPushedDown(bool isPushedDown)
{
    m_isPushedDown = isPushedDown;
}

bool AEBooleanExpr::IsPushedDown() const
{
    return m_isPushedDown;
}

// The base versions of the downcasts. A class that answers to one of them overrides it with
// AE_ANSWER_DOWNCAST, so callers test the node type before they ask.
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AEBinaryBooleanExpr, GetAsBinaryBooleanExpr, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AEAnd, GetAsAnd, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AEBooleanTrue, GetAsBooleanTrue, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AEComparison, GetAsComparison, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AEExistsPredicate, GetAsExistsPredicate, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AEInPredicate, GetAsInPredicate, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AELikePredicate, GetAsLikePredicate, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AENot, GetAsNot, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AENullPredicate, GetAsNullPredicate, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AEOr, GetAsOr, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEBooleanExpr, AEQuantifiedComparison, GetAsQuantifiedComparison, SOURCE_UNIT)

} // namespace SQLEngine
} // namespace Orvel
