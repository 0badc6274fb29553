/*
 * Reads a table's rows through an index, as the side of a join that is sought again for each outer
 * row or as a plain scan when there is no seek condition generator. Open readies the index and the
 * generator's operands; the first DoMove, or a ResetSeek before it, positions the index, and later
 * moves step through the matching rows. Seek turns the generator's verdict into a new seek, a
 * rewind or an empty result, which DoMove and RetrieveData read from shared flags. With a
 * look-ahead outer, LookAhead also announces the conditions of coming outer rows to the index.
 */
#include "SQLEngine/Executor/ETree/Relational/ETIndex.h"

#include "DSI/IColumns.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETIndex.cpp";
constexpr uint32_t CURSOR_TYPE_FORWARD_ONLY = 0;
constexpr int32_t DIRECTION_NEXT = 2;

} // namespace

ETIndex::ETIndex(Support::SharedPtr<DSIExtResultSet> table, Support::AutoPtr<DSIExtIndex> index,
                 Support::AutoPtr<ETSeekConditionGenerator> generator, bool isOuterJoinOperand)
    : m_isOuterJoinOperand(isOuterJoinOperand), m_table(std::move(table)), m_index(std::move(index)),
      m_generator(std::move(generator))
{
    if (m_table.IsNull() || m_index.IsNull())
    {
        RaiseInvalidArgument("ETIndex", SOURCE_UNIT, __LINE__);
    }
    const uint16_t columnCount = m_table->GetSelectColumns()->GetColumnCount();
    // The map alone cannot tell "index column 0" from "not in the index", so m_isMapped records
    // which entries count. For a three-column table and the pairs 0 to 1 and 2 to 0, the map is
    // {1, 0, 0} and the flags are {true, false, true}, so reading column 1 raises. Without
    // metadata no column is mapped.
    m_columnMap.assign(columnCount, 0);
    m_isMapped.assign(columnCount, false);
    DSIExtIndexMetadata* metadata = m_index->GetMetadata();
    if (nullptr != metadata)
    {
        for (const auto& entry : metadata->GetColumnMap())
        {
            if (entry.first < columnCount)
            {
                m_columnMap[entry.first] = entry.second;
                m_isMapped[entry.first] = true;
            }
        }
    }
}

ETIndex::~ETIndex() {}

void ETIndex::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitIndex(this);
}

ETNode* ETIndex::GetChild(uint64_t index)
{
    if ((0 != index) || m_generator.IsNull())
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_generator.Get();
}

Support::orvel_wstring ETIndex::GetLogString() const
{
    return Support::orvel_wstring(u"ETIndex");
}

// Empty without a generator, so the loops that open, close and reset the operands then do nothing.
std::vector<ETExpr*> ETIndex::GetGeneratorOperands()
{
    std::vector<ETExpr*> operands;
    if (!m_generator.IsNull())
    {
        const uint64_t count = m_generator->GetChildCount();
        for (uint64_t i = 0; i < count; ++i)
        {
            // The generator's children are its data sources' value operands.
            operands.push_back(static_cast<ETExpr*>(m_generator->GetChild(i)));
        }
    }
    return operands;
}

void ETIndex::Open(uint32_t cursorType)
{
    if (CURSOR_TYPE_FORWARD_ONLY != cursorType)
    {
        RaiseInvalidArgument("Open", SOURCE_UNIT, __LINE__);
    }
    ETRelationalExpr* const outer = m_lookAheadOuter;
    if ((nullptr != outer) && outer->TellsAnswer())
    {
        // The index keeps a plain pointer to the outer inside this callback, so the outer must
        // live for as long as the index may call it.
        m_index->ExpectOuterAnswer([outer]() { return outer->IsAnswerIn(); });
    }
    else
    {
        m_index->ExpectOuterAnswer(std::function<bool()>());
    }
    m_index->Open();
    for (ETExpr* operand : GetGeneratorOperands())
    {
        operand->Open();
    }
    m_isOpen = true;
}

void ETIndex::Close()
{
    m_index->Close();
    for (ETExpr* operand : GetGeneratorOperands())
    {
        operand->Close();
    }
    m_isOpen = false;
    // Clearing this makes the first move after the next Open seek again. m_aheadState is not
    // cleared: once made, the look-ahead decision holds for later openings too.
    m_isSought = false;
    m_isOnRow = false;
    m_announced = 0;
    m_isCountTold = false;
    m_isAheadRefused = false;
}

// Returns whether the rows may differ from those before the reset; false means that the same rows
// come again. The operands are reset before Seek so that the generator takes their values for the
// current outer row, and LookAhead runs before Seek, so coming conditions are announced ahead of
// the current seek.
bool ETIndex::ResetSeek()
{
    m_isOnRow = false;
    if (m_generator.IsNull())
    {
        // Before the first seek there is nothing to rewind: the first move
        // seeks.
        if (m_isSought)
        {
            m_index->Rewind();
        }
        return false;
    }
    for (ETExpr* operand : GetGeneratorOperands())
    {
        operand->Reset();
    }
    LookAhead();
    const bool isChanged = Seek();
    // An open index is now positioned: the next move need not seek again.
    m_isSought = m_isSought || m_isOpen;
    return isChanged;
}

DSI::IColumn* ETIndex::GetColumn(uint16_t column)
{
    if (column >= m_columnMap.size())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return m_table->GetSelectColumns()->GetColumn(column);
}

bool ETIndex::IsDataNeeded(uint16_t column)
{
    if (column >= m_columnMap.size())
    {
        RaiseInvalidArgument("IsDataNeeded", SOURCE_UNIT, __LINE__);
    }
    return m_table->IsDataNeeded(column);
}

bool ETIndex::RetrieveData(uint16_t column, ETDataRequest& request)
{
    // An unlisted column would otherwise read index column 0: a wrong value.
    if ((column >= m_columnMap.size()) || !m_isMapped[column])
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    // Off a row, which is the case after a reset, after a move that found nothing or after Close,
    // an outer join operand gives NULL for its columns without asking the index.
    if (m_isOuterJoinOperand && !m_isOnRow)
    {
        request.GetData()->SetNull(true);
        return false;
    }
    return m_index->RetrieveData(m_columnMap[column], request.GetData(), request.GetOffset(),
                                 request.GetMaxSize());
}

void ETIndex::GetBookmark(unsigned char* /*bookmark*/)
{
    RaiseInvalidOperation("GetBookmark", SOURCE_UNIT, __LINE__);
}

bool ETIndex::GotoBookmark(const unsigned char* /*bookmark*/)
{
    RaiseInvalidOperation("GotoBookmark", SOURCE_UNIT, __LINE__);
}

void ETIndex::AppendRow()
{
    RaiseInvalidOperation("AppendRow", SOURCE_UNIT, __LINE__);
}

bool ETIndex::WriteData(uint16_t column, Support::SqlData* data, int64_t offset, bool isDefault)
{
    if ((column >= m_columnMap.size()) || !m_isMapped[column])
    {
        RaiseInvalidArgument("WriteData", SOURCE_UNIT, __LINE__);
    }
    return m_index->WriteData(m_columnMap[column], data, offset, isDefault);
}

// Returns whether the result differs from the last one. For a condition A that matched, then
// NoMatch, then SameCondition: the second call leaves the index alone and returns true, and the
// third seeks A afresh and returns true, since the rows come back after an empty result. A second
// NoMatch in a row returns false.
bool ETIndex::Seek()
{
    if (m_generator.IsNull())
    {
        m_index->Seek(nullptr);
        return false;
    }
    TellSeekCount();
    const SeekGeneration generation = m_generator->GenerateSeekCondition();
    switch (generation)
    {
    case SeekGeneration::SameCondition:
        // The index is still on the rows of this condition only when the
        // last seek was made and matched; otherwise seek as for a new one.
        if (m_isSought && !m_isNoMatch)
        {
            m_index->Rewind();
            return false;
        }
        // fall through
    case SeekGeneration::NewCondition:
        m_isNoMatch = false;
        m_index->Seek(&m_generator->GetGeneratedSeekCondition());
        return true;
    case SeekGeneration::NoMatch:
    {
        const bool wasNoMatch = m_isNoMatch;
        m_isNoMatch = true;
        return !wasNoMatch;
    }
    }
    RaiseInvalidOperation("Seek", SOURCE_UNIT, __LINE__);
}

// Runs once per opening, before the first generated condition. The bounds start as wide as they
// can be, so an outer that knows nothing of its count leaves "any number".
void ETIndex::TellSeekCount()
{
    if (m_isCountTold || (nullptr == m_lookAheadOuter))
    {
        return;
    }
    m_isCountTold = true;
    uint64_t least = 0;
    uint64_t most = UINT64_MAX;
    m_lookAheadOuter->CountRowsAhead(least, most);
    m_index->ExpectSeekCount(least, most);
}

void ETIndex::LookAhead()
{
    if ((nullptr == m_lookAheadOuter) || m_generator.IsNull() || (AheadState::OFF == m_aheadState) ||
        m_isAheadRefused)
    {
        return;
    }
    if (AheadState::UNDECIDED == m_aheadState)
    {
        // Decided once a seek has read the values (and their conversions
        // have decided how they pass them).
        if (!m_isSought)
        {
            return;
        }
        bool isOther = false;
        bool isUnknown = false;
        for (ETExpr* operand : GetGeneratorOperands())
        {
            const ETIndexUtils::Reading reading = ETIndexUtils::ReadsOnly(operand, m_lookAheadOuter);
            isOther = isOther || (ETIndexUtils::Reading::OTHER == reading);
            isUnknown = isUnknown || (ETIndexUtils::Reading::UNKNOWN == reading);
        }
        // An operand not yet known leaves the decision to a later reset, but a single OTHER
        // settles it as OFF whatever the rest say.
        if (isUnknown && !isOther)
        {
            return;
        }
        m_aheadState = isOther ? AheadState::OFF : AheadState::ON;
    }
    // Each outer row brings the rows announced one nearer.
    m_announced -= (0 == m_announced) ? 0 : 1;
    // Refills only once at least half of the window is used up, so that announcements go out in
    // batches. If LOOK_AHEAD were 8, a count of 8 would fall to 7, 6 and 5 over three resets with
    // nothing done; at 4, rows 5 to 8 are announced and the count is 8 again.
    if (m_announced > LOOK_AHEAD / 2)
    {
        return;
    }
    try
    {
        for (uint64_t ahead = m_announced + 1; (ahead <= LOOK_AHEAD) && m_lookAheadOuter->SetPeek(ahead); ++ahead)
        {
            const DSIExtSeekCondition* condition = m_generator->PeekSeekCondition();
            if ((nullptr != condition) && !m_index->ExpectSeek(condition))
            {
                // A refusal stops the look-ahead until Close; the ordinary seeks go on as before.
                m_isAheadRefused = true;
                break;
            }
            // Counts a row without a condition as well, so it is not peeked at again. After an
            // exception the count stays at the last row finished, and a later reset resumes from
            // there.
            m_announced = ahead;
        }
    }
    catch (...)
    {
        // A row ahead's error is left to its own seek.
    }
    // Reached after an exception too: the outer must be back on its current row before Seek reads
    // the operands.
    m_lookAheadOuter->SetPeek(0);
}

bool ETIndex::DoMove(const ETMoveRequest& request)
{
    if (DIRECTION_NEXT != request.m_direction)
    {
        RaiseInvalidArgument("DoMove", SOURCE_UNIT, __LINE__);
    }
    if (!m_isSought)
    {
        Seek();
        m_isSought = true;
    }
    // After NoMatch the index still stands where an earlier seek left it, so it must not be moved:
    // its rows would belong to another condition.
    m_isOnRow = m_isNoMatch ? false : m_index->MoveNext();
    return m_isOnRow;
}

} // namespace SQLEngine
} // namespace Orvel
