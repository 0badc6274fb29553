#pragma once

#include <cstdint>
#include <vector>

#include "DSI/ICollation.h"
#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ILongValueReader.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;

// One key column as its user describes it: where the cell lies in the row,
// its type (not owned), its collation and its direction.
struct ETKeyColumnDefinition
{
    // SEInvalidArgumentException for no metadata.
    ETKeyColumnDefinition(uint64_t offset, const Support::SqlTypeMetadata* metadata,
                          Support::SharedPtr<DSI::ICollation> collation, bool isAscending);

    uint64_t m_offset;
    const Support::SqlTypeMetadata* m_metadata;
    Support::SharedPtr<DSI::ICollation> m_collation;
    bool m_isAscending;
};

// How the row comparisons read a key cell's value: through the comparator,
// or in place where the comparator is one of the built-in ones whose order
// is plain (the same order, without a call per cell).
enum class ETKeyValueKind : uint8_t
{
    CALL_COMPARATOR,
    SIGNED,     // a signed integer of m_valueWidth bytes
    UNSIGNED,   // an unsigned integer of m_valueWidth bytes (BIT too)
    FLOATING,   // a float (4) or double (8): NaN equals NaN and follows every number
    BYTES,      // bytes, then the shorter first (binary)
    BYTE_TEXT,  // the same after dropping trailing blanks and tabs (default collation, byte encodings)
    EXACT,      // an exact numeric record (m_valueWidth 0: equal values may differ in bytes)
};

// One key column as the comparisons use it.
struct ETKeyColumn
{
    // SEInvalidArgumentException for no comparator.
    ETKeyColumn(uint64_t offset, ICellComparator* comparator, bool ownsComparator, bool isVariableLength,
                bool isAscending, bool isNullsFirst);

    uint64_t m_offset;
    ICellComparator* m_comparator;
    bool m_ownsComparator;
    // The cell holds a 32-bit length at byte 4 and its data from byte 8.
    bool m_isVariableLength;
    bool m_isAscending;
    bool m_isNullsFirst;
    // Classified from the comparator's own type.
    ETKeyValueKind m_kind;
    uint8_t m_valueWidth;
    // A long-data column's cells hold only the first bytes of a value (its
    // kind is then CALL_COMPARATOR; m_longKind keeps the classified one): a
    // cell of at least m_longCellLimit bytes, or referencing its value, may be
    // cut short, and the comparisons that its bytes cannot decide read the
    // whole values of column m_longColumn through the reader (not owned).
    // Null otherwise.
    ILongValueReader* m_longValues = nullptr;
    uint16_t m_longColumn = 0;
    ETKeyValueKind m_longKind = ETKeyValueKind::CALL_COMPARATOR;
    uint32_t m_longCellLimit = 0;
};

// The key columns of a row layout, in order of significance, with their
// comparators (deleted with the set when it owns them).
class ETKeySet
{
public:
    // ODBC NULL collations.
    static constexpr uint32_t NULL_COLLATION_HIGH = 0;
    static constexpr uint32_t NULL_COLLATION_LOW = 1;
    static constexpr uint32_t NULL_COLLATION_START = 2;
    static constexpr uint32_t NULL_COLLATION_END = 4;

    // One key column per definition (Initialize). SEInvalidArgumentException
    // for no definitions or a NULL collation other than 0, 1, 2 or 4.
    ETKeySet(const std::vector<ETKeyColumnDefinition>& definitions, DSIExtCustomBehaviorProvider* provider,
             uint32_t nullCollation);
    // One key column at the offset: variable-length, ascending, NULLs first,
    // with the comparator (not owned; SEInvalidArgumentException for none).
    ETKeySet(ICellComparator* comparator, uint64_t offset);
    // The same for each comparator with the offset beside it (lists of equal,
    // non-zero length).
    ETKeySet(const std::vector<ICellComparator*>& comparators, const std::vector<uint64_t>& offsets);
    ~ETKeySet();

    ETKeySet(const ETKeySet&) = delete;
    ETKeySet& operator=(const ETKeySet&) = delete;

    const std::vector<ETKeyColumn>& GetKeyColumns() const noexcept { return m_keyColumns; }
    // Key k's cells hold the first bytes, at most inlineSize, of the long
    // values of the reader's column (cut, if at all, between characters):
    // comparisons those bytes cannot decide read the whole values through
    // the reader (not owned). SEInvalidArgumentException for no such key or
    // no reader.
    void SetLongValueReader(size_t key, ILongValueReader* reader, uint16_t column, uint32_t inlineSize);
    // Whether a key's comparisons may read whole long values.
    bool HasLongValues() const noexcept;
    // Whether equal sort prefixes (ETRowComparator::MakePrefix) mean equal
    // keys: one key column whose whole value the prefix holds.
    bool IsPrefixExact() const noexcept { return m_isPrefixExact; }

private:
    void Initialize(const std::vector<ETKeyColumnDefinition>& definitions, DSIExtCustomBehaviorProvider* provider,
                    uint32_t nullCollation);

    void ClassifyPrefix() noexcept;

    std::vector<ETKeyColumn> m_keyColumns;
    bool m_isPrefixExact = false;
};

// The custom comparator of the provider's factory for the type, else the
// built-in one (character types: ETTrimCharCellComparator).
// SESqlErrorException "InvalidSqlDataType" for a type without either.
Support::AutoPtr<ICellComparator> MakeIndexCellComparator(const Support::SqlTypeMetadata& metadata,
                                                          Support::SharedPtr<DSI::ICollation> collation,
                                                          DSIExtCustomBehaviorProvider* provider);
// One comparator per metadata, in order; the lists are of equal length.
std::vector<ICellComparator*> MakeIndexCellComparators(const std::vector<const Support::SqlTypeMetadata*>& metadata,
                                                       const std::vector<Support::SharedPtr<DSI::ICollation>>& collations,
                                                       DSIExtCustomBehaviorProvider* provider);

} // namespace SQLEngine
} // namespace Orvel
