#include "DSI/DSIDefaultComparator.h"

#include <algorithm>
#include <cstring>

#include "DSI/DSITextServices.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

uint32_t LengthOf(int32_t length)
{
    return (length < 0) ? 0 : static_cast<uint32_t>(length);
}

} // namespace

DSIDefaultComparator::DSIDefaultComparator(int32_t encoding)
    : m_encoding(encoding),
      m_leftStripper(PadStripper::Create(encoding, DSITextServices::GetStringConverter())),
      m_rightStripper(PadStripper::Create(encoding, DSITextServices::GetStringConverter()))
{}

int32_t DSIDefaultComparator::Compare(const void* left, int32_t leftLength, const void* right,
                                      int32_t rightLength)
{
    const PadStripper::Result l = m_leftStripper->Strip(left, LengthOf(leftLength));
    const PadStripper::Result r = m_rightStripper->Strip(right, LengthOf(rightLength));
    const uint32_t common = std::min(l.m_byteLength, r.m_byteLength);
    if (0 != common)
    {
        const int result = std::memcmp(l.m_data, r.m_data, common);
        if (0 != result)
        {
            return (result < 0) ? -1 : 1;
        }
    }
    if (l.m_byteLength == r.m_byteLength)
    {
        return 0;
    }
    return (l.m_byteLength > r.m_byteLength) ? 1 : -1;
}

} // namespace DSI
} // namespace Orvel
