/*
 * Copies a whole type-information result into a sorted multimap and serves the rowset from that
 * copy. AttachResult drives the load: LoadRows converts each source row cell by cell, and
 * InsertRow decides whether it is the best match of its OLE DB type, demoting an earlier choice if
 * needed. The restrictions then become an iterator range over the map, through which Move steps
 * and from which RetrieveData copies bytes. The wrapped cursor is closed once loading ends, so
 * later reads never go back to it.
 */
#include "DSI/Client/TypeInfoSchemaResultAdapter.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIException.h"
#include "DSI/IColumns.h"
#include "Support/AutoVector.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

// Positions, from 0, in the OLE DB column set of the type-information table.
constexpr uint16_t DATA_TYPE = 1;
constexpr uint16_t IS_NULLABLE = 6;
constexpr uint16_t CASE_SENSITIVE = 7;
constexpr uint16_t SEARCHABLE = 8;
constexpr uint16_t UNSIGNED_ATTRIBUTE = 9;
constexpr uint16_t FIXED_PREC_SCALE = 10;
constexpr uint16_t AUTO_UNIQUE_VALUE = 11;
constexpr uint16_t BEST_MATCH = 19;

constexpr int16_t BIT = -7;
constexpr int16_t INTEGER = 4;
constexpr int16_t SMALLINT = 5;

// The fixed, variable and long forms of the character, wide-character and
// binary families; VARCHAR is preferred over CHAR over LONGVARCHAR.
struct Family
{
    int16_t m_fixed;
    int16_t m_variable;
    int16_t m_long;
};
// The order within an entry is fixed, variable, long. An entry's index is also its index in the
// markers array, so a new family needs a larger array and a higher loop bound in FamilyOf.
const Family FAMILIES[] = {{1, 12, -1}, {-8, -9, -10}, {-2, -3, -4}};

// Gives the index of the family that holds the type, or -1 for a type outside all of them: -9
// gives 1, 4 gives -1.
int32_t FamilyOf(int16_t sqlType)
{
    for (int32_t index = 0; index < 3; ++index)
    {
        const Family& family = FAMILIES[index];
        if ((sqlType == family.m_fixed) || (sqlType == family.m_variable) || (sqlType == family.m_long))
        {
            return index;
        }
    }
    return -1;
}

// Stores the value as it lies in memory, in the machine's byte order. T sets the cell's length, so
// it has to fit the column's declared type: one byte for BIT, two for SMALLINT, four for INTEGER.
template <typename T> std::string Bytes(T value)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(&bytes[0], &value, sizeof(T));
    return bytes;
}

} // namespace

// The iterators can start from m_rows.end() because m_rows is declared before them and is
// therefore constructed first. Until a result is attached the range is empty.
TypeInfoSchemaResultAdapter::TypeInfoSchemaResultAdapter(bool dataTypeGiven, uint16_t dataType,
                                                         bool bestMatchGiven, bool bestMatch)
    : m_rangeBegin(m_rows.end()), m_rangeEnd(m_rows.end()), m_cursor(m_rows.end()), m_started(false),
      m_dataTypeGiven(dataTypeGiven), m_dataType(dataType), m_bestMatchGiven(bestMatchGiven),
      m_bestMatch(bestMatch)
{}

TypeInfoSchemaResultAdapter::~TypeInfoSchemaResultAdapter()
{
    // The column adapter was built over the wrapped result's columns, so it goes before the base
    // class destroys that result.
    m_columns.Reset();
}

void TypeInfoSchemaResultAdapter::AttachResult(AutoPtr<IResult> result)
{
    // The old columns go before SetWrapped replaces the result they were built on. Clearing the
    // map invalidates iterators to its rows, so all three are set again at once.
    m_columns.Reset();
    m_rows.clear();
    m_rangeBegin = m_rangeEnd = m_cursor = m_rows.end();
    m_started = false;
    SetWrapped(std::move(result));

    m_columns.Reset(new ColumnsMetadataAdapter(GetWrapped()->GetSelectColumns()));
    m_columns->SetColumn(DATA_TYPE, MakeColumn(u"DATA_TYPE", SMALLINT, true, 0));
    m_columns->SetColumn(IS_NULLABLE, MakeColumn(u"IS_NULLABLE", BIT, false, 1));
    m_columns->SetColumn(CASE_SENSITIVE, MakeColumn(u"CASE_SENSITIVE", BIT, false, 0));
    m_columns->SetColumn(AUTO_UNIQUE_VALUE, MakeColumn(u"AUTO_UNIQUE_VALUE", BIT, false, 0));
    m_columns->SetColumn(SEARCHABLE, MakeColumn(u"SEARCHABLE", INTEGER, true, 0));
    m_columns->SetColumn(FIXED_PREC_SCALE, MakeColumn(u"FIXED_PREC_SCALE", BIT, false, 0));
    m_columns->SetColumn(UNSIGNED_ATTRIBUTE, MakeColumn(u"UNSIGNED_ATTRIBUTE", BIT, false, 1));

    try
    {
        LoadRows();
    }
    catch (...)
    {
        GetWrapped()->CloseCursor();
        throw;
    }
    GetWrapped()->CloseCursor();

    if (m_dataTypeGiven && m_bestMatchGiven)
    {
        // The key's second part is 0 for the best match, so (type, 0) sorts directly before (type,
        // 1). With both restrictions given, one exact key selects the rows.
        const auto range = m_rows.equal_range(RowKey(m_dataType, m_bestMatch ? 0 : 1));
        m_rangeBegin = range.first;
        m_rangeEnd = range.second;
    }
    else if (m_dataTypeGiven)
    {
        // With only a data type given, the range spans both keys of that type: for 130 it runs
        // from (130, 0) through the last (130, 1), best match first.
        m_rangeBegin = m_rows.lower_bound(RowKey(m_dataType, 0));
        m_rangeEnd = m_rows.upper_bound(RowKey(m_dataType, 1));
    }
    else
    {
        // A best-match restriction alone cannot be expressed as one range, because matching rows
        // are spread over all types. The range stays whole and Move skips the others.
        m_rangeBegin = m_rows.begin();
        m_rangeEnd = m_rows.end();
    }
    m_cursor = m_rangeBegin;
}

void TypeInfoSchemaResultAdapter::LoadRows()
{
    IResult* wrapped = GetWrapped();
    IColumns* columns = wrapped->GetSelectColumns();
    const uint16_t count = columns->GetColumnCount();
    m_dataNeeded.assign(count, false);
    AutoVector<SqlData> holders;
    for (uint16_t column = 0; column < count; ++column)
    {
        // Every column is requested from the wrapped result, since all cells are copied now. The
        // caller's own requests are tracked separately in m_dataNeeded, which starts out all
        // false.
        wrapped->SetDataNeeded(column, true);
        AutoPtr<SqlData> holder =
            SqlDataFactory::GetInstance()->MakeNewSqlData(columns->GetColumn(column)->GetMetadata());
        // The AutoPtr lets go only after push_back has succeeded, so a failed insertion still
        // frees the holder.
        holders.push_back(holder.Get());
        holder.Detach();
    }
    wrapped->SetCursorType(CURSOR_TYPE_FORWARD_ONLY);
    // One marker per family, kept for the whole load: the SQL type last chosen as best in that
    // family. 0 means none yet, which works because no family contains the code 0.
    int16_t markers[3] = {0, 0, 0};
    while (wrapped->Move(DIRECTION_NEXT, 1))
    {
        for (uint16_t column = 0; column < count; ++column)
        {
            // The holders are reused for every row, so the previous row's NULL mark is cleared
            // before the fetch.
            holders[column]->SetNull(false);
            wrapped->RetrieveData(column, holders[column], 0, -1);
        }
        bool isCandidate = true;
        uint16_t oleDbType = 0;
        int16_t sqlType = 0;
        Row row(count);
        for (uint16_t column = 0; column < count; ++column)
        {
            SqlData* holder = holders[column];
            Cell& cell = row[column];
            // A NULL best-match value must go on to its case below, where it makes the row a
            // candidate. Any other NULL leaves the cell at its default, which is NULL.
            if (holder->IsNull() && (BEST_MATCH != column))
            {
                continue; // a NULL cell
            }
            const int64_t value = DSIMetadataCellValue::ReadInteger(holder);
            cell.m_isNull = false;
            switch (column)
            {
            case DATA_TYPE:
            {
                sqlType = static_cast<int16_t>(value);
                // The sign is read from the holder of a later column, which works because all
                // holders of the row were filled beforehand. A result without that column counts
                // as signed.
                const bool isSigned = (UNSIGNED_ATTRIBUTE >= count) ||
                                      (0 == DSIMetadataCellValue::ReadInteger(holders[UNSIGNED_ATTRIBUTE]));
                oleDbType = static_cast<uint16_t>(SqlDataTypeUtilities::GetOleDbType(sqlType, isSigned));
                cell.m_bytes = Bytes<uint16_t>(oleDbType);
                break;
            }
            case IS_NULLABLE:
                // Only 0 and 1 fit a BIT column; another value, such as 2, becomes NULL, which
                // this column's description permits.
                if ((0 == value) || (1 == value))
                {
                    cell.m_bytes = Bytes<uint8_t>(static_cast<uint8_t>(value));
                }
                else
                {
                    cell.m_isNull = true;
                }
                break;
            case CASE_SENSITIVE:
            case UNSIGNED_ATTRIBUTE:
            case FIXED_PREC_SCALE:
            case AUTO_UNIQUE_VALUE:
                cell.m_bytes = Bytes<uint8_t>((1 == value) ? 1 : 0);
                break;
            case SEARCHABLE:
                // The OLE DB values start at 1, so 0 to 3 become 1 to 4. Anything outside that
                // range becomes NULL.
                if ((0 <= value) && (value <= 3))
                {
                    cell.m_bytes = Bytes<uint32_t>(static_cast<uint32_t>(value + 1));
                }
                else
                {
                    cell.m_isNull = true;
                }
                break;
            case BEST_MATCH:
            {
                // A source without a best-match value leaves the choice to us.
                const bool isBest = holder->IsNull() || (0 != value);
                // This relies on the data type column coming earlier in the loop, so that sqlType
                // is already set. Types 101 to 113 are never candidates, whatever the source says.
                isCandidate = ((101 <= sqlType) && (sqlType <= 113)) ? false : isBest;
                cell.m_bytes = holder->IsNull() ? Bytes<uint8_t>(1)
                                                : std::string(static_cast<const char*>(holder->GetBuffer()),
                                                              holder->GetLength());
                break;
            }
            default:
                cell.m_bytes.assign(static_cast<const char*>(holder->GetBuffer()), holder->GetLength());
                break;
            }
        }
        InsertRow(oleDbType, sqlType, isCandidate, row, markers);
    }
}

// Files a row behind the best match of its type and sets its best-match cell to 0 to agree with
// the key. A row with too few columns has no such cell to set.
void TypeInfoSchemaResultAdapter::Demote(uint16_t oleDbType, Row& row)
{
    if (BEST_MATCH < row.size())
    {
        row[BEST_MATCH].m_isNull = false;
        row[BEST_MATCH].m_bytes = Bytes<uint8_t>(0);
    }
    // A multimap inserts after the rows of an equal key.
    m_rows.emplace(RowKey(oleDbType, 1), std::move(row));
}

// Outside the families, the first candidate of an OLE DB type stays the best. Inside a family, the
// order of preference decides. If 1, 12 and -1 arrive in that order under one OLE DB type, 1
// becomes best, 12 replaces it and demotes it, and -1 is demoted on arrival.
void TypeInfoSchemaResultAdapter::InsertRow(uint16_t oleDbType, int16_t sqlType, bool isCandidate, Row& row,
                                            int16_t (&markers)[3])
{
    if (!isCandidate)
    {
        m_rows.emplace(RowKey(oleDbType, 1), std::move(row));
        return;
    }
    const RowKey bestKey(oleDbType, 0);
    const Rows::iterator best = m_rows.find(bestKey);
    const int32_t familyIndex = FamilyOf(sqlType);
    bool becomesBest = false;
    bool replaces = false;
    if (familyIndex < 0)
    {
        becomesBest = (m_rows.end() == best);
    }
    else
    {
        const Family& family = FAMILIES[familyIndex];
        int16_t& marker = markers[familyIndex];
        if (0 == marker)
        {
            // The first candidate of a family is taken whatever its form; a preferred form can
            // still replace it later.
            becomesBest = true;
        }
        else if ((family.m_long == marker) && (family.m_long != sqlType))
        {
            // A long form gives way to either of the other two.
            replaces = true;
        }
        else if ((family.m_fixed == marker) && (family.m_variable == sqlType))
        {
            // A fixed form gives way only to the variable one, so once the variable form is chosen
            // nothing replaces it.
            replaces = true;
        }
        if (becomesBest || replaces)
        {
            marker = sqlType;
        }
    }
    if (replaces && (m_rows.end() != best))
    {
        // The old row is moved out before erase destroys its node. Erasing is needed because a
        // multimap would otherwise keep both rows under the best key.
        Row previous = std::move(best->second);
        m_rows.erase(best);
        m_rows.emplace(bestKey, std::move(row));
        Demote(oleDbType, previous);
        return;
    }
    // A replacing row also lands here when its own OLE DB type has no best row yet; then there is
    // nothing to demote.
    if (becomesBest || replaces)
    {
        m_rows.emplace(bestKey, std::move(row));
        return;
    }
    Demote(oleDbType, row);
}

void TypeInfoSchemaResultAdapter::CloseCursor()
{
    // Once reading has started, Move keeps returning false after this until SetCursorType rewinds.
    m_cursor = m_rangeEnd;
}

void TypeInfoSchemaResultAdapter::SetDataNeeded(uint16_t column, bool needed)
{
    // A column number beyond the loaded columns is ignored here and reported as not needed by
    // IsDataNeeded.
    if (column < m_dataNeeded.size())
    {
        m_dataNeeded[column] = needed;
    }
}

bool TypeInfoSchemaResultAdapter::IsDataNeeded(uint16_t column)
{
    return (column < m_dataNeeded.size()) && m_dataNeeded[column];
}

int64_t TypeInfoSchemaResultAdapter::GetRowCount()
{
    return std::distance(m_rangeBegin, m_rangeEnd);
}

void TypeInfoSchemaResultAdapter::SetCursorType(int32_t)
{
    m_cursor = m_rangeBegin;
    // Clearing the flag makes the next Move land on the first row instead of stepping past it.
    m_started = false;
}

// Direction and offset are ignored: every call goes one row forward. The first call only settles
// on the start of the range, and at the end the cursor stays put.
bool TypeInfoSchemaResultAdapter::Move(int32_t, int64_t)
{
    if (!m_started)
    {
        m_started = true;
        m_cursor = m_rangeBegin;
    }
    else if (m_rangeEnd != m_cursor)
    {
        ++m_cursor;
    }
    // This matters when best match is the only restriction. Asked for best matches over the keys
    // (2, 0), (2, 1), (3, 0), it serves the first and third.
    while (m_bestMatchGiven && (m_rangeEnd != m_cursor) && (m_cursor->first.second != (m_bestMatch ? 0 : 1)))
    {
        ++m_cursor;
    }
    return m_rangeEnd != m_cursor;
}

bool TypeInfoSchemaResultAdapter::RetrieveData(uint16_t column, SqlData* data, int64_t offset,
                                               int64_t maxSize)
{
    // The flag is tested too, because before the first Move the cursor may already point at a
    // valid row.
    if (!m_started || (m_rangeEnd == m_cursor))
    {
        throw DSIException(orvel_wstring(u"MetadataSourceNoCurrentRow"));
    }
    const Row& row = m_cursor->second;
    if (column >= row.size())
    {
        throw BadColumnException(orvel_wstring(u"InvalidColumnNum"),
                                 {NumberConverter::ConvertUInt32ToWString(column)});
    }
    const Cell& cell = row[column];
    if (cell.m_isNull)
    {
        data->SetNull(true);
        return false;
    }
    data->SetNull(false);
    const uint64_t length = cell.m_bytes.size();
    const uint64_t start = (offset < 0) ? 0 : static_cast<uint64_t>(offset);
    // A chunked read that starts at or past the end gives an empty piece and reports nothing more
    // to come; an empty cell takes this path as well.
    if (start >= length && (maxSize >= 0))
    {
        data->SetLength(0);
        return false;
    }
    const uint64_t remaining = (start >= length) ? 0 : length - start;
    // A negative maxSize asks for the whole value, and the offset is then disregarded.
    const uint64_t count =
        (maxSize < 0) ? length : std::min<uint64_t>(static_cast<uint64_t>(maxSize), remaining);
    const uint64_t from = (maxSize < 0) ? 0 : start;
    data->SetLength(static_cast<uint32_t>(count));
    // A fixed-length holder keeps its own size: never write past it.
    const uint64_t room = std::min<uint64_t>(count, data->GetLength());
    if ((0 != room) && (nullptr != data->GetBuffer()))
    {
        std::memcpy(data->GetBuffer(), cell.m_bytes.data() + from, room);
    }
    // True means that more bytes follow. For a 10-byte cell read in pieces of 4, offsets 0 and 4
    // return true, and offset 8 copies the last 2 bytes and returns false.
    return (maxSize >= 0) && (from + count < length);
}

} // namespace DSI
} // namespace Orvel
