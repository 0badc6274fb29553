/*
 * Checks what the support exceptions carry once built and which base classes catch them. A single
 * helper takes each exception by reference to ErrorException and compares it with a row of
 * expected values, so the same checks run for the whole family. The constructors differ in where
 * the state comes from: an error record, an error code, or a bare message key, which goes with
 * HY000. The second test throws the classes to pin their inheritance and then compares a copy with
 * its original.
 */
#include "Support/SupportException.h"

#include <gtest/gtest.h>

#include "Support/BadTypeMetadataException.h"
#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"
#include "Support/InvalidTypeConversionException.h"
#include "Support/NumberConversionException.h"
#include "Support/ProductException.h"
#include "Support/StartupInitException.h"

namespace Orvel {
namespace Support {
namespace {

// The values that vary between classes and constructors. The component is 2 for the data-store
// forms and 3 in the other rows.
struct Expected
{
    DiagState m_state;
    int32_t m_component;
    std::u16string m_key;
    size_t m_parameterCount;
    // Compared separately from the count; in the rows here it is true exactly when the count is
    // above zero.
    bool m_hasParameters;
};

// Taking the base by reference avoids slicing, and a temporary passed as the argument lives until
// the call has ended.
void ExpectFields(const ErrorException& error, const Expected& expected)
{
    EXPECT_EQ(expected.m_state, error.GetDiagState());
    EXPECT_EQ(expected.m_component, error.GetComponentId());
    EXPECT_EQ(expected.m_key, error.GetMessageKey().ToStdWString());
    EXPECT_EQ(expected.m_parameterCount, error.GetMessageParameters().size());
    EXPECT_EQ(expected.m_hasParameters, error.HasParameters());
    // No constructor used here sets a position, a native code or a custom state, so these must
    // keep their defaults, with -1 standing for no row or column.
    EXPECT_EQ(-1, error.GetRowNumber());
    EXPECT_EQ(-1, error.GetColumnNumber());
    EXPECT_EQ(0, error.GetNativeErrorCode());
    EXPECT_FALSE(error.HasCustomState());
}

TEST(SupportExceptionTest, ConstructorsSetStateComponentKeyAndParameters)
{
    // This record's state is 22003, not HY000, which makes it possible to tell a constructor that
    // takes the state from the record from one that fixes it.
    const SupportErrorInfo outOfRange(SupportError::NumericValOutOfRange);
    const SupportErrorInfo invalidArgument(SupportError::InvalidArgument);
    // One parameter here and three in the next list, so the expected count also shows that the
    // right list arrived complete.
    const std::vector<orvel_wstring> one{u"1e400"};
    const std::vector<orvel_wstring> where{u"Method", u"File.cpp", u"42"};

    ExpectFields(SupportException(outOfRange), {DIAG_22003, 3, u"NumericValOutOfRange", 0, false});
    ExpectFields(SupportException(outOfRange, one), {DIAG_22003, 3, u"NumericValOutOfRange", 1, true});
    // The error code is passed directly, without a record, and still brings its own state, 01S07.
    ExpectFields(SupportException(SupportError::FractionalTrunc),
                 {DIAG_01S07, 3, u"FractionalTrunc", 0, false});
    ExpectFields(InvalidTypeConversionException(SupportErrorInfo(SupportError::DataConvNotSupported), one),
                 {DIAG_HY000, 3, u"DataConvNotSupported", 1, true});
    ExpectFields(BadPrecisionException(SupportErrorInfo(SupportError::MaxPrecisionExceeded)),
                 {DIAG_HY000, 3, u"MaxPrecisionExceeded", 0, false});
    ExpectFields(BadScaleException(SupportErrorInfo(SupportError::ScaleLessThanZero), one),
                 {DIAG_HY000, 3, u"ScaleLessThanZero", 1, true});

    ExpectFields(InvalidArgumentException(outOfRange), {DIAG_22003, 3, u"NumericValOutOfRange", 0, false});
    ExpectFields(InvalidArgumentException(outOfRange, one),
                 {DIAG_22003, 3, u"NumericValOutOfRange", 1, true});
    // The data-store forms keep HY000 and the data-store component whatever the record's state.
    ExpectFields(InvalidArgumentException(DataStoreErrorForm(), outOfRange, one),
                 {DIAG_HY000, 2, u"NumericValOutOfRange", 1, true});
    ExpectFields(InvalidOperationException(DataStoreErrorForm(), outOfRange, one),
                 {DIAG_HY000, 2, u"NumericValOutOfRange", 1, true});
    // With a bare key there is no record to supply a state: the result is HY000 with component 3,
    // and the key is stored as given.
    ExpectFields(InvalidArgumentException(u"InvalidArgument", where),
                 {DIAG_HY000, 3, u"InvalidArgument", 3, true});
    ExpectFields(InvalidOperationException(u"InvalidOperation", where),
                 {DIAG_HY000, 3, u"InvalidOperation", 3, true});
    ExpectFields(InvalidOperationException(invalidArgument, where),
                 {DIAG_HY000, 3, u"InvalidArgument", 3, true});

    // These classes take a message key, and the parameter list may be left out, which gives a
    // count of 0.
    ExpectFields(ProductException(u"CannotOpenFile"), {DIAG_HY000, 3, u"CannotOpenFile", 0, false});
    ExpectFields(ProductException(u"IniParseError", {u"f.ini", u"3"}),
                 {DIAG_HY000, 3, u"IniParseError", 2, true});
    ExpectFields(StartupInitException(u"InvalidDMEncoding", one),
                 {DIAG_HY000, 3, u"InvalidDMEncoding", 1, true});
    ExpectFields(NumberConversionInvalidDataException(u"NumToStrConvFailed"),
                 {DIAG_HY000, 3, u"NumToStrConvFailed", 0, false});
    ExpectFields(NumberConversionOutOfRangeException(u"StrToNumConvFailedOverflow", {u"128"}),
                 {DIAG_HY000, 3, u"StrToNumConvFailedOverflow", 1, true});
}

TEST(SupportExceptionTest, AncestorsCatchEveryClass)
{
    // EXPECT_THROW passes only if the thrown object is caught as the named type, so changing a
    // base class fails here. The key plays no part, hence the arbitrary "K". Code that catches
    // ProductException or ErrorException relies on these links.
    EXPECT_THROW(throw NumberConversionOutOfRangeException(u"K"), NumberConversionException);
    EXPECT_THROW(throw NumberConversionInvalidDataException(u"K"), ProductException);
    EXPECT_THROW(throw NumberConversionInvalidDataException(u"K"), ErrorException);
    EXPECT_THROW(throw StartupInitException(u"K"), ProductException);
    // The precision and scale exceptions are each checked at a different level: this one as type
    // metadata, the next as a support exception.
    EXPECT_THROW(throw BadPrecisionException(SupportErrorInfo(SupportError::PrecLessThanZero)),
                 BadTypeMetadataException);
    EXPECT_THROW(throw BadScaleException(SupportErrorInfo(SupportError::ScaleLessThanZero)),
                 SupportException);
    EXPECT_THROW(throw InvalidTypeConversionException(SupportErrorInfo(SupportError::DataConvNotSupported)),
                 SupportException);
    // The braces pass an empty parameter list, since this form takes a key together with a list.
    EXPECT_THROW(throw InvalidArgumentException(u"InvalidArgument", {}), ErrorException);
    EXPECT_THROW(throw InvalidOperationException(u"InvalidOperation", {}), ErrorException);

    // A copy is the same exception.
    const BadScaleException original(SupportErrorInfo(SupportError::ScaleLessThanZero), {u"p"});
    // Throwing a named exception object or catching one by value copies it, so the key and the
    // parameters have to survive the copy.
    const BadScaleException copy(original);
    EXPECT_EQ(original.GetMessageKey(), copy.GetMessageKey());
    EXPECT_EQ(original.GetMessageParameters().size(), copy.GetMessageParameters().size());
}

} // namespace
} // namespace Support
} // namespace Orvel
