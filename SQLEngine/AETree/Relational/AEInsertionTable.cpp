/*
 * Holds the rows of values to insert as one relational expression whose shape is given by the
 * target columns. The constructor checks each row against the column count before taking it over,
 * so a row enters with one value per column. Child access then hands out the rows, while column
 * access reads the column list. Cloning copies the rows deeply but lets the copy refer to the
 * original's column objects.
 */
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEInsertionTable.cpp";
} // namespace

AEInsertionTable::AEInsertionTable(AutoPtr<DSI::IColumns> columns, std::vector<AutoPtr<AEValueList>>& rows)
    : m_columns(std::move(columns))
{
    if (m_columns.IsNull())
    {
        RaiseInvalidArgument("AEInsertionTable", SOURCE_UNIT, __LINE__);
    }
    const uint16_t count = m_columns->GetColumnCount();
    for (AutoPtr<AEValueList>& row : rows)
    {
        if (row.IsNull())
        {
            RaiseInvalidArgument("AEInsertionTable", SOURCE_UNIT, __LINE__);
        }
        // With three columns, a row of two values raises the error with 3 and 2. Rows ahead of it
        // have already moved out of the caller's vector by then.
        if (row->GetNumChildren() != count)
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidNumberInsertValues),
                                      {NumberConverter::ConvertUInt32ToWString(count),
                                       NumberConverter::ConvertUInt64ToWString(row->GetNumChildren())});
        }
        // The room check comes before the handover, so a refusal leaves this row with the caller.
        CheckRoomFor(row.Get());
        Adopt(row.Get());
        m_rows.push_back(row.Detach());
    }
}

AEInsertionTable::AEInsertionTable(const AEInsertionTable& other) : AERelationalExpr(other)
{
    AutoPtr<DSI::DSIResultSetColumns> view(new DSI::DSIResultSetColumns(false));
    for (uint16_t i = 0; i < other.m_columns->GetColumnCount(); ++i)
    {
        view->AddColumn(other.m_columns->GetColumn(i));
    }
    m_columns.Reset(view.Detach());
    for (const AEValueList* row : other.m_rows)
    {
        m_rows.push_back(static_cast<AEValueList*>(row->Clone()));
        Adopt(m_rows.back());
    }
}

void AEInsertionTable::Accept(AENodeVisitor* visitor)
{
    visitor->VisitInsertionTable(this);
}

AENode* AEInsertionTable::Clone() const
{
    return new AEInsertionTable(*this);
}

orvel_wstring AEInsertionTable::GetLogString() const
{
    return orvel_wstring(u"AEInsertionTable");
}

const AENode* AEInsertionTable::GetChild(uint64_t index) const
{
    // The other overload changes nothing in the node, so sharing it keeps the range check in one
    // place.
    return const_cast<AEInsertionTable*>(this)->GetChild(index);
}

AENode* AEInsertionTable::GetChild(uint64_t index)
{
    if (index >= m_rows.size())
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_rows[index];
}

uint16_t AEInsertionTable::GetColumnCount() const
{
    return m_columns->GetColumnCount();
}

DSI::IColumn* AEInsertionTable::GetColumn(uint16_t columnNumber)
{
    return m_columns->GetColumn(columnNumber);
}

} // namespace SQLEngine
} // namespace Orvel
