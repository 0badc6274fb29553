/*
 * Turns the filters and arguments of a catalog call into a map from column tag to text.
 * GenerateRestrictions passes itself to each filter's Accept, which calls back a Visit method, as
 * IDMetadataFilter does with VisitIDFilter. It then adds arguments that some tables take straight
 * from the call. With m_applyFilters set, value lists and patterns with pattern characters stay
 * out of the map.
 */
#include "DSI/Client/MetadataRestrictionGenerator.h"

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

void CheckFilter(const void* filter)
{
    if (nullptr == filter)
    {
        throw DSIException(orvel_wstring(u"InvalidFilterInMetadataRestrictionGenerator"));
    }
}

// A numeric argument as unsigned 16-bit decimal text. A missing argument
// counts as NULL and fails as the text-to-number conversion fails for it.
orvel_wstring UInt16Text(const std::vector<Variant>& arguments, size_t index)
{
    const orvel_wstring text = (index < arguments.size()) ? arguments[index].m_text : orvel_wstring();
    // The round trip through a number stores the number's own decimal form instead of the
    // argument's spelling.
    return NumberConverter::ConvertUInt16ToWString(NumberConverter::ConvertWStringToUInt16(text));
}

} // namespace

// Assigning means that a later value for a tag replaces an earlier one, so the table-specific
// arguments win over a filter on the same tag.
void MetadataRestrictionGenerator::Restrict(int32_t tag, const orvel_wstring& value)
{
    (*m_restrictions)[static_cast<DSIMetadataColumnTag>(tag)] = value;
}

void MetadataRestrictionGenerator::GenerateRestrictions(int32_t tableId,
                                                        const std::vector<Variant>& arguments,
                                                        AutoVector<IMetadataFilter>& filters)
{
    for (IMetadataFilter* filter : filters)
    {
        // Checked before the virtual call, which a null pointer could not take.
        CheckFilter(filter);
        filter->Accept(*this);
    }
    switch (tableId)
    {
    case METADATA_SCHEMAS_ONLY:
        // The current catalog, NULL included: the data store lists the
        // schemas of that catalog.
        Restrict(TAG_CATALOG_NAME, arguments.empty() ? orvel_wstring() : arguments[0].m_text);
        break;
    // The indices follow the order of SQLSpecialColumns without its handle and length arguments:
    // identifier type 0, catalog 1, schema 2, table 3, scope 4, nullable 5.
    case METADATA_SPECIAL_COLUMNS:
        Restrict(TAG_IDENTIFIER_TYPE, UInt16Text(arguments, 0));
        Restrict(TAG_NULLABLE_ARGUMENT, UInt16Text(arguments, 5));
        break;
    // In SQLStatistics the catalog, schema and table take 0 to 2, which puts unique at 3 and
    // reserved at 4.
    case METADATA_STATISTICS:
        Restrict(TAG_UNIQUE, UInt16Text(arguments, 3));
        Restrict(TAG_RESERVED, UInt16Text(arguments, 4));
        break;
    default:
        break;
    }
}

void MetadataRestrictionGenerator::VisitIDFilter(IDMetadataFilter* filter)
{
    CheckFilter(filter);
    // A null identifier matches every row, so it must leave no entry for its tag.
    if (!filter->GetIdentifier().IsNull())
    {
        Restrict(filter->GetColumnTag(), filter->GetIdentifier());
    }
}

void MetadataRestrictionGenerator::VisitOAFilter(OAMetadataFilter* filter)
{
    CheckFilter(filter);
    if (!filter->GetValue().IsNull())
    {
        Restrict(filter->GetColumnTag(), filter->GetValue());
    }
}

void MetadataRestrictionGenerator::VisitPVFilter(PVMetadataFilter* filter)
{
    CheckFilter(filter);
    orvel_wstring pattern;
    filter->GetPatternValue(pattern);
    // With m_applyFilters set, only a pattern without pattern characters is passed on, since it
    // names a single value. Without it, any pattern that is not null goes into the map as it
    // stands.
    if (!pattern.IsNull() && (!m_applyFilters || !filter->HasPatternCharacters()))
    {
        Restrict(filter->GetColumnTag(), pattern);
    }
}

void MetadataRestrictionGenerator::VisitSmallIntFilter(SmallIntMetadataFilter* filter)
{
    CheckFilter(filter);
    // A number has no null state, so this tag is always restricted, even for 0.
    Restrict(filter->GetColumnTag(), NumberConverter::ConvertInt16ToWString(filter->GetValue()));
}

void MetadataRestrictionGenerator::VisitVLFilter(VLMetadataFilter* filter)
{
    CheckFilter(filter);
    // The list goes in as one unsplit text, so whoever reads the map has to separate its values.
    if (!m_applyFilters && !filter->GetValueList().IsNull())
    {
        Restrict(filter->GetColumnTag(), filter->GetValueList());
    }
}

} // namespace DSI
} // namespace Orvel
