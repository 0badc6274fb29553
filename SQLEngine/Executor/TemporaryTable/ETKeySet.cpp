/*
 * Turns descriptions of a row's key columns, or ready-made comparators, into the ETKeyColumn
 * records that row comparisons work from. For definitions and index keys the comparator comes from
 * the provider's factory if that yields one, else from the built-in set. Classify then looks at
 * the comparator's exact type to decide whether cells can be compared in place, and
 * ClassifyPrefix, which needs the complete column list, runs again when SetLongValueReader changes
 * a kind. Comparators made from definitions belong to the set, those passed in stay with the
 * caller, and the index functions hand theirs to the caller.
 */
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"

#include <typeinfo>

#include "DSI/DSIDefaultComparator.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"
#include "SQLEngine/Executor/TemporaryTable/ETCharCellComparator.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/ETKeySet.cpp";

// The provider's custom comparator for the type, or null.
AutoPtr<ICellComparator> MakeCustomComparator(const Support::SqlTypeMetadata& metadata,
                                              DSIExtCustomBehaviorProvider* provider)
{
    ICellComparatorFactory* factory = (nullptr == provider) ? nullptr : provider->GetCellComparatorFactory();
    return (nullptr == factory) ? AutoPtr<ICellComparator>() : factory->CreateCellComparator(metadata);
}

// The custom comparator wins over the built-in one. The collation reaches only the built-in
// choice, since the provider's factory is given just the type metadata, and so does isIndexKey:
// Initialize passes false, the index functions true.
AutoPtr<ICellComparator> MakeComparator(const Support::SqlTypeMetadata& metadata,
                                        Support::SharedPtr<DSI::ICollation> collation,
                                        DSIExtCustomBehaviorProvider* provider, bool isIndexKey)
{
    AutoPtr<ICellComparator> comparator = MakeCustomComparator(metadata, provider);
    if (comparator.IsNull())
    {
        comparator = MakeBuiltInCellComparator(metadata, collation, isIndexKey);
    }
    return comparator;
}

// typeid on the reference yields the object's dynamic type, so a class derived from
// ETCellComparatorT<Value> does not match, as it would with dynamic_cast.
template <typename Value> bool IsBuiltIn(const ICellComparator& comparator)
{
    return typeid(comparator) == typeid(ETCellComparatorT<Value>);
}

// The kind of the built-in comparators whose order the row comparisons know;
// exact types only, since a derived comparator may order otherwise.
ETKeyValueKind Classify(const ICellComparator& comparator, bool isVariableLength, uint8_t& width)
{
    // The width stays 0 unless the table of fixed-width numbers below matches, so BYTES,
    // BYTE_TEXT, EXACT and CALL_COMPARATOR all report 0.
    width = 0;
    if (isVariableLength)
    {
        if (typeid(comparator) == typeid(ETBinaryCellComparator))
        {
            return ETKeyValueKind::BYTES;
        }
        if ((typeid(comparator) == typeid(ETCharCellComparator)) ||
            (typeid(comparator) == typeid(ETTrimCharCellComparator)))
        {
            // The cast rests on the typeid tests just above. The comparer behind the cell
            // comparator needs its own exact type test, because another collation may order
            // characters in a way that comparing bytes cannot reproduce.
            const DSI::ICollationComparator& comparer =
                static_cast<const ETCharCellComparator&>(comparator).GetComparer();
            // The default order of a byte encoding: memcmp after the trailing
            // blanks and tabs go (unless they count), the shorter first.
            if ((typeid(comparer) == typeid(DSI::DSIDefaultComparator)) &&
                Support::EncodingRegistry::IsByteOrientedEncoding(
                    static_cast<const DSI::DSIDefaultComparator&>(comparer).GetEncoding()))
            {
                // With significant padding "ab" and "ab " differ, so the raw bytes decide; without
                // it both trim to "ab" and compare equal, which is what BYTE_TEXT does.
                return static_cast<const DSI::DSIDefaultComparator&>(comparer).IsPadSignificant()
                           ? ETKeyValueKind::BYTES
                           : ETKeyValueKind::BYTE_TEXT;
            }
        }
        return ETKeyValueKind::CALL_COMPARATOR;
    }
    struct Known
    {
        bool m_isMatch;
        ETKeyValueKind m_kind;
        uint8_t m_width;
    };
    // At most one entry can match, since a comparator has one dynamic type, so the order of the
    // entries does not matter. A comparator for int32_t, for example, gives SIGNED with width 4.
    const Known known[] = {
        {IsBuiltIn<int64_t>(comparator), ETKeyValueKind::SIGNED, 8},
        {IsBuiltIn<int32_t>(comparator), ETKeyValueKind::SIGNED, 4},
        {IsBuiltIn<int16_t>(comparator), ETKeyValueKind::SIGNED, 2},
        {IsBuiltIn<int8_t>(comparator), ETKeyValueKind::SIGNED, 1},
        {IsBuiltIn<uint64_t>(comparator), ETKeyValueKind::UNSIGNED, 8},
        {IsBuiltIn<uint32_t>(comparator), ETKeyValueKind::UNSIGNED, 4},
        {IsBuiltIn<uint16_t>(comparator), ETKeyValueKind::UNSIGNED, 2},
        {IsBuiltIn<uint8_t>(comparator), ETKeyValueKind::UNSIGNED, 1},
        {IsBuiltIn<double>(comparator), ETKeyValueKind::FLOATING, 8},
        {IsBuiltIn<float>(comparator), ETKeyValueKind::FLOATING, 4},
    };
    for (const Known& entry : known)
    {
        if (entry.m_isMatch)
        {
            width = entry.m_width;
            return entry.m_kind;
        }
    }
    return IsBuiltIn<Support::TDWExactNumericType>(comparator) ? ETKeyValueKind::EXACT
                                                                : ETKeyValueKind::CALL_COMPARATOR;
}

} // namespace

ETKeyColumnDefinition::ETKeyColumnDefinition(uint64_t offset, const Support::SqlTypeMetadata* metadata,
                                             Support::SharedPtr<DSI::ICollation> collation, bool isAscending)
    : m_offset(offset), m_metadata(metadata), m_collation(collation), m_isAscending(isAscending)
{
    if (nullptr == metadata)
    {
        throw SEInvalidArgumentException("ETKeyColumnDefinition", SOURCE_UNIT, __LINE__);
    }
}

ETKeyColumn::ETKeyColumn(uint64_t offset, ICellComparator* comparator, bool ownsComparator, bool isVariableLength,
                         bool isAscending, bool isNullsFirst)
    : m_offset(offset), m_comparator(comparator), m_ownsComparator(ownsComparator),
      m_isVariableLength(isVariableLength), m_isAscending(isAscending), m_isNullsFirst(isNullsFirst),
      m_kind(ETKeyValueKind::CALL_COMPARATOR), m_valueWidth(0)
{
    if (nullptr == comparator)
    {
        throw SEInvalidArgumentException("ETKeyColumn", SOURCE_UNIT, __LINE__);
    }
    // Must follow the null check, because Classify dereferences the comparator. It replaces the
    // provisional kind and width of the initializer list.
    m_kind = Classify(*comparator, isVariableLength, m_valueWidth);
}

ETKeySet::ETKeySet(const std::vector<ETKeyColumnDefinition>& definitions, DSIExtCustomBehaviorProvider* provider,
                   uint32_t nullCollation)
{
    // A constructor that throws never has its destructor run, so without this handler the
    // comparators gathered so far would leak. Initialize marks each column as owning its
    // comparator, hence the deletion without a look at m_ownsComparator.
    try
    {
        Initialize(definitions, provider, nullCollation);
    }
    catch (...)
    {
        for (ETKeyColumn& key : m_keyColumns)
        {
            delete key.m_comparator;
        }
        throw;
    }
}

ETKeySet::ETKeySet(ICellComparator* comparator, uint64_t offset)
    : ETKeySet(std::vector<ICellComparator*>{comparator}, std::vector<uint64_t>{offset})
{}

ETKeySet::ETKeySet(const std::vector<ICellComparator*>& comparators, const std::vector<uint64_t>& offsets)
{
    if (comparators.empty() || (comparators.size() != offsets.size()))
    {
        throw SEInvalidArgumentException("ETKeySet", SOURCE_UNIT, __LINE__);
    }
    // A null comparator makes the ETKeyColumn constructor throw; no cleanup is needed then, as
    // these columns own nothing.
    for (size_t i = 0; i < comparators.size(); ++i)
    {
        m_keyColumns.push_back(ETKeyColumn(offsets[i], comparators[i], false, true, true, true));
    }
    ClassifyPrefix();
}

// Relies on at least one column for front(), which the constructors ensure by rejecting empty
// lists. A single int32_t key gives true; two int32_t keys give false, since equal first columns
// say nothing of the second, and so does a single EXACT key.
void ETKeySet::ClassifyPrefix() noexcept
{
    // Integers and floating values fit the prefix whole; text and bytes keep
    // only their first bytes.
    const ETKeyValueKind kind = m_keyColumns.front().m_kind;
    m_isPrefixExact = (1 == m_keyColumns.size()) &&
                      ((ETKeyValueKind::SIGNED == kind) || (ETKeyValueKind::UNSIGNED == kind) ||
                       (ETKeyValueKind::FLOATING == kind));
}

void ETKeySet::SetLongValueReader(size_t key, ILongValueReader* reader, uint16_t column, uint32_t inlineSize)
{
    if ((key >= m_keyColumns.size()) || (nullptr == reader) || !m_keyColumns[key].m_isVariableLength)
    {
        throw SEInvalidArgumentException("SetLongValueReader", SOURCE_UNIT, __LINE__);
    }
    ETKeyColumn& keyColumn = m_keyColumns[key];
    keyColumn.m_longValues = reader;
    keyColumn.m_longColumn = column;
    // On a second call for the same key m_kind is already CALL_COMPARATOR; the test keeps that
    // from overwriting the kind saved by the first call.
    if (ETKeyValueKind::CALL_COMPARATOR != keyColumn.m_kind)
    {
        keyColumn.m_longKind = keyColumn.m_kind;
    }
    // Comparing in place would take a cut cell for the whole value, so the column leaves that path
    // and keeps its former kind only in m_longKind.
    keyColumn.m_kind = ETKeyValueKind::CALL_COMPARATOR;
    const uint32_t shortfall = ILongValueReader::MAX_CUT_SHORTFALL;
    // A cut made between characters can end a little before inlineSize, so a cell counts as
    // possibly cut from that much earlier. If the shortfall were 3, an inlineSize of 100 would
    // give a limit of 97. An inlineSize no larger than the shortfall gives 0 instead of wrapping
    // round, and then a cell of any length may be cut.
    keyColumn.m_longCellLimit = (inlineSize > shortfall) ? inlineSize - shortfall : 0;
    ClassifyPrefix();
}

bool ETKeySet::HasLongValues() const noexcept
{
    for (const ETKeyColumn& key : m_keyColumns)
    {
        if (nullptr != key.m_longValues)
        {
            return true;
        }
    }
    return false;
}

ETKeySet::~ETKeySet()
{
    for (ETKeyColumn& key : m_keyColumns)
    {
        if (key.m_ownsComparator)
        {
            delete key.m_comparator;
        }
    }
}

void ETKeySet::Initialize(const std::vector<ETKeyColumnDefinition>& definitions,
                          DSIExtCustomBehaviorProvider* provider, uint32_t nullCollation)
{
    if (definitions.empty() || ((NULL_COLLATION_HIGH != nullCollation) && (NULL_COLLATION_LOW != nullCollation) &&
                                (NULL_COLLATION_START != nullCollation) && (NULL_COLLATION_END != nullCollation)))
    {
        throw SEInvalidArgumentException("ETKeySet", SOURCE_UNIT, __LINE__);
    }
    m_keyColumns.reserve(definitions.size());
    for (const ETKeyColumnDefinition& definition : definitions)
    {
        // The definition's constructor refuses null, but m_metadata is a public member and may
        // have changed since.
        if (nullptr == definition.m_metadata)
        {
            throw SEInvalidArgumentException("ETKeySet", SOURCE_UNIT, __LINE__);
        }
        const Support::SqlTypeMetadata& metadata = *definition.m_metadata;
        bool isNullsFirst = false;
        // START and END fix the place of NULLs whatever the direction. HIGH and LOW fix their
        // rank, so the direction decides the place: with HIGH an ascending key puts NULLs last and
        // a descending one puts them first, with LOW the reverse. The check at the top lets only
        // LOW reach the default case.
        switch (nullCollation)
        {
            case NULL_COLLATION_START:
                isNullsFirst = true;
                break;
            case NULL_COLLATION_END:
                isNullsFirst = false;
                break;
            case NULL_COLLATION_HIGH: // NULL is the largest value
                isNullsFirst = !definition.m_isAscending;
                break;
            default: // NULL is the smallest value
                isNullsFirst = definition.m_isAscending;
                break;
        }
        AutoPtr<ICellComparator> comparator = MakeComparator(metadata, definition.m_collation, provider, false);
        // Decides which branch Classify takes and whether SetLongValueReader will accept the
        // column.
        const bool isVariable = metadata.m_isCharacter || metadata.m_isWideCharacter || metadata.m_isBinary;
        m_keyColumns.push_back(ETKeyColumn(definition.m_offset, comparator.Get(), true, isVariable,
                                           definition.m_isAscending, isNullsFirst));
        // Ownership passes only once the column is stored. If building or adding the column
        // throws, the AutoPtr still frees the comparator; afterwards the set does. Without the
        // Detach it would be deleted twice.
        comparator.Detach();
    }
    ClassifyPrefix();
}

AutoPtr<ICellComparator> MakeIndexCellComparator(const Support::SqlTypeMetadata& metadata,
                                                 Support::SharedPtr<DSI::ICollation> collation,
                                                 DSIExtCustomBehaviorProvider* provider)
{
    return MakeComparator(metadata, collation, provider, true);
}

std::vector<ICellComparator*> MakeIndexCellComparators(const std::vector<const Support::SqlTypeMetadata*>& metadata,
                                                       const std::vector<Support::SharedPtr<DSI::ICollation>>& collations,
                                                       DSIExtCustomBehaviorProvider* provider)
{
    std::vector<ICellComparator*> comparators;
    try
    {
        // Detach below gives up ownership before push_back has stored the pointer. With the space
        // reserved here push_back need not allocate, so it cannot fail in between and leak the
        // comparator.
        comparators.reserve(metadata.size());
        for (size_t i = 0; i < metadata.size(); ++i)
        {
            if (nullptr == metadata[i])
            {
                throw SEInvalidArgumentException("MakeIndexCellComparators", SOURCE_UNIT, __LINE__);
            }
            // A type past the end of the collations gets a null collation pointer: with three
            // types and one collation, the second and third have none.
            Support::SharedPtr<DSI::ICollation> collation =
                (i < collations.size()) ? collations[i] : Support::SharedPtr<DSI::ICollation>();
            comparators.push_back(MakeIndexCellComparator(*metadata[i], collation, provider).Detach());
        }
    }
    catch (...)
    {
        // The vector holds plain pointers and frees nothing itself, so the comparators made before
        // the failure are deleted here.
        for (ICellComparator* comparator : comparators)
        {
            delete comparator;
        }
        throw;
    }
    // The caller must delete these; an ETKeySet built from them does not.
    return comparators;
}

} // namespace SQLEngine
} // namespace Orvel
