#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

#include <algorithm>
#include <limits>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIErrors.h"
#include "DSI/IColumns.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtSortedResultSet.cpp";

constexpr uint64_t BLOCK_SIZE = 262144;
constexpr uint64_t RESIDENT_BLOCKS = 8;

constexpr int16_t SQL_BIGINT = -5;
constexpr int16_t SQL_VARCHAR = 12;
constexpr int16_t SQL_LONGVARCHAR = -1;
constexpr int16_t SQL_WVARCHAR = -9;
constexpr int16_t SQL_WLONGVARCHAR = -10;
constexpr int16_t SQL_VARBINARY = -3;
constexpr int16_t SQL_LONGVARBINARY = -4;

bool IsVariableLength(const SqlTypeMetadata& metadata)
{
    return metadata.m_isCharacter || metadata.m_isWideCharacter || metadata.m_isBinary;
}

// The long or the plain variable-length type of the same kind.
int16_t VariableLengthTypeOf(const SqlTypeMetadata& metadata, bool isLong)
{
    if (metadata.m_isWideCharacter)
    {
        return isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    }
    if (metadata.m_isCharacter)
    {
        return isLong ? SQL_LONGVARCHAR : SQL_VARCHAR;
    }
    return isLong ? SQL_LONGVARBINARY : SQL_VARBINARY;
}

// A column of the table's description for a column of the result: the same
// type and attributes, except that a character or binary column becomes long
// data (cellLength 0) or a plain cell of cellLength bytes. The declared
// length of a catalog column does not bound its values (a table comment can
// be longer than REMARKS says), so the result's own length is never a cell's.
IColumn* MakeDescriptionColumn(IColumn* column, uint64_t cellLength)
{
    AutoPtr<SqlTypeMetadata> metadata(new SqlTypeMetadata(*column->GetMetadata()));
    DSIColumnMetadata* source = column->GetColumnMetadata();
    AutoPtr<DSIColumnMetadata> columnMetadata(
        (nullptr != source) ? new DSIColumnMetadata(*source) : new DSIColumnMetadata(column->GetCollation()));
    if (nullptr == source)
    {
        columnMetadata->m_columnLength = static_cast<uint32_t>(
            std::min<uint64_t>(column->GetColumnSize(), std::numeric_limits<uint32_t>::max()));
    }
    if (IsVariableLength(*metadata))
    {
        // The values keep the result's encoding whatever the new type's
        // default is.
        const EncodingType encoding = metadata->m_encoding;
        SqlTypeMetadataFactory::GetInstance()->ResetTypeDefaults(
            VariableLengthTypeOf(*metadata, 0 == cellLength), *metadata);
        metadata->m_encoding = encoding;
        if (0 != cellLength)
        {
            const uint32_t length =
                static_cast<uint32_t>(std::min<uint64_t>(cellLength, std::numeric_limits<uint32_t>::max()));
            metadata->SetLengthOrIntervalPrecision(length);
            columnMetadata->m_columnLength = length;
        }
    }
    return new DSIColumn(std::move(metadata), std::move(columnMetadata));
}

// The hidden last column: the row's place in the wrapped result, the last
// key of the sort, so that rows with equal keys keep their order (the sort
// itself does not).
IColumn* MakeRowNumberColumn()
{
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_BIGINT, false, 0);
    return new DSIColumn(std::move(metadata),
                         AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata(GetDefaultCollation())));
}

} // namespace

// The relation from whose current row the table's long-data cache copies
// whole values: the result being copied. It has no bookmarks, so the table
// keeps long values in its cache.
class DSIExtSortedResultSet::RowSource : public ETRelationalExpr
{
public:
    void SetResult(IResult* result) noexcept { m_result = result; }

    // A data-store result read as a table; only its current row is read.
    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override { RaiseInvalidOperation("GetChild", SOURCE_UNIT, __LINE__); }
    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(u"DSIExtSortedResultSet");
    }
    uint16_t GetColumnCount() override
    {
        IColumns* columns = m_result->GetSelectColumns();
        return (nullptr == columns) ? 0 : columns->GetColumnCount();
    }
    int64_t GetRowCount() override { return -1; }
    bool IsBookmarkable() override { return false; }

    void Close() override {}
    bool IsOpen() const override { return true; }
    void Reset() override {}
    void Open(uint32_t) override {}
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        return m_result->RetrieveData(column, request.GetData(), request.GetOffset(), request.GetMaxSize());
    }
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override
    {
        throw SEInvalidOperationException("GetBookmark", SOURCE_UNIT, __LINE__);
    }
    bool GotoBookmark(const unsigned char*) override
    {
        throw SEInvalidOperationException("GotoBookmark", SOURCE_UNIT, __LINE__);
    }

protected:
    bool DoMove(const ETMoveRequest&) override { RaiseInvalidOperation("DoMove", SOURCE_UNIT, __LINE__); }

private:
    IResult* m_result = nullptr;
};

DSIExtSortedResultSet::DSIExtSortedResultSet(AutoPtr<IResult> result,
                                             const std::vector<DSIExtSortSpecification>& sortSpecification,
                                             uint32_t nullCollation)
    : m_isCanceled(false), m_result(std::move(result)), m_nullCollation(nullCollation),
      m_rowSource(new RowSource), m_isFirstMoveDone(false)
{
    if (m_result.IsNull())
    {
        throw SEInvalidArgumentException("DSIExtSortedResultSet", SOURCE_UNIT, __LINE__);
    }
    IColumns* columns = m_result->GetSelectColumns();
    const uint16_t columnCount = (nullptr == columns) ? 0 : columns->GetColumnCount();
    for (const DSIExtSortSpecification& key : sortSpecification)
    {
        if (key.m_column >= columnCount)
        {
            throw SEInvalidArgumentException("DSIExtSortedResultSet", SOURCE_UNIT, __LINE__);
        }
        m_sortColumns.push_back(ETSortColumn{key.m_column, key.m_isAscending});
    }
    // Last key: the row number.
    m_sortColumns.push_back(ETSortColumn{columnCount, true});

    m_rowSource->SetResult(m_result.Get());
    m_table = MakeTable(std::vector<uint64_t>(columnCount, 0));
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        m_result->SetDataNeeded(column, true);
    }
    std::vector<uint64_t> keyLengths(columnCount, 0);
    CopyRows(*m_result, false, *m_table, keyLengths);
    m_result->CloseCursor();

    // A key value longer than the part of a long value kept in the row would
    // be compared by that part alone: sort a copy whose key cells hold the
    // longest key values whole.
    if (std::any_of(keyLengths.begin(), keyLengths.end(),
                    [](uint64_t length) { return length > TemporaryTable::LONG_DATA_INLINE_SIZE; }))
    {
        std::vector<uint64_t> cellLengths(columnCount, 0);
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            if (0 != keyLengths[column])
            {
                cellLengths[column] = keyLengths[column];
            }
        }
        std::unique_ptr<ETSortedTemporaryTable> copy = MakeTable(cellLengths);
        m_rowSource->SetResult(m_table.get());
        CopyRows(*m_table, true, *copy, keyLengths);
        m_rowSource->SetResult(m_result.Get());
        m_table = std::move(copy);
        m_descriptions.erase(m_descriptions.begin());
    }
    m_table->Sort();
}

DSIExtSortedResultSet::~DSIExtSortedResultSet()
{
    // The table goes before the description and the source it refers to.
    m_table.reset();
}

std::unique_ptr<ETSortedTemporaryTable>
DSIExtSortedResultSet::MakeTable(const std::vector<uint64_t>& cellLengths)
{
    IColumns* columns = m_result->GetSelectColumns();
    std::unique_ptr<DSIResultSetColumns> description(new DSIResultSetColumns());
    for (uint16_t column = 0; column < cellLengths.size(); ++column)
    {
        description->AddColumn(MakeDescriptionColumn(columns->GetColumn(column), cellLengths[column]));
    }
    description->AddColumn(MakeRowNumberColumn());
    IColumns* descriptionColumns = description.get();
    m_descriptions.push_back(std::move(description));
    return std::unique_ptr<ETSortedTemporaryTable>(new ETSortedTemporaryTable(
        m_sortColumns, new ETTemporaryTableInfo(descriptionColumns, m_rowSource.get(), true),
        m_rowSource.get(), BLOCK_SIZE, RESIDENT_BLOCKS, &m_isCanceled, nullptr, m_nullCollation));
}

void DSIExtSortedResultSet::CopyRows(IResult& source, bool moveFirst, ETSortedTemporaryTable& table,
                                     std::vector<uint64_t>& keyLengths)
{
    IColumns* columns = m_result->GetSelectColumns();
    const uint16_t columnCount = static_cast<uint16_t>(keyLengths.size());
    std::vector<AutoPtr<SqlData>> holders;
    std::vector<bool> isKey(columnCount, false);
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        holders.push_back(
            SqlDataFactory::GetInstance()->MakeNewSqlData(columns->GetColumn(column)->GetMetadata()));
    }
    for (const ETSortColumn& key : m_sortColumns)
    {
        if ((key.m_column < columnCount) &&
            IsVariableLength(*columns->GetColumn(key.m_column)->GetMetadata()))
        {
            isKey[key.m_column] = true;
        }
    }
    AutoPtr<SqlData> rowNumber = SqlDataFactory::GetInstance()->MakeNewSqlData(
        table.GetInfo().GetColumns()->GetColumn(columnCount)->GetMetadata());
    int64_t row = 0;
    bool hasRow =
        moveFirst ? source.Move(TemporaryTable::DIRECTION_FIRST, 0) : source.Move(DIRECTION_NEXT, 0);
    while (hasRow)
    {
        table.AppendRow(true);
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            SqlData* holder = holders[column].Get();
            holder->SetNull(false);
            source.RetrieveData(column, holder, 0, -1);
            if (isKey[column] && !holder->IsNull())
            {
                keyLengths[column] = std::max<uint64_t>(keyLengths[column], holder->GetLength());
            }
            table.WriteData(column, holder, 0);
        }
        DSIMetadataCellValue::WriteInteger(row++, rowNumber.Get());
        table.WriteData(columnCount, rowNumber.Get(), 0);
        hasRow = source.Move(DIRECTION_NEXT, 0);
    }
}

int64_t DSIExtSortedResultSet::BulkFetch(int64_t, std::vector<IBlockColumnConverter*>&)
{
    RaiseFuncNotSupported();
}

void DSIExtSortedResultSet::CloseCursor()
{
    m_table->CloseCursor();
}

void DSIExtSortedResultSet::SetDataNeeded(uint16_t column, bool needed)
{
    m_table->SetDataNeeded(column, needed);
}

bool DSIExtSortedResultSet::IsDataNeeded(uint16_t column)
{
    return m_table->IsDataNeeded(column);
}

bool DSIExtSortedResultSet::RetrieveData(uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    IColumns* columns = m_result->GetSelectColumns();
    // The row number past the result's columns is not the caller's.
    if ((nullptr == columns) || (column >= columns->GetColumnCount()))
    {
        RaiseInvalidColumnNumber(column);
    }
    return m_table->RetrieveData(column, data, offset, maxSize);
}

bool DSIExtSortedResultSet::HasRowCount()
{
    return m_table->HasRowCount();
}

int64_t DSIExtSortedResultSet::GetRowCount()
{
    return m_table->GetRowCount();
}

IColumns* DSIExtSortedResultSet::GetSelectColumns()
{
    return m_result->GetSelectColumns();
}

void DSIExtSortedResultSet::SetCursorType(int32_t cursorType)
{
    if (CURSOR_TYPE_FORWARD_ONLY != cursorType)
    {
        RaiseCursorTypeNotSupported(cursorType);
    }
}

bool DSIExtSortedResultSet::Move(int32_t direction, int64_t offset)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    if (!m_isFirstMoveDone)
    {
        m_isFirstMoveDone = true;
        return m_table->Move(TemporaryTable::DIRECTION_FIRST, 0);
    }
    return m_table->Move(direction, offset);
}

} // namespace SQLEngine
} // namespace Orvel
