/*
 * Holds a fixed-length key value as raw bytes inside the buffer object, with one template instance
 * per value type. SetData copies a segment's bytes into the member array and publishes the result
 * with the width of T; Clone sends its own segment through the same path. The bodies are kept in
 * this unit, so the types listed at the end are the ones other units can link against.
 */
#include "SQLEngine/DSIExt/DSIExtFixedLengthKeyBuffer.h"

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

template <typename T> AutoPtr<DSIExtKeyBuffer> DSIExtFixedLengthKeyBuffer<T>::Clone() const
{
    // Held by an AutoPtr because SetData may throw; Detach then passes ownership to the base-class
    // pointer.
    AutoPtr<DSIExtFixedLengthKeyBuffer<T>> copy(new DSIExtFixedLengthKeyBuffer<T>());
    copy->SetData(GetSegment());
    return AutoPtr<DSIExtKeyBuffer>(copy.Detach());
}

template <typename T> void DSIExtFixedLengthKeyBuffer<T>::SetData(const DSIExtKeySegment& segment)
{
    // The width of T is both the size required and the size published: an int64_t key takes 8
    // bytes, and a 4-byte value is refused.
    Publish(CopyFixedLengthValue(segment, m_value, sizeof(T)), sizeof(T));
}

// A type missing from this list compiles elsewhere but fails at link time, so a new key type needs
// its line here.
template class DSIExtFixedLengthKeyBuffer<signed char>;
template class DSIExtFixedLengthKeyBuffer<unsigned char>;
template class DSIExtFixedLengthKeyBuffer<short int>;
template class DSIExtFixedLengthKeyBuffer<unsigned short int>;
template class DSIExtFixedLengthKeyBuffer<int>;
template class DSIExtFixedLengthKeyBuffer<unsigned int>;
template class DSIExtFixedLengthKeyBuffer<int64_t>;
template class DSIExtFixedLengthKeyBuffer<uint64_t>;
template class DSIExtFixedLengthKeyBuffer<float>;
template class DSIExtFixedLengthKeyBuffer<double>;
template class DSIExtFixedLengthKeyBuffer<TDWExactNumericType>;
template class DSIExtFixedLengthKeyBuffer<TDWDate>;
template class DSIExtFixedLengthKeyBuffer<TDWTime>;
template class DSIExtFixedLengthKeyBuffer<TDWTimestamp>;
template class DSIExtFixedLengthKeyBuffer<TDWGuid>;
template class DSIExtFixedLengthKeyBuffer<TDWSingleFieldInterval>;
template class DSIExtFixedLengthKeyBuffer<TDWSecondInterval>;
template class DSIExtFixedLengthKeyBuffer<TDWYearMonthInterval>;
template class DSIExtFixedLengthKeyBuffer<TDWDayHourInterval>;
template class DSIExtFixedLengthKeyBuffer<TDWDayMinuteInterval>;
template class DSIExtFixedLengthKeyBuffer<TDWDaySecondInterval>;
template class DSIExtFixedLengthKeyBuffer<TDWHourMinuteInterval>;
template class DSIExtFixedLengthKeyBuffer<TDWHourSecondInterval>;
template class DSIExtFixedLengthKeyBuffer<TDWMinuteSecondInterval>;

} // namespace SQLEngine
} // namespace Orvel
