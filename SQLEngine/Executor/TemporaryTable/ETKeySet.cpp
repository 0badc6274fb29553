#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"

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
      m_isVariableLength(isVariableLength), m_isAscending(isAscending), m_isNullsFirst(isNullsFirst)
{
    if (nullptr == comparator)
    {
        throw SEInvalidArgumentException("ETKeyColumn", SOURCE_UNIT, __LINE__);
    }
}

ETKeySet::ETKeySet(const std::vector<ETKeyColumnDefinition>& definitions, DSIExtCustomBehaviorProvider* provider,
                   uint32_t nullCollation)
{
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
{
    m_keyColumns.push_back(ETKeyColumn(offset, comparator, false, true, true, true));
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
        if (nullptr == definition.m_metadata)
        {
            throw SEInvalidArgumentException("ETKeySet", SOURCE_UNIT, __LINE__);
        }
        const Support::SqlTypeMetadata& metadata = *definition.m_metadata;
        bool isNullsFirst = false;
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
        const bool isVariable = metadata.m_isCharacter || metadata.m_isWideCharacter || metadata.m_isBinary;
        m_keyColumns.push_back(ETKeyColumn(definition.m_offset, comparator.Get(), true, isVariable,
                                           definition.m_isAscending, isNullsFirst));
        comparator.Detach();
    }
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
        comparators.reserve(metadata.size());
        for (size_t i = 0; i < metadata.size(); ++i)
        {
            if (nullptr == metadata[i])
            {
                throw SEInvalidArgumentException("MakeIndexCellComparators", SOURCE_UNIT, __LINE__);
            }
            Support::SharedPtr<DSI::ICollation> collation =
                (i < collations.size()) ? collations[i] : Support::SharedPtr<DSI::ICollation>();
            comparators.push_back(MakeIndexCellComparator(*metadata[i], collation, provider).Detach());
        }
    }
    catch (...)
    {
        for (ICellComparator* comparator : comparators)
        {
            delete comparator;
        }
        throw;
    }
    return comparators;
}

} // namespace SQLEngine
} // namespace Orvel
